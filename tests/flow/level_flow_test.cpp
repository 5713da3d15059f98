// The level scene's flow through the real level objects, in the simulated clock.
#include "engine/audio/audio.h"
#include "engine/core/time.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "game/core/object_pool.h"
#include "game/flow/autoplay_bot.h"
#include "game/flow/flow_scenes.h"
#include "game/flow/level_flow.h"
#include "game/gameplay/level_panels.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/sliders.h"
#include "game/music/sound_manager.h"
#include "tests/flow/flow_fixture.h"

namespace {

struct Level : flow_test::FlowFixture {
  Level() {
    lb::Audio::Init({lb::AudioDeviceKind::Null});
    lb::Input::Reset();
    lb::EnsureInputSystem();
    ObjectPool::ResetForTests();
    MakeRootWithStores();
    gm->configCenter->SetIsNewPlayer(false);
    FlowScenes::MainGameBuilder = LevelFlow::BuildMainGame;
    FlowScenes::Register();
  }
  ~Level() override {
    FlowScenes::MainGameBuilder = nullptr;
    lb::Time::SetTimeScale(1);
    lb::Tweens::KillAll();
    lb::Audio::Shutdown();
  }
  Sliders* Open(const std::string& song = "EN003") {
    Stored::SetString("SelectedMusic", song);
    lb::SceneManager::LoadSceneImmediate("MainGame");
    engine.RunUntil([] { return LevelFlow::Instance && LevelFlow::Instance->loaded && !Sliders::sliders->ifCreatingCoin; }, 600);
    return Sliders::sliders;
  }
  void Start() {
    Sliders::sliders->OnPlaying(-1);
    engine.RunFrames(2);
  }
};

TEST_F(Level, TheHomeScreenPreviewsTheSongUntilPlayStarts) {
  services->stars["EN003"] = 2;
  Sliders* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->StartPlay);
  EXPECT_EQ(services->player.clip(), s->level_use_clip);
  EXPECT_TRUE(services->player.loop());
  EXPECT_TRUE(services->player.isPlaying());
  EXPECT_EQ(gm->playingItem, s->level_use_clip);
  EXPECT_EQ(LevelFlow::Instance->musicName, "Third");
  ASSERT_EQ(LevelFlow::Instance->starlist.size(), 3u);
  EXPECT_EQ(LevelFlow::Instance->starlist[1].first, "02.结算界面/点亮星星");
  EXPECT_EQ(LevelFlow::Instance->starlist[2].first, "01.主场景/未点亮星星");
  EXPECT_EQ(Stored::SongRecord("EN003"), 0);  // opening a song unlocks it
  EXPECT_TRUE(Tracked(R"({"eventName":"UE","data":{"view_show":"首页"},"level":10})"));
  EXPECT_TRUE(Tracked(R"({"eventName":"level","data":{"level_status":"待机","level_name":"Third"},"level":10})"));
  EXPECT_TRUE(LevelFlow::Instance->forfunctionalgroup->activeSelf());
  Start();
  EXPECT_TRUE(s->StartPlay);
  EXPECT_FALSE(LevelFlow::Instance->forfunctionalgroup->activeSelf());
  EXPECT_TRUE(LevelFlow::Instance->stopbtn->activeSelf());
  EXPECT_EQ(services->PlayNum("EN003"), 1);
  EXPECT_EQ(gm->playerCenter->ConsumeMusicNum(), 1);
  EXPECT_TRUE(Tracked(R"({"eventName":"level","data":{"level_status":"开始","level_name":"Third"},"level":10})"));
}

TEST_F(Level, TheSongPlaysThroughTheSoundManagerAndItsLastSecondFades) {
  // The song ends before the level does (its beat map runs to 12.4 s).
  services->clipSeconds = 10;
  Sliders* s = Open();
  SoundManager* sound = SoundManager::Instance();
  EXPECT_EQ(sound->MusicClip(), s->level_use_clip);  // what the catalogue's "is playing" guard reads
  Start();
  engine.RunSeconds(2.5);
  ASSERT_TRUE(sound->CheckNowPlay());
  EXPECT_NEAR(sound->GetSouceTime(), s->levelClock.time() - 2, 0.02);  // 2 s behind the track
  EXPECT_FLOAT_EQ(sound->_audioSource->volume(), 1.f);
  // Played well, so the level is still on when its song ends.
  AutoplayBot bot(LevelBot::Perfect, 1);
  bot.Press();
  engine.RunUntil([&] {
    bot.Steer(*s, *Ball::Instance);
    return sound->GetSouceTime() >= 9.5f;
  }, 60 * 20);
  ASSERT_FALSE(s->if_miss);
  EXPECT_LT(sound->_audioSource->volume(), 0.7f);
  engine.RunSeconds(1);
  EXPECT_FLOAT_EQ(sound->_audioSource->volume(), 1.f);  // back to full for the next song
}

TEST_F(Level, TrialSongsPlayACutClip) {
  struct { const char* song; int order; float seconds; } cases[] = {{"EN001", 0, 30}, {"EN002", 2, 60}, {"EN003", 3, 100}};
  for (auto c : cases) {
    services->songs[c.order == 0 ? 0 : c.order == 2 ? 1 : 2].orderNumber = c.order;
    Sliders* s = Open(c.song);
    ASSERT_TRUE(s && s->level_use_clip) << c.song;
    EXPECT_NEAR(s->level_use_clip->length(), c.seconds, 0.01f) << c.song;
  }
}

TEST_F(Level, PauseStopsGameTimeAndTheSongAndQuittingParksEveryTile) {
  Sliders* s = Open();
  Start();
  engine.RunSeconds(3);
  ASSERT_GT(s->tiles_built, 0);
  LevelFlow::Instance->PressPause();
  EXPECT_TRUE(s->ifPause);
  EXPECT_EQ(lb::Time::timeScale(), 0.f);
  EXPECT_FALSE(services->player.isPlaying());
  const float levelTime = s->level_time;
  const float audioTime = services->player.time();
  engine.RunSeconds(1);
  EXPECT_FLOAT_EQ(s->level_time, levelTime);
  EXPECT_FLOAT_EQ(services->player.time(), audioTime);
  EXPECT_TRUE(Tracked(R"({"eventName":"UE","data":{"button":"暂停","view_show":"关卡"},"level":10})"));
  LevelFlow::Instance->pausePanel->Hide();
  EXPECT_EQ(lb::Time::timeScale(), 1.f);
  EXPECT_TRUE(services->player.isPlaying());
  engine.RunSeconds(0.5);
  EXPECT_GT(s->level_time, levelTime);

  LevelFlow::Instance->PressPause();
  LevelFlow::Instance->pausePanel->Quit();
  EXPECT_EQ(lb::Time::timeScale(), 1.f);
  size_t parked = 0;
  for (const auto& [name, list] : ObjectPool::Instance()->pool)
    for (const auto& go : list)
      if (go && !go->activeSelf()) ++parked;
  EXPECT_GE(parked, static_cast<size_t>(s->tiles_built));
  engine.RunFrame();
  EXPECT_EQ(lb::SceneManager::GetActiveScene().name, "LoadingGame");
}

TEST_F(Level, TheReviveOfferRevivesOnceAndItsCountdownEndsTheLevel) {
  Sliders* s = Open();
  Start();
  engine.RunSeconds(2);
  LevelFlow* flow = LevelFlow::Instance;
  s->Miss(1, "", nullptr);
  EXPECT_TRUE(flow->misspanel->activeSelf());
  EXPECT_EQ(services->oneShots.back(), "复活倒计时");
  EXPECT_TRUE(Tracked(R"({"eventName":"level","data":{"level_status":"复活","level_name":"Third"},"level":10})"));
  flow->PressRevive();
  EXPECT_FALSE(flow->misspanel->activeSelf());
  EXPECT_FALSE(flow->ad->gameObject()->activeSelf());
  EXPECT_EQ(flow->ad->playAdType, "sliders");
  EXPECT_EQ(s->life, 1);
  EXPECT_TRUE(s->if_continue);
  EXPECT_TRUE(Ball::Instance->revive);
  EXPECT_EQ(flow->countDown->speed, 0.f);  // held: it cannot run out while the revive is granted
  // After a revive the next stop ends the level.
  s->Miss(1, "", nullptr);
  engine.RunFrame();
  EXPECT_EQ(lb::SceneManager::GetActiveScene().name, "Settlement");
  EXPECT_FALSE(LevelOutcome::last.if_success);
}

TEST_F(Level, ACountdownThatRunsOutLosesTheLevel) {
  Open();
  Start();
  Sliders::sliders->Miss(1, "", nullptr);
  engine.RunSeconds(LevelFlow::Instance->countDown->length + 0.5);
  EXPECT_EQ(lb::SceneManager::GetActiveScene().name, "Settlement");
  EXPECT_TRUE(Tracked(R"({"eventName":"UE","data":{"view_show":"复活","view_state":"倒计时结束"},"level":10})"));
}

TEST_F(Level, ANewPlayerIsRevivedAtOnce) {
  gm->configCenter->SetIsNewPlayer(true);
  Sliders* s = Open();
  Start();
  Sliders::sliders->Miss(1, "", nullptr);
  EXPECT_FALSE(LevelFlow::Instance->misspanel->activeSelf());
  EXPECT_TRUE(s->if_continue);
  EXPECT_FALSE(Ball::Instance->revive);
}

TEST_F(Level, ANewPlayersHomeScreenShowsTheGuideInsteadOfTheTotals) {
  for (bool newPlayer : {true, false}) {
    SCOPED_TRACE(newPlayer);
    gm->configCenter->SetIsNewPlayer(newPlayer);
    Open();
    LevelFlow* flow = LevelFlow::Instance;
    EXPECT_EQ(flow->newPlayerPrefab->activeSelf(), newPlayer);
    EXPECT_EQ(flow->CoinStarGroup->gameObject()->activeSelf(), !newPlayer);
  }
}

TEST_F(Level, TheHomeScreensDragHintBreathes) {
  Open();
  lb::GameObject* hint = lb::GameObject::Find("Hint");
  ASSERT_NE(hint, nullptr);
  auto* group = hint->GetComponent<lb::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  float lowest = 1, widest = 1;
  for (int i = 0; i < 30; ++i) {
    engine.RunSeconds(0.1);
    lowest = std::min(lowest, group->alpha);
    widest = std::max(widest, hint->transform()->localScale().x);
  }
  // Both ends of the swell are reached and it keeps going (three seconds: more than two swings).
  EXPECT_LT(lowest, 0.5f);
  EXPECT_GT(widest, 1.07f);
  EXPECT_FALSE(group->blocksRaycasts);  // a drag anywhere still starts the level
}

TEST_F(Level, TheLevelAsksForADragWheneverItWaitsForOne) {
  for (bool newPlayer : {true, false}) {
    SCOPED_TRACE(newPlayer);
    gm->configCenter->SetIsNewPlayer(newPlayer);
    Sliders* s = Open();
    LevelFlow* flow = LevelFlow::Instance;
    Start();
    engine.RunSeconds(1);
    EXPECT_FALSE(flow->waitPrompt->activeSelf());
    s->Miss(1, "", nullptr);
    engine.RunFrame();
    // A new player is put back at once; the revive offer asks for its button, not a drag.
    EXPECT_EQ(flow->waitPrompt->activeSelf(), newPlayer);
    if (!newPlayer) flow->PressRevive();
    engine.RunFrame();
    EXPECT_TRUE(flow->waitPrompt->activeSelf());
    s->OnPlaying(-1);
    engine.RunFrame();
    EXPECT_FALSE(flow->waitPrompt->activeSelf());
  }
}

TEST_F(Level, ProgressIsReportedOneCheckpointPerFrame) {
  Sliders* s = Open();
  Start();
  engine.RunSeconds(2.1);  // past the lead-in: the song plays
  ASSERT_TRUE(services->player.isPlaying());
  sdk->tracked.clear();
  LevelFlow::Instance->posIdx = 0;
  services->player.SetTime(0.3f * s->level_use_clip->length());
  // The track follows the song to its new place, so the coin run's own reports ("reward_start")
  // come too: count the progress fractions only.
  auto seats = [this] {
    int n = 0;
    for (auto& e : sdk->tracked) n += e.find("level_seat") != std::string::npos && e.find("reward_") == std::string::npos;
    return n;
  };
  engine.RunFrame();
  EXPECT_EQ(seats(), 1);
  engine.RunFrame();
  EXPECT_EQ(seats(), 2);
  engine.RunFrame();
  EXPECT_EQ(seats(), 3);
  bool fps = false;
  for (auto& e : sdk->tracked) fps |= e.find("level_fps") != std::string::npos;
  EXPECT_TRUE(fps);
  ASSERT_FALSE(sdk->userProps.empty());
  EXPECT_NE(sdk->userProps.back().find("fps_scope"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(Level, AStartRequestWhileTheSongIsMissingOnlyLoadsIt) {
  struct { const char* what; bool json; } cases[] = {{"beat map", true}, {"clip", false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    services->failJson.clear();
    services->failClip.clear();
    (c.json ? services->failJson : services->failClip).insert("EN003");
    Stored::SetString("SelectedMusic", "EN003");
    lb::SceneManager::LoadSceneImmediate("MainGame");
    engine.RunFrames(20);
    Sliders* s = Sliders::sliders;
    ASSERT_TRUE(LevelFlow::Instance->loadFailed);
    EXPECT_FALSE(LevelFlow::Instance->loaded);
    s->OnPlaying(-1);  // still failing: nothing starts
    engine.RunFrames(10);
    EXPECT_FALSE(s->StartPlay);
    services->failJson.clear();
    services->failClip.clear();
    s->OnPlaying(-1);  // loads what is missing, and no more
    engine.RunUntil([] { return LevelFlow::Instance->loaded && !Sliders::sliders->ifCreatingCoin; }, 300);
    EXPECT_TRUE(LevelFlow::Instance->loaded);
    EXPECT_FALSE(s->StartPlay);
    s->OnPlaying(-1);  // the next drag plays
    engine.RunFrames(2);
    EXPECT_TRUE(s->StartPlay);
  }
}

}  // namespace
