// The loaders against the packaged content of this build and the real content host.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "music_fixture.h"
#include "tools/contenthost/content_host.h"

namespace lbtest {
namespace {

// Every test gets a catalogue built from the packaged content and a local host that serves its
// remote folder. The host's request counts tell whether a load went over the network or was
// answered from the package, the file cache or memory.
class Loaders : public MusicTest {
protected:
  Loaders() : MusicTest(true) {
    // A fatal assertion cannot stand in a constructor, so a missing catalog is only noted in ok_.
    // SetUp then fails the test before its body can dereference the null center_.
    if (!fs::exists(BuiltContent() / "aa" / "catalog.json")) {
      ok_ = false;
      return;
    }
    EXPECT_NE(host_server_.Start(BuiltContent() / "remote"), 0);
    // The base URL is global state; the MusicTest destructor clears it again for the tests that
    // follow.
    RemoteContent::SetBaseUrl(host_server_.BaseUrl());
    center_ = BuildCatalogue();
  }
  void SetUp() override { ASSERT_TRUE(ok_) << "the packaged content of this build is missing"; }

  // Find answers a pointer to a stored pointer, hence the two dereferences, and the result is a
  // copy of the info. The id must be in the catalogue, because the answer of Find is not checked
  // here.
  MusicClipInfo Clip(const std::string& id) { return **center_->_clipInfos.Find(id); }
  MusicJsonInfo Map(const std::string& id) { return **center_->_jsonInfos.Find(id); }
  CoverInfo Cover(const std::string& id) { return **center_->_covers.Find(id); }
  // The fixture empties the data folder before each test, so no test starts with a cached song.
  std::string CacheOf(const std::string& id) { return data_.string() + "/Download/bgm/" + id + ".ogg"; }
  // Loads and waits; answers what the callbacks saw.
  struct Seen { int success = 0, success2 = 0, fail = 0; std::string name; float time = -1; };
  Seen LoadClip(ClipLoader& loader, const MusicClipInfo& info, float time = 0) {
    // The callbacks share ownership of the counters, so one that runs after this method has
    // returned still writes to live memory. The caller gets a snapshot.
    auto seen = std::make_shared<Seen>();
    auto task = loader.LoadClipAsync(
        info, [seen](lb::AudioClipPtr c) { ++seen->success; seen->name = c->name(); },
        [seen](lb::AudioClipPtr, float t) { ++seen->success2; seen->time = t; }, time, [seen] { ++seen->fail; });
    EXPECT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
    lb::BackgroundWorker::WaitIdle();  // the cache write
    return *seen;
  }

  bool ok_ = true;
  lb::tools::ContentHost host_server_;
  // Declared after the host, so it is destroyed first, while the host is still there.
  std::unique_ptr<MusicCenter> center_;
};

TEST_F(Loaders, ARemoteSongIsDownloadedOnceIntoTheCacheAndReadFromItAfterwards) {
  const auto info = Clip("PT001");
  ASSERT_EQ(info.AddressType, AddressType::Http);
  // The start time passes through the loader unchanged: 1.5 goes in here and the second callback
  // reports 1.5.
  auto seen = LoadClip(*center_->ClipLoader, info, 1.5f);
  EXPECT_EQ(seen.success, 1);
  EXPECT_EQ(seen.name, "PT001");
  EXPECT_FLOAT_EQ(seen.time, 1.5f);
  EXPECT_EQ(host_server_.RequestCount("/bgm/PT001.ogg"), 1);
  EXPECT_TRUE(fs::exists(CacheOf("PT001")));
  EXPECT_EQ(fs::file_size(CacheOf("PT001")), fs::file_size(BuiltContent() / "remote/bgm/PT001.ogg"));
  EXPECT_TRUE(center_->_clipUseTimeDictionary.count("PT001"));
  // A fresh loader (the next run) takes the cached file, and does not write it again.
  const auto written = fs::last_write_time(CacheOf("PT001"));
  ClipLoader next;
  EXPECT_EQ(LoadClip(next, info).success, 1);
  EXPECT_EQ(host_server_.RequestCount("/bgm/PT001.ogg"), 1);
  EXPECT_EQ(fs::last_write_time(CacheOf("PT001")), written);
}

TEST_F(Loaders, TwoRequestsBeforeTheDownloadEndsShareOneDownload) {
  std::vector<std::string> order;
  auto a = center_->ClipLoader->LoadClipAsync(Clip("ES001"), [&](lb::AudioClipPtr) { order.push_back("first"); });
  // No frame runs between the two calls, so the first download is still under way and this request
  // joins it. Callbacks then run in the order of the requests.
  auto b = center_->ClipLoader->LoadClipAsync(Clip("ES001"), [&](lb::AudioClipPtr) { order.push_back("second"); });
  ASSERT_TRUE(RunUntil([&] { return a.IsCompleted() && b.IsCompleted(); }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(host_server_.RequestCount("/bgm/ES001.ogg"), 1);
}

TEST_F(Loaders, AFailedDownloadTellsEveryRequesterOnceAndTheNextRequestTriesAgain) {
  host_server_.SetFault("/bgm/PT001.ogg", lb::tools::ContentHost::Fault::ServerError);
  int firstFail = 0, secondFail = 0, secondSuccess = 0;
  // Both requests hang on one transfer, so a single server error has to reach two fail callbacks,
  // each exactly once, and no success callback.
  auto a = center_->ClipLoader->LoadClipAsync(Clip("PT001"), {}, {}, 0, [&] { ++firstFail; });
  auto b = center_->ClipLoader->LoadClipAsync(Clip("PT001"), [&](lb::AudioClipPtr) { ++secondSuccess; }, {}, 0, [&] { ++secondFail; });
  ASSERT_TRUE(RunUntil([&] { return a.IsCompleted() && b.IsCompleted(); }));
  EXPECT_EQ(firstFail, 1);
  EXPECT_EQ(secondFail, 1);
  EXPECT_EQ(secondSuccess, 0);
  EXPECT_EQ(host_server_.RequestCount("/bgm/PT001.ogg"), 1);
  EXPECT_FALSE(fs::exists(CacheOf("PT001")));
  host_server_.SetFault("/bgm/PT001.ogg", lb::tools::ContentHost::Fault::None);
  EXPECT_EQ(LoadClip(*center_->ClipLoader, Clip("PT001")).success, 1);
  // The count includes the failed transfer: one refused and one served make 2. A failure is not
  // remembered, or the second load would end without a request.
  EXPECT_EQ(host_server_.RequestCount("/bgm/PT001.ogg"), 2);
}

TEST_F(Loaders, ACutOffDownloadLeavesNoCacheFile) {
  host_server_.SetFault("/bgm/PT001.ogg", lb::tools::ContentHost::Fault::Truncate);
  auto seen = LoadClip(*center_->ClipLoader, Clip("PT001"));
  EXPECT_EQ(seen.fail, 1);
  // A later load takes whatever file lies at the cache path, so a partial body must not stay
  // there, nor beside it under the .tmp name.
  EXPECT_FALSE(fs::exists(CacheOf("PT001")));
  EXPECT_FALSE(fs::exists(CacheOf("PT001") + ".tmp"));
}

TEST_F(Loaders, ACorruptCacheFileIsDroppedAndDownloadedAgain) {
  fs::create_directories(data_ / "Download" / "bgm");
  // Planting the file by hand makes the loader believe the song is already cached.
  std::ofstream(CacheOf("PT001"), std::ios::binary) << "not audio at all";
  lb::LogCapture log;
  auto first = LoadClip(*center_->ClipLoader, Clip("PT001"));
  EXPECT_EQ(first.fail, 1);
  EXPECT_TRUE(log.Contains("was removed"));
  // Zero requests show that the bad file was tried and that the same load does not fall back to
  // the network. It only removes the file, which lets the next load download.
  EXPECT_EQ(host_server_.RequestCount("/bgm/PT001.ogg"), 0);
  auto second = LoadClip(*center_->ClipLoader, Clip("PT001"));
  EXPECT_EQ(second.success, 1);
  EXPECT_EQ(host_server_.RequestCount("/bgm/PT001.ogg"), 1);
  EXPECT_EQ(fs::file_size(CacheOf("PT001")), fs::file_size(BuiltContent() / "remote/bgm/PT001.ogg"));
}

TEST_F(Loaders, PackagedAudioAndBeatMapsLoadAndRepeatRequestsAnswerFromMemory) {
  const auto info = Clip("EN001");
  ASSERT_EQ(info.AddressType, AddressType::Local);
  auto seen = LoadClip(*center_->ClipLoader, info);
  EXPECT_EQ(seen.success, 1);
  EXPECT_EQ(seen.name, "EN001");
  const float used = center_->_clipUseTimeDictionary.at("EN001");
  // Thirty frames move the simulated clock by half a second, so a use time refreshed by the
  // repeated request would have room to differ from the first one.
  engine_.RunFrames(30);
  // From memory: both callbacks at once, the use time unchanged.
  int s1 = 0, s2 = 0;
  auto again = center_->ClipLoader->LoadClipAsync(info, [&](lb::AudioClipPtr) { ++s1; }, [&](lb::AudioClipPtr, float) { ++s2; });
  // Checked without running a frame: the task is already complete when the call returns.
  EXPECT_TRUE(again.IsCompleted());
  EXPECT_EQ(s1 + s2, 2);
  EXPECT_EQ(center_->_clipUseTimeDictionary.at("EN001"), used);
  EXPECT_GT(center_->ClipLoader->GetClip("EN001")->length(), 60.f);

  std::string text;
  auto map = center_->MusicJsonLoader->LoadJsonAsync(Map("EN001"), [&](const std::string& t) { text = t; });
  ASSERT_TRUE(RunUntil([&] { return map.IsCompleted(); }));
  // With start position 0, rfind can match only at index 0, so this asks whether the text begins
  // with a bracket, as a JSON array does.
  EXPECT_EQ(text.rfind("[", 0), 0u);
  EXPECT_TRUE(center_->MusicJsonLoader->HasJson("EN001"));
  EXPECT_EQ(host_server_.TotalRequests(), 0);
}

TEST_F(Loaders, RemoteBeatMapsAndCoversAreCachedInTheirFolders) {
  std::string text;
  auto map = center_->MusicJsonLoader->LoadJsonAsync(Map("ES001"), [&](const std::string& t) { text = t; });
  ASSERT_TRUE(RunUntil([&] { return map.IsCompleted(); }));
  EXPECT_FALSE(text.empty());
  std::shared_ptr<lb::Texture2D> cover;
  center_->CoverLoader->LoadTextureAsync(Cover("EN003"), [&](std::shared_ptr<lb::Texture2D> t) { cover = t; });
  // No task is kept for the cover, so the wait watches the pointer that the callback fills.
  ASSERT_TRUE(RunUntil([&] { return cover != nullptr; }));
  EXPECT_EQ(cover->name, "EN003");
  EXPECT_EQ(cover->width(), 512);
  // The callbacks may run before the worker has written the files, so the worker must be idle
  // before the folders are checked.
  lb::BackgroundWorker::WaitIdle();
  EXPECT_TRUE(fs::exists(data_ / "Download/json/ES001.json"));
  EXPECT_TRUE(fs::exists(data_ / "Download/fm/EN003.png"));
  EXPECT_TRUE(center_->CoverLoader->HasTextures("EN003"));
}

TEST_F(Loaders, AnAddressNamingNoFileFailsWithALogLineAndNoRequest) {
  MusicInfo bad;
  bad.musicId = "XX001";
  bad.musicFile = "bgm/..";
  bad.coverFile = "fm/";
  lb::LogCapture log;
  const auto clip = MakeClipInfo(bad, "All");
  EXPECT_TRUE(clip.CachePath.empty());
  auto seen = LoadClip(*center_->ClipLoader, clip);
  EXPECT_EQ(seen.fail, 1);
  int coverFail = 0;
  center_->CoverLoader->LoadTextureAsync(MakeCoverInfo(bad), {}, [&] { ++coverFail; });
  // The cover's fail callback has run by the time LoadTextureAsync returns; no frame passes in
  // between.
  EXPECT_EQ(coverFail, 1);
  EXPECT_TRUE(log.Contains("XX001"));
  EXPECT_EQ(host_server_.TotalRequests(), 0);
}

// A run can end with loads in flight: once the catalogue is gone they finish without
// touching its loaders or calling back into what asked for them.
TEST_F(Loaders, LoadsInFlightWhenTheCatalogueGoesEndWithoutCallingBack) {
  int called = 0;
  auto fail = [&called] { ++called; };
  std::vector<lb::Task<void>> tasks;
  tasks.push_back(center_->ClipLoader->LoadClipAsync(Clip("EN001"), [&](lb::AudioClipPtr) { ++called; },
                                                     [&](lb::AudioClipPtr, float) { ++called; }, 0, fail));
  tasks.push_back(center_->ClipLoader->LoadClipAsync(Clip("PT001"), [&](lb::AudioClipPtr) { ++called; },
                                                     [&](lb::AudioClipPtr, float) { ++called; }, 0, fail));
  tasks.push_back(center_->MusicJsonLoader->LoadJsonAsync(Map("EN001"), [&](const std::string&) { ++called; }, fail));
  tasks.push_back(center_->MusicJsonLoader->LoadJsonAsync(Map("ES001"), [&](const std::string&) { ++called; }, fail));
  center_->CoverLoader->LoadTextureAsync(Cover("EN003"), [&](std::shared_ptr<lb::Texture2D>) { ++called; }, fail);
  // A load that had already finished would prove nothing about the reset below, so all four tasks
  // must still be open.
  for (const auto& t : tasks) ASSERT_FALSE(t.IsCompleted());

  center_.reset();
  const auto landed = [&] {
    for (const auto& t : tasks)
      if (!t.IsCompleted()) return false;
    // The cover has no task in the list, so only its file tells that it has landed.
    return fs::exists(CacheOf("PT001")) && fs::exists(data_ / "Download/json/ES001.json") &&
           fs::exists(data_ / "Download/fm/EN003.png");
  };
  // The downloads still reach the file cache, for the next run.
  ASSERT_TRUE(RunUntil(landed));
  // Files and tasks can be done before the last queued work is. The extra frames give a stray
  // callback time to show up in the count.
  engine_.RunFrames(30);
  EXPECT_EQ(called, 0);
  EXPECT_EQ(fs::file_size(CacheOf("PT001")), fs::file_size(BuiltContent() / "remote/bgm/PT001.ogg"));
}

}  // namespace
}  // namespace lbtest
