// Whole runs of the game in the simulated clock over the packaged content of this build.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

#include "game/flow/game_run.h"

namespace {

struct GameRuns : ::testing::Test {
  std::filesystem::path data;
  GameRuns() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-run-XXXXXX").string();
    data = ::mkdtemp(pattern.data());
  }
  ~GameRuns() override {
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  std::vector<nlohmann::json> Play(int plays, const std::string& bot = "perfect") {
    GameOptions o;
    o.headless = true;
    o.autoplay = true;
    o.plays = plays;
    o.bot = bot;
    o.dataDir = data.string();
    o.contentDir = std::string(LB_BINARY_DIR) + "/content";
    std::vector<nlohmann::json> levels;
    o.onLevelFinished = [&levels](const std::string& line) { levels.push_back(nlohmann::json::parse(line)); };
    EXPECT_EQ(RunGame(o), 0);
    return levels;
  }
};

TEST_F(GameRuns, AFreshInstallWinsTheFirstPlaySongAndMovesOn) {
  auto levels = Play(1);
  ASSERT_EQ(levels.size(), 1u);
  const auto& l = levels[0];
  EXPECT_EQ(l["musicId"], "EN001");
  EXPECT_EQ(l["if_success"], true);
  EXPECT_EQ(l["isNewPlayer"], false);
  EXPECT_EQ(l["RecordText"], "NEW RECORD");
  EXPECT_EQ(l["nextid"], l["SelectedMusic"]);
  EXPECT_NE(l["nextid"], "EN001");
  EXPECT_GT(l["point"].get<int>(), 0);
  EXPECT_EQ(l["starNum"], l["starcount"]);
  EXPECT_EQ(l["coinNum"].get<int>(), 200 + l["coin"].get<int>());
}

TEST_F(GameRuns, LevelsFollowOneAnotherAndARestartKeepsEveryTotal) {
  auto first = Play(2);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1]["musicId"], first[0]["nextid"]);
  auto second = Play(1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["musicId"], first[1]["nextid"]);
  EXPECT_EQ(second[0]["starNum"].get<int>(), first[1]["starNum"].get<int>() + second[0]["starcount"].get<int>());
  EXPECT_EQ(second[0]["coinNum"].get<int>(), first[1]["coinNum"].get<int>() + second[0]["coin"].get<int>());
  EXPECT_EQ(second[0]["isNewPlayer"], false);
}

TEST_F(GameRuns, ALostLevelOffersTheSameSongAgain) {
  auto levels = Play(1, "idle");
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0]["if_success"], false);
  EXPECT_EQ(levels[0]["nextid"], levels[0]["musicId"]);
  EXPECT_EQ(levels[0]["SelectedMusic"], levels[0]["musicId"]);
  EXPECT_EQ(levels[0]["isNewPlayer"], true);
}

}  // namespace
