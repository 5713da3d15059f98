// Every loader against a content host that misbehaves: whatever the fault, the request fails
// with nothing cached and nothing held, frames keep running meanwhile, and the next request
// after the fault has gone loads the asset.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/music/asset_checks.h"
#include "music_fixture.h"
#include "tests/support/fault_server.h"

namespace lbtest {
namespace {

using Fault = FaultServer::Fault;

enum class Kind { Clip, Cover, BeatMap };
struct Asset {
  Kind kind;
  const char* id;
  const char* path;  // on the host, and under the cache folder
};
void PrintTo(const Asset& a, std::ostream* os) { *os << a.path; }
constexpr Asset kAssets[] = {
    {Kind::Clip, "PT001", "bgm/PT001.ogg"},
    {Kind::Cover, "EN003", "fm/EN003.png"},
    {Kind::BeatMap, "ES001", "json/ES001.json"},
};

class LoaderFaultsBase : public MusicTest {
protected:
  LoaderFaultsBase() : MusicTest(true), server_(BuiltContent() / "remote") {
    saved_ = DownloadLimits::Current();
    // The stall limit runs on the wall clock: short only while a fault stalls on purpose, so
    // that a busy machine never turns a good download into a stalled one.
    DownloadLimits::Current().stallSeconds = kPatient;
    DownloadLimits::Current().audioBytes = 4 << 20;
    DownloadLimits::Current().coverBytes = DownloadLimits::Current().beatMapBytes = 1 << 20;
    RemoteContent::SetBaseUrl(server_.BaseUrl());
    if (fs::exists(BuiltContent() / "aa" / "catalog.json")) center_ = BuildCatalogue();
  }
  ~LoaderFaultsBase() override { DownloadLimits::Current() = saved_; }
  void SetUp() override { ASSERT_TRUE(center_) << "the packaged content of this build is missing"; }

  fs::path CacheFile(const Asset& a) {
    const std::string folder = a.kind == Kind::Clip ? "bgm" : a.kind == Kind::Cover ? "fm" : "json";
    return data_ / "Download" / folder / fs::path(a.path).filename();
  }
  bool Held(const Asset& a) {
    switch (a.kind) {
      case Kind::Clip: return center_->ClipLoader->HasClip(a.id);
      case Kind::Cover: return center_->CoverLoader->HasTextures(a.id);
      case Kind::BeatMap: return center_->MusicJsonLoader->HasJson(a.id);
    }
    return false;
  }
  struct Outcome {
    int ok = 0, fail = 0;
    long long framesWhileLoading = 0;
  };
  // One request, run until it has called back.
  Outcome Load(const Asset& a) {
    auto out = std::make_shared<Outcome>();
    auto ok = [out](auto&&...) { ++out->ok; };
    auto fail = [out] { ++out->fail; };
    switch (a.kind) {
      case Kind::Clip: center_->ClipLoader->LoadClipAsync(**center_->_clipInfos.Find(a.id), ok, {}, 0, fail); break;
      case Kind::Cover: center_->CoverLoader->LoadTextureAsync(**center_->_covers.Find(a.id), ok, fail); break;
      case Kind::BeatMap: center_->MusicJsonLoader->LoadJsonAsync(**center_->_jsonInfos.Find(a.id), ok, fail); break;
    }
    EXPECT_TRUE(RunUntil([&] {
      ++out->framesWhileLoading;
      return out->ok + out->fail > 0;
    }));
    lb::BackgroundWorker::WaitIdle();
    return *out;
  }

  static constexpr int kPatient = 60;
  DownloadLimits saved_;
  FaultServer server_;
  std::unique_ptr<MusicCenter> center_;
};

class LoaderFaults : public LoaderFaultsBase, public ::testing::WithParamInterface<std::tuple<Asset, Fault>> {};

TEST_P(LoaderFaults, NothingBadIsKeptAndTheNextTryRecovers) {
  const auto [asset, fault] = GetParam();
  server_.SetFault(std::string("/") + asset.path, fault);
  const bool stalls = fault == Fault::Hang || fault == Fault::Drip;
  if (stalls) DownloadLimits::Current().stallSeconds = 1;
  const Outcome bad = Load(asset);
  DownloadLimits::Current().stallSeconds = kPatient;
  EXPECT_EQ(bad.fail, 1);
  EXPECT_EQ(bad.ok, 0);
  EXPECT_FALSE(Held(asset));
  EXPECT_FALSE(fs::exists(CacheFile(asset)));
  EXPECT_FALSE(fs::exists(CacheFile(asset).string() + ".tmp"));
  // The frame loop went on while the host kept the request waiting.
  if (stalls) {
    EXPECT_GT(bad.framesWhileLoading, 20);
  }

  server_.SetFault(std::string("/") + asset.path, Fault::None);
  const Outcome good = Load(asset);
  EXPECT_EQ(good.ok, 1);
  EXPECT_TRUE(Held(asset));
  ASSERT_TRUE(fs::exists(CacheFile(asset)));
  EXPECT_EQ(fs::file_size(CacheFile(asset)), fs::file_size(BuiltContent() / "remote" / asset.path));
}

INSTANTIATE_TEST_SUITE_P(
    EveryLoader, LoaderFaults,
    ::testing::Combine(::testing::ValuesIn(kAssets),
                       ::testing::Values(Fault::Refuse, Fault::Hang, Fault::NotFound, Fault::ServerError, Fault::Truncate,
                                         Fault::CloseEarly, Fault::Drip, Fault::Corrupt, Fault::HtmlPage, Fault::RedirectToFile,
                                         Fault::Oversize, Fault::Endless)),
    [](const auto& info) {
      const Asset a = std::get<0>(info.param);
      const char* kind = a.kind == Kind::Clip ? "Clip" : a.kind == Kind::Cover ? "Cover" : "BeatMap";
      return std::string(kind) + "_" + FaultServer::Name(std::get<1>(info.param));
    });

class LoaderStreaks : public LoaderFaultsBase {};

TEST_F(LoaderStreaks, AFailureStreakIsLoggedOnceAndTheRecoveryOnceWithoutTheCredentials) {
  RemoteContent::SetBaseUrl("http://lanebeat:hunter2@127.0.0.1:" + std::to_string(server_.Port()) + "/");
  const Asset& clip = kAssets[0];
  server_.SetFault("/bgm/PT001.ogg", Fault::ServerError);
  lb::LogCapture log;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Load(clip).fail, 1);
  EXPECT_EQ(server_.RequestCount("/bgm/PT001.ogg"), 3);
  EXPECT_EQ(log.Count("could not be loaded"), 1);
  EXPECT_NE(center_->ClipLoader->Problem("PT001").find("500"), std::string::npos);
  server_.SetFault("/bgm/PT001.ogg", Fault::None);
  EXPECT_EQ(Load(clip).ok, 1);
  EXPECT_EQ(log.Count("after 3 failed attempts"), 1);
  EXPECT_TRUE(center_->ClipLoader->Problem("PT001").empty());
  EXPECT_FALSE(log.Contains("hunter2"));
  EXPECT_TRUE(log.Contains("***@127.0.0.1"));
}

// Callers wait for an answer (the level preloads the next songs one after another): a request
// that joins another's download hears how it went, failure included.
TEST_F(LoaderStreaks, EveryRequestJoiningADownloadGetsItsAnswer) {
  for (const Asset& a : kAssets) {
    SCOPED_TRACE(a.path);
    const std::string path = std::string("/") + a.path;
    for (bool broken : {true, false}) {
      server_.SetFault(path, broken ? Fault::ServerError : Fault::None);
      const int before = server_.RequestCount(path);
      auto out = std::make_shared<std::vector<Outcome>>(3);
      for (int i = 0; i < 3; ++i) {
        auto ok = [out, i](auto&&...) { ++(*out)[static_cast<size_t>(i)].ok; };
        auto fail = [out, i] { ++(*out)[static_cast<size_t>(i)].fail; };
        switch (a.kind) {
          case Kind::Clip: center_->ClipLoader->LoadClipAsync(**center_->_clipInfos.Find(a.id), ok, {}, 0, fail); break;
          case Kind::Cover: center_->CoverLoader->LoadTextureAsync(**center_->_covers.Find(a.id), ok, fail); break;
          case Kind::BeatMap: center_->MusicJsonLoader->LoadJsonAsync(**center_->_jsonInfos.Find(a.id), ok, fail); break;
        }
      }
      ASSERT_TRUE(RunUntil([&] {
        for (const Outcome& o : *out)
          if (o.ok + o.fail == 0) return false;
        return true;
      }));
      engine_.RunFrames(5);  // and nobody hears twice
      lb::BackgroundWorker::WaitIdle();
      for (const Outcome& o : *out) {
        EXPECT_EQ(o.fail, broken ? 1 : 0);
        EXPECT_EQ(o.ok, broken ? 0 : 1);
      }
      EXPECT_EQ(server_.RequestCount(path), before + 1) << "the requests share one download";
    }
  }
}

// A cached beat map that is empty or not a beat map would lock the song for good.
TEST_F(LoaderStreaks, AnEmptyOrUnreadableCachedBeatMapIsDroppedAndFetchedAgain) {
  const Asset& map = kAssets[2];
  for (const char* cached : {"", "<html>sign in</html>", "[]"}) {
    SCOPED_TRACE(cached);
    fs::create_directories(CacheFile(map).parent_path());
    std::ofstream(CacheFile(map), std::ios::binary | std::ios::trunc) << cached;
    const int before = server_.RequestCount("/json/ES001.json");
    lb::LogCapture log;
    EXPECT_EQ(Load(map).fail, 1);
    EXPECT_TRUE(log.Contains(CacheFile(map).string()));
    EXPECT_FALSE(fs::exists(CacheFile(map)));
    EXPECT_EQ(Load(map).ok, 1);
    EXPECT_EQ(server_.RequestCount("/json/ES001.json"), before + 1);
    center_->MusicJsonLoader->Jsons.clear();
  }
}

// A run killed during a cache write leaves its temporary file; the next run's catalogue
// build removes it and keeps the finished files.
TEST_F(LoaderStreaks, UnfinishedCacheWritesOfAnEarlierRunAreRemoved) {
  fs::create_directories(data_ / "Download/bgm");
  fs::create_directories(data_ / "Download/json");
  std::ofstream(data_ / "Download/bgm/PT001.ogg.tmp-123-0") << "half";
  std::ofstream(data_ / "Download/json/ES001.json.tmp-9-4") << "[";
  std::ofstream(data_ / "Download/json/PT001.json") << "kept";
  auto next = BuildCatalogue();
  EXPECT_FALSE(fs::exists(data_ / "Download/bgm/PT001.ogg.tmp-123-0"));
  EXPECT_FALSE(fs::exists(data_ / "Download/json/ES001.json.tmp-9-4"));
  EXPECT_TRUE(fs::exists(data_ / "Download/json/PT001.json"));
}

std::vector<uint8_t> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A file cut anywhere is refused, even where a decoder would play the part it got.
TEST(AssetChecks, WholeFilesPassAndFilesCutAnywhereDoNot) {
  ASSERT_TRUE(fs::exists(BuiltContent() / "remote/bgm/PT001.ogg")) << "the packaged content of this build is missing";
  std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const std::vector<uint8_t> tail(1000, 0);
  wav.insert(wav.end(), tail.begin(), tail.end());
  wav[4] = static_cast<uint8_t>((wav.size() - 8) & 0xff);
  wav[5] = static_cast<uint8_t>((wav.size() - 8) >> 8);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string (*check)(std::span<const uint8_t>);
  };
  const Case cases[] = {
      {"ogg", Bytes(BuiltContent() / "remote/bgm/PT001.ogg"), &AssetChecks::AudioProblem},
      {"wav", wav, &AssetChecks::AudioProblem},
      {"png", Bytes(BuiltContent() / "remote/fm/EN003.png"), &AssetChecks::PictureProblem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.check(c.bytes), "");
    for (double at : {0.0, 0.1, 0.5, 0.9, 0.999}) {
      const std::span<const uint8_t> cut(c.bytes.data(), static_cast<size_t>(static_cast<double>(c.bytes.size()) * at));
      EXPECT_NE(c.check(cut), "") << at;
    }
    EXPECT_NE(c.check(std::span(c.bytes.data(), c.bytes.size() - 1)), "");
  }
  EXPECT_EQ(AssetChecks::BeatMapProblem(R"([{"time":100,"pressKey":"light"}])"), "");
  for (const char* bad : {"", "  \n", "[]", "<html></html>", R"([{"time":100,"pressKey":"light"})", "\x89PNG"})
    EXPECT_NE(AssetChecks::BeatMapProblem(bad), "") << bad;
}

}  // namespace
}  // namespace lbtest
