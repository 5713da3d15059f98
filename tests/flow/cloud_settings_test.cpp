#include "game/flow/cloud_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/storage/file_io.h"
#include "game/flow/game_manager.h"
#include "tests/player/player_fixture.h"

namespace {

const char* kEnv[] = {"LANEBEAT_COS_APP_ID", "LANEBEAT_COS_SECRET_ID", "LANEBEAT_COS_SECRET_KEY", "LANEBEAT_COS_BUCKET",
                      "LANEBEAT_COS_REGION"};

struct CloudSettings : player_test::PlayerFixture {
  CloudSettings() {
    for (const char* e : kEnv) ::unsetenv(e);
    MonoSingleton<GameManager>::ResetForTests();
  }
  ~CloudSettings() override {
    for (const char* e : kEnv) ::unsetenv(e);
    MonoSingleton<GameManager>::ResetForTests();
  }
  std::string Dir() const { return data.path().string(); }
};

TEST_F(CloudSettings, ReadFromTheDataFolderWithTheEnvironmentWinning) {
  EXPECT_FALSE(CloudStorageSettings::Load(Dir()).Complete());
  lb::WriteFileAtomic(data.path() / CloudStorageSettings::kFileName,
                      R"({"appId":"125","secretId":"AKID-file","secretKey":"s3cr3t-file","bucket":"scores","region":"ap-x"})");
  CloudStorageSettings s = CloudStorageSettings::Load(Dir());
  EXPECT_TRUE(s.Complete());
  EXPECT_EQ(s.secretKey, "s3cr3t-file");
  ::setenv("LANEBEAT_COS_SECRET_KEY", "s3cr3t-env", 1);
  EXPECT_EQ(CloudStorageSettings::Load(Dir()).secretKey, "s3cr3t-env");
  EXPECT_EQ(CloudStorageSettings::Load(Dir()).bucket, "scores");
}

TEST_F(CloudSettings, ABrokenFileIsNamedButItsContentNeverLogged) {
  lb::WriteFileAtomic(data.path() / CloudStorageSettings::kFileName, R"({"secretKey":"s3cr3t-file")");
  EXPECT_FALSE(CloudStorageSettings::Load(Dir()).Complete());
  EXPECT_TRUE(log.Contains(CloudStorageSettings::kFileName));
  for (const std::string& line : log.Texts()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
}

TEST_F(CloudSettings, WithoutSettingsTheUploadIsOffAndSaysSoOnce) {
  GameManager* gm = GameManager::Instance();
  gm->UploadScores();
  gm->UploadScores();
  int lines = 0;
  for (const std::string& line : log.Texts()) lines += line.find("leaderboard upload off") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

}  // namespace
