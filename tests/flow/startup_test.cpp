/*
 * Runs startup with fake services, from the Root scene or the level's loading screen to MainGame,
 * and checks the texts shown, the events tracked and the values stored. Startup hooks the progress
 * label while frames run, so its texts can be compared once the level scene is open. Reachability
 * and the selected song are set before the scene loads, while failures go onto the services once
 * the root has made them. The last test calls the label functions alone, without an engine.
 */
#include "engine/core/application.h"
#include "game/flow/flow_scenes.h"
#include "game/flow/loading_music.h"
#include "game/flow/loading_scene.h"
#include "tests/flow/flow_fixture.h"

namespace {

struct Startup : flow_test::FlowFixture {
  // Progress texts in the order shown; a text equal to the one before it is not added.
  std::vector<std::string> texts;
  // The predicate below runs repeatedly; without this flag it would wrap the label's handler again
  // and again.
  bool hooked = false;
  Startup() {
    FlowScenes::Register();
    lb::Application::SetVersion("1.2.3");
  }
  // The override is set through a static call and would otherwise stay in force after the test.
  ~Startup() override { lb::Application::OverrideReachability(std::nullopt); }
  // Runs frames until "MainGame" is open, noting every progress text shown.
  bool RunToMainGame(int maxFrames = 600) {
    return engine.RunUntil([this] {
      if (LoadingScene::Instance && LoadingScene::Instance->ProgressText && !hooked) {
        hooked = true;
        TextSlot* slot = LoadingScene::Instance->ProgressText.Get();
        // Records the text already on show first, because the handler below calls texts.back() and
        // needs a non-empty vector.
        texts.push_back(slot->text());
        // Keeps the handler that was there and calls it first, so hooking the label does not stop
        // its normal update.
        auto drawn = slot->changed;
        slot->changed = [this, slot, drawn] {
          if (drawn) drawn();
          if (texts.back() != slot->text()) texts.push_back(slot->text());
        };
      }
      return lb::SceneManager::GetActiveScene().name == "MainGame";
    }, maxFrames);
  }
  bool Seen(const std::string& t) const { return std::find(texts.begin(), texts.end(), t) != texts.end(); }
};

TEST_F(Startup, AFreshInstallReachesTheLevelSceneWithItsStoresAndTheBuiltInOrder) {
  lb::SceneManager::LoadSceneImmediate("Root");
  ASSERT_TRUE(RunToMainGame());
  gm = GameManager::Instance();
  ASSERT_TRUE(gm->configCenter && gm->playerCenter && gm->musicCenter);
  EXPECT_TRUE(services->built);
  EXPECT_EQ(lb::PlayerPrefs::GetString("music_list", ""), GameManager::kBuiltInOrder);
  EXPECT_FALSE(lb::PlayerPrefs::HasKey("rc_musiclist"));  // asked again at the next start
  EXPECT_TRUE(log.Contains("In Game Root Scene"));
  EXPECT_TRUE(log.Contains("leaderboard storage: folder"));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Loading...0%");
  EXPECT_TRUE(Seen("Loading...70%"));
  EXPECT_EQ(texts.back(), "Loading...100%");
  EXPECT_TRUE(Tracked(R"({"eventName":"startAPP_loading","data":{"view_state":"首帧"},"level":10})"));
  EXPECT_TRUE(Tracked(R"({"eventName":"startAPP_loading","data":{"view_state":"尾帧"},"level":10})"));
  bool timeSent = false;
  // Looks for the key alone, so the check does not depend on how long loading took.
  for (const std::string& e : sdk->tracked) timeSent |= e.find("\"loading_time\"") != std::string::npos;
  EXPECT_TRUE(timeSent);
  // The week and month files were written by the rollover during the catalogue build.
  EXPECT_TRUE(std::filesystem::exists(PlayerCenter::WeekFilePath()));
}

TEST_F(Startup, WithoutNetworkThePanelWaitsForItsButton) {
  lb::Application::OverrideReachability(lb::NetworkReachability::NotReachable);
  lb::SceneManager::LoadSceneImmediate("Root");
  engine.RunFrames(30);
  ASSERT_NE(LoadingScene::Instance, nullptr);
  EXPECT_TRUE(LoadingScene::Instance->networkPopup->activeSelf());
  EXPECT_FALSE(services->built);
  // Getting the network back is not enough: thirty more frames build nothing until Retry() is
  // called.
  lb::Application::OverrideReachability(lb::NetworkReachability::ReachableViaLocalAreaNetwork);
  engine.RunFrames(30);
  EXPECT_FALSE(services->built);
  LoadingScene::Instance->Retry();
  ASSERT_TRUE(RunToMainGame());
  EXPECT_TRUE(services->built);
}

TEST_F(Startup, ContentServedFromThisMachineStartsWithoutNetwork) {
  lb::Application::OverrideReachability(lb::NetworkReachability::NotReachable);
  lb::SceneManager::LoadSceneImmediate("Root");
  engine.RunUntil([this] { return services != nullptr; }, 5);
  services->needsNetwork = false;
  ASSERT_TRUE(RunToMainGame());
  EXPECT_TRUE(services->built);
}

// Retries wait 0.5 s, then twice as long each time (up to 30 s); the panel shows what is
// missing, and its button tries again at once.
TEST_F(Startup, AFailingBeatMapIsReportedShownAndRetriedWithBackOff) {
  lb::SceneManager::LoadSceneImmediate("Root");
  engine.RunUntil([this] { return services != nullptr; }, 5);
  services->failJson.insert("EN001");
  engine.RunSeconds(16);
  EXPECT_EQ(lb::SceneManager::GetActiveScene().name, "LoadingHall");
  EXPECT_TRUE(Tracked(R"({"eventName":"startAPP_loading","data":{"view_state":"错误原因：error_JsonFail"},"level":10})"));
  // The first load, then retries 0.5, 1.5, 3.5 and 7.5 s later (every half second: 32).
  EXPECT_GE(services->jsonLoads, 5);
  // A fifth retry would come 15.5 s after the first load. Whether that falls inside the 16 s run
  // depends on how long startup took to reach the load, so both 5 and 6 are accepted.
  EXPECT_LE(services->jsonLoads, 6);
  ASSERT_TRUE(LoadingScene::Instance->networkPopup->activeSelf());
  services->failJson.clear();
  LoadingScene::Instance->Retry();
  // Allows 60 frames instead of the default 600, since the button should not wait out the pending
  // delay.
  ASSERT_TRUE(RunToMainGame(60));
}

TEST_F(Startup, AnUnknownSelectedSongIsReplacedByTheFirstPlaySong) {
  Stored::SetString("SelectedMusic", "ZZ999");
  lb::SceneManager::LoadSceneImmediate("Root");
  ASSERT_TRUE(RunToMainGame());
  EXPECT_EQ(Stored::GetString("SelectedMusic", ""), "EN001");
}

struct OrderCase {
  const char* name;
  const char* label;
  const char* remote;
  const char* music_list;
  const char* rc_musiclist;  // "" when none is stored
  bool versionKey;
};

TEST_F(Startup, SongOrderFromTheRemoteValue) {
  // A leading region must match the label, or the remote songs are not taken; without a region
  // they are taken for label All but not for MX. Both the full-width comma and the dot separate
  // pieces. "EN0012" is cut to EN001 and "ab" is dropped. The literal is split after \x8C because
  // the E of EN002 would otherwise be read as another hex digit.
  const OrderCase cases[] = {
      {"region matches label", "US", "US,EN010,EN011", "EN010,EN011", "vusk_list_us", true},
      {"region differs from label", "BR", "US,EN010,EN011", "BR001,BR002", "", true},
      {"no region, label All", "All", "EN001\xEF\xBC\x8C" "EN002.EN003", "EN001,EN002,EN003", "vusk_list_firebase", true},
      {"long and short pieces", "All", "EN0012,ab,EN002", "EN001,EN002", "vusk_list_firebase", true},
      {"no region, another label", "MX", "EN001,EN002", "MX001", "", true},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the keys written by the previous case; the root is then made anew, so the label has
    // to be set after it.
    lb::PlayerPrefs::DeleteAll();
    MakeRootWithStores();
    services->label = c.label;
    gm->SetMusicList(std::string(c.remote));
    EXPECT_EQ(lb::PlayerPrefs::GetString("music_list", "<none>"), c.music_list);
    EXPECT_EQ(lb::PlayerPrefs::GetString("rc_musiclist", ""), c.rc_musiclist);
    EXPECT_EQ(lb::PlayerPrefs::HasKey("1.2.3"), c.versionKey);
  }
}

TEST_F(Startup, LevelLoadingScreenRetriesAFailingClipWithBackOffThenOpensTheLevel) {
  MakeRootWithStores();
  Stored::SetString("SelectedMusic", "EN002");
  services->failClip.insert("EN002");
  lb::SceneManager::LoadSceneImmediate("LoadingGame");
  // Ends between the retry at 1.5 s and the one at 3.5 s, which leaves the load count at exactly
  // three.
  engine.RunSeconds(3.05);
  ASSERT_NE(LoadingMusic::Instance, nullptr);
  EXPECT_EQ(LoadingMusic::Instance->MusicName->text(), "Second");
  EXPECT_EQ(LoadingMusic::Instance->difficultyKey, "Hard");
  // The first load and retries 0.5 and 1.5 s later; the next waits until 3.5 s.
  EXPECT_EQ(services->clipLoads, 3);
  EXPECT_TRUE(Tracked(R"({"eventName":"game_play_loading","data":{"view_state":"错误原因：error_musicFail"},"level":10})"));
  EXPECT_TRUE(LoadingMusic::Instance->networkPopup->activeSelf());
  // Nobody presses the button here: the next scheduled retry has to find the clip and open the
  // level.
  services->failClip.clear();
  ASSERT_TRUE(engine.RunUntil([] { return lb::SceneManager::GetActiveScene().name == "MainGame"; }, 300));
  EXPECT_TRUE(Tracked(R"({"eventName":"game_play_loading","data":{"view_state":"尾帧"},"level":10})"));
}

TEST(LoadingText, PercentagesOfTheBar) {
  EXPECT_EQ(LoadingScene::ProgressLabel(7), "Loading...0%");
  // This bar position and the 0.7f * 814 below are the same float, yet one label reads 70% and the
  // other 69%. The two functions compute differently and cannot replace each other.
  EXPECT_EQ(LoadingScene::ProgressLabel(569.8f), "Loading...70%");
  EXPECT_EQ(LoadingScene::ProgressLabel(814), "Loading...100%");
  EXPECT_EQ(LoadingMusic::ProgressLabel(7, 814), "Loading...0%");
  EXPECT_EQ(LoadingMusic::ProgressLabel(0.7f * 814, 814), "Loading...69%");
  EXPECT_EQ(LoadingMusic::ProgressLabel(814, 814), "Loading...100%");
}

}  // namespace
