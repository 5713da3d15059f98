/*
 * Drives asynchronous loading by address and by label through a real Engine, against a small
 * content folder written for each test. A load is read in the background, goes to the decoder
 * registered for its type and completes its handle in a later frame, so the tests run frames until
 * it is done and then look at status, result, callbacks and log. Decoders are registered through
 * static functions, so the fixture takes them back after each test. The last two tests need no
 * engine: one parses catalogue text directly, the other looks up addresses before and after the
 * catalogue file exists.
 */
#include "engine/content/addressables.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/task.h"
#include "engine/storage/background_worker.h"
#include "tests/content/content_folder.h"

#include <gtest/gtest.h>

#include <thread>

namespace lb {
namespace {

struct FakeClip {
  std::string name;
  size_t bytes = 0;
  // Filled in by the decoder while it runs, so a test can tell afterwards which thread did the
  // decoding.
  bool decodedOnMainThread = false;
};

// Two entries are there to fail: "Sound/lost" never gets a file, and the fixture registers no
// decoder for "texture". The order of the Sound entries matters to the label test.
constexpr const char* kCatalog = R"({"entries":[
  {"address":"Json/EN001","file":"json/EN001.json","type":"text","labels":["EN","All"]},
  {"address":"Blob","file":"blob.bin","type":"bytes"},
  {"address":"Sound/click","file":"sound/click.ogg","type":"audio","labels":["Sound"]},
  {"address":"Sound/coin","file":"sound/coin.ogg","type":"audio","labels":["Sound"]},
  {"address":"Sound/lost","file":"sound/lost.ogg","type":"audio","labels":["Sound"]},
  {"address":"Cover/EN001","file":"cover/EN001.png","type":"texture"}
]})";

class ContentAddressables : public ::testing::Test {
protected:
  void SetUp() override {
    // content_ reloaded the catalogue while its folder was still empty, but the file is read at
    // the first lookup, so adding it here is early enough.
    content_.Add("aa/catalog.json", kCatalog);
    // The first three bytes are a UTF-8 byte order mark, which must be gone from the loaded text.
    content_.Add("aa/json/EN001.json", "\xEF\xBB\xBF{\"bpm\":120}");
    // The explicit length keeps the data whole: as a plain C string it would end at the leading
    // zero byte.
    content_.Add("aa/blob.bin", std::string("\x00\x01\x02", 3));
    content_.Add("aa/sound/click.ogg", "click-bytes");
    content_.Add("aa/sound/coin.ogg", "coin");
    content_.Add("aa/cover/EN001.png", "png");
    // Reading finishes before each frame starts, so the frame a load completes in is fixed.
    engine_.AddHook(FramePhase::FrameStart, [] { BackgroundWorker::WaitIdle(); });
    // The clip's name is what follows the last slash, so "Sound/click" gives "click"; an address
    // without a slash is kept whole, because npos + 1 wraps to 0.
    Addressables::RegisterDecoder<FakeClip>("audio", [](std::span<const std::uint8_t> bytes, const std::string& address) {
      return std::make_shared<FakeClip>(FakeClip{address.substr(address.rfind('/') + 1), bytes.size(), MainThread::IsMainThread()});
    });
  }
  void TearDown() override {
    // The texture decoder comes from one test only, yet it is removed here as well: left behind,
    // it would break the test that expects texture to have no decoder.
    Addressables::UnregisterDecoder("audio");
    Addressables::UnregisterDecoder("texture");
  }

  // Declared before the engine so that it is destroyed after it: the folder and the content
  // setting last as long as the engine does.
  test::ContentFolder content_;
  Engine engine_;
};

TEST_F(ContentAddressables, ALoadCompletesOnTheMainThreadOnALaterFrame) {
  std::vector<long long> completedAt;
  AssetHandle h = Addressables::LoadAsync("Json/EN001");
  h.Completed([&](const AssetHandle& done) {
    EXPECT_TRUE(MainThread::IsMainThread());
    // The callback receives a handle equal to the caller's, so handles can be compared to find out
    // which load finished.
    EXPECT_EQ(done, h);
    completedAt.push_back(1);
  });
  // With the worker idle the file has been read, yet the handle is still not done: completion
  // needs a frame, not just a finished read.
  BackgroundWorker::WaitIdle();
  EXPECT_FALSE(h.IsDone());
  EXPECT_TRUE(completedAt.empty());
  ASSERT_TRUE(engine_.RunUntil([&] { return h.IsDone(); }, 5));
  EXPECT_EQ(completedAt.size(), 1u);
  EXPECT_EQ(h.Status(), AsyncStatus::Succeeded);
  EXPECT_EQ(h.Type(), "text");
  ASSERT_NE(h.Result<std::string>(), nullptr);
  EXPECT_EQ(*h.Result<std::string>(), "{\"bpm\":120}");
  EXPECT_EQ(h.Result<std::vector<std::uint8_t>>(), nullptr);  // asking for the wrong type gives none

  // A callback added once done still waits for the next frame.
  bool late = false;
  h.Completed([&](const AssetHandle&) { late = true; });
  EXPECT_FALSE(late);
  engine_.RunFrames(1);
  EXPECT_TRUE(late);

  // Asking for "text" is accepted for a "bytes" entry, but the catalogue's type decides the
  // result, which is a byte vector and not a string.
  AssetHandle blob = Addressables::LoadAsync("Blob", "text");
  ASSERT_TRUE(engine_.RunUntil([&] { return blob.IsDone(); }, 5));
  EXPECT_EQ(*blob.Result<std::vector<std::uint8_t>>(), (std::vector<std::uint8_t>{0, 1, 2}));
}

TEST_F(ContentAddressables, LoadsThatCannotSucceedCompleteWithNoneAndALogLine) {
  content_.Add("aa/cover/EN001.png", "png");
  struct Case {
    const char* address;
    const char* type;
    const char* logged;
  };
  // The rows fail at different stages: finding the address, matching the type, reading the file
  // and finding a decoder. All must end the same way, with a failed handle, no result and a
  // callback.
  const Case cases[] = {
      {"Json/XX999", "", "\"Json/XX999\" is not in the catalogue"},
      {"Json/EN001", "audio", "\"Json/EN001\" is text, not audio"},
      {"Sound/lost", "", "cannot read"},
      {"Cover/EN001", "", "no decoder registered for texture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // A new capture for each row, so a line logged for an earlier row cannot satisfy this one.
    LogCapture log;
    bool called = false;
    AssetHandle h = Addressables::LoadAsync(c.address, c.type);
    h.Completed([&](const AssetHandle&) { called = true; });
    EXPECT_FALSE(called);  // never inside the call, even when the answer is known at once
    ASSERT_TRUE(engine_.RunUntil([&] { return h.IsDone(); }, 5));
    EXPECT_TRUE(called);
    EXPECT_EQ(h.Status(), AsyncStatus::Failed);
    EXPECT_EQ(h.Result<FakeClip>(), nullptr);
    EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.Texts());
  }
}

TEST_F(ContentAddressables, RegisteredDecodersMakeTheAssetOnTheThreadTheyAskFor) {
  // This decoder asks for the main thread, while the fixture's audio decoder states no choice and
  // is expected to run off it. Loading one of each shows both paths.
  Addressables::RegisterDecoder<FakeClip>(
      "texture",
      [](std::span<const std::uint8_t> bytes, const std::string& address) {
        return std::make_shared<FakeClip>(FakeClip{address, bytes.size(), MainThread::IsMainThread()});
      },
      DecodeOn::MainThread);
  AssetHandle clip = Addressables::LoadAsync("Sound/click");
  AssetHandle cover = Addressables::LoadAsync("Cover/EN001", "texture");
  ASSERT_TRUE(engine_.RunUntil([&] { return clip.IsDone() && cover.IsDone(); }, 5));
  ASSERT_NE(clip.Result<FakeClip>(), nullptr);
  EXPECT_EQ(clip.Result<FakeClip>()->name, "click");
  // "click-bytes" is 11 characters long, so the decoder was given the whole file.
  EXPECT_EQ(clip.Result<FakeClip>()->bytes, 11u);
  EXPECT_FALSE(clip.Result<FakeClip>()->decodedOnMainThread);
  ASSERT_NE(cover.Result<FakeClip>(), nullptr);
  EXPECT_TRUE(cover.Result<FakeClip>()->decodedOnMainThread);
  EXPECT_EQ(cover.Result<std::string>(), nullptr);

  // Registering "audio" again replaces the fixture's decoder. The return type is spelled out
  // because a body that only throws would be deduced as void.
  Addressables::RegisterDecoder<FakeClip>("audio", [](std::span<const std::uint8_t>, const std::string&) -> std::shared_ptr<FakeClip> {
    throw std::runtime_error("not an Ogg stream");
  });
  LogCapture log;
  // The exception must not escape from the frame: it turns into a failed handle, and its text ends
  // the log line.
  AssetHandle broken = Addressables::LoadAsync("Sound/coin");
  ASSERT_TRUE(engine_.RunUntil([&] { return broken.IsDone(); }, 5));
  EXPECT_EQ(broken.Status(), AsyncStatus::Failed);
  EXPECT_TRUE(log.Contains("\"Sound/coin\" could not be decoded as audio: not an Ogg stream"));
}

// The loaders retry a broken packaged file for as long as a screen waits for it.
TEST_F(ContentAddressables, ABrokenFileIsLoggedOncePerStreakOfRetriesAndOnceWhenItLoads) {
  bool broken = true;
  // A decoder that returns null counts as a failure, just like one that throws. The flag is
  // captured by reference so the test can mend and break the file between loads.
  Addressables::RegisterDecoder<FakeClip>("audio", [&broken](std::span<const std::uint8_t>, const std::string&) {
    return broken ? nullptr : std::make_shared<FakeClip>();
  });
  LogCapture log;
  // Runs each load to its end before returning, so the attempts follow one another and the streak
  // lengths are exact.
  auto load = [&](const char* address) {
    AssetHandle h = Addressables::LoadAsync(address);
    EXPECT_TRUE(engine_.RunUntil([&] { return h.IsDone(); }, 5));
    return h.Status();
  };
  // The two failing addresses alternate, which shows that streaks are kept per address: ten
  // failures in all, but one line for each address.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(load("Sound/coin"), AsyncStatus::Failed);
    EXPECT_EQ(load("Sound/lost"), AsyncStatus::Failed);
  }
  EXPECT_EQ(log.Count("\"Sound/coin\" could not be decoded as audio"), 1);
  EXPECT_EQ(log.Count("\"Sound/lost\": cannot read"), 1);
  broken = false;
  EXPECT_EQ(load("Sound/coin"), AsyncStatus::Succeeded);
  // The count covers the whole streak: the five failures in the loop, of which only the first was
  // logged.
  EXPECT_EQ(log.Count("\"Sound/coin\" loaded after 5 failed attempts"), 1);
  // A new streak is news again.
  broken = true;
  EXPECT_EQ(load("Sound/coin"), AsyncStatus::Failed);
  // The capture has been running since the start, so 2 is the first streak's line plus one for the
  // new streak.
  EXPECT_EQ(log.Count("\"Sound/coin\" could not be decoded as audio"), 2);
}

TEST_F(ContentAddressables, ALabelLoadReportsEachAssetInCatalogueOrderThenCompletesOnce) {
  std::vector<std::string> arrived;
  int completions = 0;
  // The first callback uses the result without a null check, which relies on it being called only
  // for assets that loaded.
  LabelHandle group = Addressables::LoadAllByLabel(
      "Sound", [&](const AssetHandle& h) { arrived.push_back(h.Result<FakeClip>()->name); },
      [&](const LabelHandle& done) {
        ++completions;
        // The group lists its failed member too, so there are three handles although two assets
        // arrive.
        EXPECT_EQ(done.Assets().size(), 3u);
      });
  ASSERT_TRUE(engine_.RunUntil([&] { return group.IsDone(); }, 5));
  // The extra frames give a second completion the chance to show itself before the count is
  // checked.
  engine_.RunFrames(2);
  EXPECT_EQ(arrived, (std::vector<std::string>{"click", "coin"}));  // "lost" has no file
  EXPECT_EQ(completions, 1);
  // One member that fails is enough to make the whole group Failed, even though the others were
  // delivered.
  EXPECT_EQ(group.Status(), AsyncStatus::Failed);

  LogCapture log;
  bool emptyDone = false;
  // A label nobody carries still completes, and on a later frame like any other load, so a caller
  // waiting for it is not left hanging.
  LabelHandle none = Addressables::LoadAllByLabel("XX", {}, [&](const LabelHandle&) { emptyDone = true; });
  EXPECT_FALSE(emptyDone);
  ASSERT_TRUE(engine_.RunUntil([&] { return emptyDone; }, 5));
  EXPECT_TRUE(none.Assets().empty());
  EXPECT_TRUE(log.Contains("no addressable asset carries the label \"XX\""));
}

TEST_F(ContentAddressables, ReleasingDropsTheAssetAndSilencesPendingCallbacks) {
  AssetHandle loaded = Addressables::LoadAsync("Sound/click");
  ASSERT_TRUE(engine_.RunUntil([&] { return loaded.IsDone(); }, 5));
  // A weak pointer watches the clip without keeping it alive. The shared pointer from Result is
  // gone at the end of this statement, so expiry after the release proves the handle was the last
  // owner.
  std::weak_ptr<FakeClip> clip = loaded.Result<FakeClip>();
  Addressables::Release(loaded);
  EXPECT_FALSE(loaded.IsValid());
  EXPECT_TRUE(clip.expired());
  EXPECT_EQ(loaded.Result<FakeClip>(), nullptr);

  bool called = false;
  AssetHandle pending = Addressables::LoadAsync("Json/EN001");
  pending.Completed([&](const AssetHandle&) { called = true; });
  Addressables::Release(pending);
  // Counts the per-asset and the completion callback together, so zero means that neither ran.
  int eachCalls = 0;
  LabelHandle group = Addressables::LoadAllByLabel("Sound", [&](const AssetHandle&) { ++eachCalls; },
                                                   [&](const LabelHandle&) { ++eachCalls; });
  Addressables::Release(group);
  engine_.RunFrames(5);
  EXPECT_FALSE(called);
  EXPECT_EQ(eachCalls, 0);
  // Releasing the group releases the handles of its members as well.
  for (const AssetHandle& a : group.Assets()) EXPECT_FALSE(a.IsValid());

  LogCapture log;
  // Releasing a second time does no more than log, and the line can still name the address the
  // handle was loaded with.
  Addressables::Release(pending);
  EXPECT_TRUE(log.Contains("not valid (Json/EN001)"));
}

// The address is taken by value so that the coroutine frame owns it; a reference to the caller's
// temporary could dangle once the task suspends.
Task<std::string> ReadBeatMap(std::string address) {
  AssetHandle h = co_await Addressables::LoadAsync(address);
  co_return h.Text();
}

// After a release the await still ends, but it yields an invalid handle, so validity has to be
// checked before the text is read.
Task<std::string> AwaitHandle(AssetHandle h) {
  AssetHandle done = co_await h;
  co_return done.IsValid() ? done.Text() : "released";
}

TEST_F(ContentAddressables, AHandleCanBeAwaitedInATaskAndAReleaseDoesNotStrandTheAwaiter) {
  Task<std::string> task = ReadBeatMap("Json/EN001");
  EXPECT_FALSE(task.IsCompleted());
  ASSERT_TRUE(engine_.RunUntil([&] { return task.IsCompleted(); }, 5));
  EXPECT_EQ(task.Result(), "{\"bpm\":120}");

  AssetHandle pending = Addressables::LoadAsync("Json/EN001");
  Task<std::string> waiting = AwaitHandle(pending);
  Addressables::Release(pending);
  // The release does not resume the awaiter on the spot; that takes a frame, as a normal
  // completion does.
  EXPECT_FALSE(waiting.IsCompleted());
  ASSERT_TRUE(engine_.RunUntil([&] { return waiting.IsCompleted(); }, 5));
  EXPECT_EQ(waiting.Result(), "released");
}

TEST(ContentCatalog, BadEntriesAreSkippedAndNamedGoodOnesKept) {
  LogCapture log;
  // Entries are numbered from 0 in the log. Entry 0 and entry 9 are good; 1 to 8 each break one
  // rule: no address, a path climbing out of the folder, an absolute path, an unknown type, a
  // repeated address, labels that are no array, a label that is no string, and an entry that is no
  // object.
  Catalog catalog = Catalog::Parse(R"({"entries":[
    {"address":"A","file":"a.txt","type":"text","labels":["L"]},
    {"file":"b.txt","type":"text"},
    {"address":"C","file":"../../etc/passwd","type":"text"},
    {"address":"D","file":"/abs.txt","type":"text"},
    {"address":"E","file":"e.txt","type":"model"},
    {"address":"A","file":"again.txt","type":"text"},
    {"address":"F","file":"f.txt","type":"bytes","labels":"L"},
    {"address":"G","file":"g.txt","type":"bytes","labels":["L", 3]},
    "not an object",
    {"address":"H","file":"h.ogg","type":"audio","labels":["L","Sound"]}
  ]})", "test catalogue");
  ASSERT_EQ(catalog.entries().size(), 2u);
  // Of two entries with the same address the first is kept, so "again.txt" must not appear.
  EXPECT_EQ(catalog.Find("A")->file, "a.txt");
  EXPECT_EQ(catalog.Find("H")->labels, (std::vector<std::string>{"L", "Sound"}));
  EXPECT_EQ(catalog.WithLabel("L").size(), 2u);
  for (int skipped = 1; skipped <= 8; ++skipped) {
    EXPECT_TRUE(log.Contains("test catalogue: entry " + std::to_string(skipped) + " skipped")) << skipped;
  }

  // In turn: nothing at all, cut off, the wrong outer type, entries that are no array, a malformed
  // entry, and a number too large for a double. Each must give an empty catalogue and a log line,
  // not an exception.
  const char* broken[] = {"", "{\"entries\":[", "[]", "{\"entries\":{}}", "{\"entries\":[{]}", "{\"entries\":[1e99999]}"};
  for (const char* text : broken) {
    log.Clear();
    EXPECT_TRUE(Catalog::Parse(text, "broken").entries().empty()) << text;
    EXPECT_TRUE(log.Contains("broken")) << text;
  }
}

TEST(ContentCatalogFile, AMissingCatalogueMeansNoAssetsAndALogLine) {
  test::ContentFolder content;
  LogCapture log;
  EXPECT_FALSE(Addressables::Exists("Sound/click"));
  EXPECT_TRUE(log.Contains("no addressable catalogue at"));
  content.Add("aa/catalog.json", kCatalog);
  // The earlier lookup already settled on an empty catalogue, so it is reloaded to pick up the
  // file just added.
  Addressables::ReloadCatalog();
  EXPECT_TRUE(Addressables::Exists("Sound/click"));
  EXPECT_EQ(Addressables::ResolveFile("Sound/click"), content.root() / "aa" / "sound/click.ogg");
}

}  // namespace
}  // namespace lb
