/*
 * Checks where cloud storage settings come from, which store the leaderboard tool picks with them,
 * and that secrets stay out of the log. Settings are loaded from a JSON file in the test's data
 * folder, with environment variables taking precedence, and are then handed to the tool through
 * Init. The environment and the GameManager singleton are shared by the whole process, so the
 * fixture resets both around each test.
 */
#include "game/flow/cloud_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/storage/file_io.h"
#include "game/billboard/my_tencent_cloud_tool.h"
#include "game/flow/game_manager.h"
#include "tests/player/player_fixture.h"

namespace {

// Every variable the fixture clears. One missing from this list could leak in from the machine
// running the tests and override the file.
const char* kEnv[] = {"LANEBEAT_COS_APP_ID", "LANEBEAT_COS_SECRET_ID", "LANEBEAT_COS_SECRET_KEY", "LANEBEAT_COS_BUCKET",
                      "LANEBEAT_COS_REGION", "LANEBEAT_COS_ENDPOINT"};

// Filled by position from strings alone, so two swapped fields would still compile.
CloudToolSettings MakeSettings(GameManager* gm) {
  const CloudStorageSettings& t = gm->tool;
  return {t.appId, t.secretId, t.secretKey, t.bucket, t.region, t.endpoint};
}

struct CloudSettings : player_test::PlayerFixture {
  CloudSettings() {
    // Cleared beforehand against values set on the machine, and again in the destructor, because a
    // failed ASSERT or an exception can skip a test's own unsetenv.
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
  // Nothing has been written yet: a missing file gives incomplete settings, not an error.
  EXPECT_FALSE(CloudStorageSettings::Load(Dir()).Complete());
  lb::WriteFileAtomic(data.path() / CloudStorageSettings::kFileName,
                      R"({"appId":"125","secretId":"AKID-file","secretKey":"s3cr3t-file","bucket":"scores","region":"ap-x"})");
  CloudStorageSettings s = CloudStorageSettings::Load(Dir());
  // Complete without an endpoint, so that field is optional.
  EXPECT_TRUE(s.Complete());
  EXPECT_EQ(s.secretKey, "s3cr3t-file");
  ::setenv("LANEBEAT_COS_SECRET_KEY", "s3cr3t-env", 1);
  EXPECT_EQ(CloudStorageSettings::Load(Dir()).secretKey, "s3cr3t-env");
  // The override works field by field: the bucket still comes from the file although the key came
  // from the environment.
  EXPECT_EQ(CloudStorageSettings::Load(Dir()).bucket, "scores");
}

TEST_F(CloudSettings, ABrokenFileIsNamedButItsContentNeverLogged) {
  // The closing brace is left out on purpose, so parsing fails with a secret in the text, which a
  // careless error message might quote.
  lb::WriteFileAtomic(data.path() / CloudStorageSettings::kFileName, R"({"secretKey":"s3cr3t-file")");
  EXPECT_FALSE(CloudStorageSettings::Load(Dir()).Complete());
  EXPECT_TRUE(log.Contains(CloudStorageSettings::kFileName));
  for (const std::string& line : log.Texts()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
}

TEST_F(CloudSettings, WithoutABucketTheRecordGoesToTheFolderStore) {
  // A fixed device id makes the record's file name predictable for the search below.
  Tandri::SdkPlatform::TestOverrides().deviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
  GameManager* gm = GameManager::Instance();
  MyTencentCloudTool::Instance()->Init(MakeSettings(gm));
  gm->UploadScores();
  // The upload may still be in progress when UploadScores returns, so the folder is searched only
  // after this.
  MyTencentCloudTool::Instance()->WaitIdle();
  bool found = false;
  for (const auto& e : std::filesystem::recursive_directory_iterator(data.path() / "cloud"))
    found = found || e.path().filename() == "0123456789abcdef0123456789abcdef.json";
  EXPECT_TRUE(found);
  EXPECT_TRUE(log.Contains("leaderboard storage: folder"));
}

TEST_F(CloudSettings, ABucketIsUsedWithItsEndpointAndNoSecretIsLogged) {
  lb::WriteFileAtomic(data.path() / CloudStorageSettings::kFileName,
                      R"({"appId":"125","secretId":"AKID-file","secretKey":"s3cr3t-file","bucket":"scores","region":"ap-x",)"
                      R"("endpoint":"https://storage.invalid"})");
  ::setenv("LANEBEAT_COS_ENDPOINT", "https://{bucket}.storage.invalid", 1);
  CloudStorageSettings s = CloudStorageSettings::Load(Dir());
  // The environment's endpoint replaces the file's, and Load leaves the {bucket} placeholder as
  // written.
  EXPECT_EQ(s.endpoint, "https://{bucket}.storage.invalid");
  // Only Init is called, which is enough to choose the store and log it; the test uploads nothing.
  MyTencentCloudTool::Instance()->Init({s.appId, s.secretId, s.secretKey, s.bucket, s.region, s.endpoint});
  EXPECT_TRUE(log.Contains("leaderboard storage: bucket scores"));
  for (const std::string& line : log.Texts()) {
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    EXPECT_EQ(line.find("AKID"), std::string::npos) << line;
  }
  ::unsetenv("LANEBEAT_COS_ENDPOINT");
}

}  // namespace
