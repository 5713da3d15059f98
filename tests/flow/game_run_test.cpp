// Whole runs of the game in the simulated clock over the packaged content of this build.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/storage/player_prefs.h"
#include "game/flow/game_run.h"
#include "game/gameplay/sliders.h"
#include "game/flow/level_flow.h"
#include "tests/storage/temp_folder.h"

namespace {

struct GameRuns : ::testing::Test {
  lb::test::TempFolder folder{"run"};
  const std::filesystem::path& data = folder.path();
  std::vector<nlohmann::json> Play(int plays, const std::string& bot = "perfect", bool acceptRevive = true) {
    GameOptions o;
    o.acceptRevive = acceptRevive;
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

// Told when the application quits, as the game's own objects are.
struct QuitProbe : lb::Component {
  static inline int quits = 0;
  void OnApplicationQuit() override { ++quits; }
};

TEST_F(GameRuns, TheGameRunsInTheEnginesLoopSoItsObjectsHearTheQuit) {
  GameOptions o;
  o.headless = true;
  o.frames = 30;
  o.dataDir = data.string();
  o.contentDir = std::string(LB_BINARY_DIR) + "/content";
  o.onFrame = [](long long frame) {
    if (frame == 1) lb::DontDestroyOnLoad(lb::GameObject::Create("QuitProbe")->AddComponent<QuitProbe>()->gameObject());
  };
  QuitProbe::quits = 0;
  EXPECT_EQ(RunGame(o), 0);
  EXPECT_EQ(QuitProbe::quits, 1);
  EXPECT_EQ(RunGame(o), 0);  // a later run in the same process runs its own loop again
  EXPECT_EQ(QuitProbe::quits, 2);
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

TEST_F(GameRuns, AFreshInstallOpensTheFirstPlaySongWithTheGuideAndNoTotals) {
  GameOptions o;
  o.headless = true;
  o.autoplay = true;
  o.dataDir = data.string();
  o.contentDir = std::string(LB_BINARY_DIR) + "/content";
  struct Seen { std::string song; bool guide = false, totals = true, profile = true; };
  Seen home, playing;
  long long played = 0;
  o.onFrame = [&](long long) {
    LevelFlow* flow = LevelFlow::Instance;
    Sliders* s = Sliders::sliders;
    if (!flow || !flow->loaded || !s) return;
    Seen& now = s->StartPlay ? playing : home;
    if (s->StartPlay) ++played;
    now.song = s->musicId;
    now.guide = flow->newPlayerPrefab && flow->newPlayerPrefab->activeInHierarchy();
    now.totals = flow->CoinStarGroup && flow->CoinStarGroup->gameObject()->activeInHierarchy();
    lb::GameObject* profile = lb::GameObject::Find("ProfileEntry");
    now.profile = profile && profile->activeInHierarchy();
  };
  o.frames = 60 * 12;
  EXPECT_EQ(RunGame(o), 0);
  EXPECT_EQ(home.song, "EN001");
  EXPECT_TRUE(home.guide);
  EXPECT_FALSE(home.totals);
  EXPECT_FALSE(home.profile);
  // Once the first drag has started the song: the same song, and still no totals or profile.
  ASSERT_GT(played, 60);
  EXPECT_EQ(playing.song, "EN001");
  EXPECT_FALSE(playing.totals);
  EXPECT_FALSE(playing.profile);
}

TEST_F(GameRuns, ANewPlayerIsRevivedUntilTheFirstSongIsWon) {
  // An idle new player would never lose: stop after some seconds of it instead.
  GameOptions o;
  o.headless = true;
  o.autoplay = true;
  o.bot = "idle";
  o.frames = 60 * 90;
  o.dataDir = data.string();
  o.contentDir = std::string(LB_BINARY_DIR) + "/content";
  int finished = 0;
  o.onLevelFinished = [&finished](const std::string&) { ++finished; };
  EXPECT_EQ(RunGame(o), 0);
  EXPECT_EQ(finished, 0);
  // Play started and is still going: the song counts as played, the player is still new.
  EXPECT_EQ(lb::PlayerPrefs::GetInt("ConsumeMusicNum", 0), 1);
  EXPECT_EQ(lb::PlayerPrefs::GetInt("isNewPlayer", 1), 1);
}

TEST_F(GameRuns, ThreeMissesOpenTheReviveOfferAndTheStopAfterARevivalEndsTheLevel) {
  ASSERT_EQ(Play(1).size(), 1u);  // no longer a new player
  const std::filesystem::path saved = data.string() + "-saved";
  std::filesystem::copy(data, saved, std::filesystem::copy_options::recursive);

  auto revived = Play(1, "idle", true);
  ASSERT_EQ(revived.size(), 1u);
  EXPECT_EQ(revived[0]["if_success"], false);
  EXPECT_EQ(revived[0]["revived"], true);
  EXPECT_EQ(revived[0]["misses"], 4);  // three lives, then the one life of the revive
  EXPECT_EQ(revived[0]["nextid"], revived[0]["musicId"]);
  EXPECT_EQ(revived[0]["SelectedMusic"], revived[0]["musicId"]);

  std::filesystem::remove_all(data);
  std::filesystem::rename(saved, data);
  auto refused = Play(1, "idle", false);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["if_success"], false);
  EXPECT_EQ(refused[0]["revived"], false);
  EXPECT_EQ(refused[0]["misses"], 3);
  EXPECT_EQ(refused[0]["musicId"], revived[0]["musicId"]);
}

}  // namespace
