// Whole headless runs whose songs come from the packaged remote folder, from a content host
// that fails, or from content that cannot be read: each ends or plays, never waits forever.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "game/flow/game_run.h"
#include "game/music/remote_content.h"
#include "tests/support/fault_server.h"

namespace {

namespace fs = std::filesystem;

struct OfflineRuns : ::testing::Test {
  fs::path data;
  OfflineRuns() {
    std::string pattern = (fs::temp_directory_path() / "lanebeat-offline-XXXXXX").string();
    data = ::mkdtemp(pattern.data());
    ::unsetenv(RemoteContent::kEnv);
  }
  ~OfflineRuns() override {
    RemoteContent::SetBaseUrl("");
    std::error_code ec;
    fs::remove_all(data, ec);
  }
  GameOptions Options(const std::string& song) {
    GameOptions o;
    o.headless = true;
    o.autoplay = true;
    o.song = song;
    o.dataDir = data.string();
    o.contentDir = std::string(LB_BINARY_DIR) + "/content";
    return o;
  }
};

TEST_F(OfflineRuns, ARemoteOnlySongPlaysFromThePackagedFolderWithNoHostConfigured) {
  GameOptions o = Options("PT001");
  std::string level;
  o.onLevelFinished = [&level](const std::string& line) { level = line; };
  ASSERT_EQ(RunGame(o), 0);
  EXPECT_NE(level.find("\"musicId\":\"PT001\""), std::string::npos);
  // The same loaders and cache as a download: the files were checked and kept.
  EXPECT_TRUE(fs::exists(data / "Download/bgm/PT001.ogg"));
  EXPECT_TRUE(fs::exists(data / "Download/json/PT001.json"));
  EXPECT_TRUE(fs::exists(data / "Download/fm/PT001.png"));
}

TEST_F(OfflineRuns, ASongTheHostNeverServesEndsTheRunWithOneLineAfterAMinuteOfBackOff) {
  lbtest::FaultServer host;
  host.SetFaultEverywhere(lbtest::FaultServer::Fault::ServerError);
  RemoteContent::SetBaseUrl("http://player:s3cret@127.0.0.1:" + std::to_string(host.Port()) + "/");
  lb::LogCapture log;
  long long frames = 0;
  GameOptions o = Options("PT001");
  o.onFrame = [&frames](long long f) { frames = f; };
  EXPECT_EQ(RunGame(o), 3);
  // 60 s of simulated time at 60 frames a second after the first failure, and no longer
  // than the start-up and one stalled attempt beyond that.
  EXPECT_GE(frames, 3600);
  EXPECT_LT(frames, 60 * 80);
  EXPECT_EQ(log.Count("PT001: the song could not be loaded within 60 s"), 1u);
  EXPECT_TRUE(log.Contains("***@127.0.0.1:" + std::to_string(host.Port()) + "/bgm/PT001.ogg"));
  EXPECT_FALSE(log.Contains("s3cret"));
  // Attempts at 0, 0.5, 1.5, 3.5, 7.5, 15.5, 31.5 s, and one line per streak, not per attempt.
  EXPECT_LE(host.RequestCount("/bgm/PT001.ogg"), 8);
  EXPECT_EQ(log.Count("PT001: the audio from"), 1u);
  EXPECT_FALSE(fs::exists(data / "Download/bgm/PT001.ogg"));
}

TEST_F(OfflineRuns, UnreadableDesignTablesEndTheRunAtOnceNamingTheFile) {
  const fs::path content = data / "content";
  fs::create_directories(content / "Resources/TableTool");
  std::ofstream(content / "Resources/TableTool/allInOne.json") << "";
  lb::LogCapture log;
  GameOptions o = Options("");
  o.contentDir = content.string();
  long long frames = 0;
  o.onFrame = [&frames](long long f) { frames = f; };
  EXPECT_EQ(RunGame(o), 3);
  EXPECT_LT(frames, 60);
  EXPECT_TRUE(log.Contains("the game cannot start: the design tables " + (content / "Resources/TableTool/allInOne.json").string()));
}

}  // namespace
