// The screens of the start-up, the level and the results, each opened alone.
#include "app/cmd_screen.h"

#include "engine/core/scene_manager.h"
#include "game/flow/level_flow.h"
#include "game/flow/level_outcome.h"
#include "game/flow/loading_music.h"
#include "game/flow/loading_scene.h"
#include "game/flow/settlement.h"
#include "game/gameplay/level_panels.h"
#include "game/gameplay/point_count.h"
#include "game/player/stored_keys.h"

namespace {

using namespace screen_steps;

ScreenStep Loading(ScreenRun&) {
  return [](ScreenRun&) { return lb::SceneManager::GetActiveScene().name == "LoadingHall" && LoadingScene::Instance; };
}

ScreenStep Home(ScreenRun&) {
  return [](ScreenRun&) { return AtHome(); };
}

ScreenStep Level(ScreenRun& run) { return PlayFromHome(run.fixture.at("bot"), run.fixture.at("seconds")); }

ScreenStep PauseScreen(ScreenRun& run) {
  ScreenStep play = PlayFromHome(run.fixture.at("bot"), run.fixture.at("seconds"));
  return [play](ScreenRun& r) {
    if (!play(r)) return false;
    LevelFlow* flow = LevelFlow::Instance;
    if (!flow || !flow->pausePanel) return false;
    if (!flow->pausePanel->shown()) flow->PressPause();
    return flow->pausePanel->shown();
  };
}

// A bot starts the level and lets go: nobody steers, so tiles are missed until `shown` holds.
ScreenStep Unsteered(std::function<bool(LevelFlow*)> shown) {
  ScreenStep play = PlayFromHome("perfect", 0.5f);
  return [play, shown](ScreenRun& r) {
    if (!play(r)) return false;
    r.botTurn.clear();
    LevelFlow* flow = LevelFlow::Instance;
    return flow && shown(flow);
  };
}

// The offer opens once the lives are gone.
ScreenStep Revive(ScreenRun&) {
  return Unsteered([](LevelFlow* flow) { return flow->misspanel && flow->misspanel->activeSelf(); });
}

// A new player's miss puts the ball back, and the level waits for a drag.
ScreenStep WaitingForADrag(ScreenRun&) {
  return Unsteered([](LevelFlow* flow) { return flow->waitPrompt && flow->waitPrompt->activeSelf(); });
}

ScreenStep Results(ScreenRun& run) {
  const nlohmann::json& j = run.fixture.at("outcome");
  LevelOutcome o;
  o.musicId = run.fixture.value("song", std::string());
  o.if_success = j.value("if_success", true);
  o.point = j.value("point", 0);
  o.perfectCount = j.value("perfectCount", 0);
  o.greatCount = j.value("greatCount", 0);
  o.starcount = j.value("starcount", 0);
  o.coin = j.value("coin", 0);
  o.level_time = j.value("level_time", 0.f);
  o.misses = j.value("misses", 0);
  o.revived = j.value("revived", false);
  ScreenStep open = OpenFromHome("Settlement", [] {
    Settlement* s = Settlement::Instance;
    return s && s->hasStarted() && !s->if_played_animation;
  });
  // Records the played song holds before this level (song id to best score).
  const nlohmann::json records = run.fixture.value("records", nlohmann::json::object());
  return [open, o, records, set = false](ScreenRun& r) mutable {
    // The level banks its coins as they are collected and leaves its outcome as it ends;
    // here the fixture stands in for the level.
    if (!set && AtHome()) {
      LevelOutcome::last = o;
      for (const auto& [id, best] : records.items()) Stored::SetSongRecord(id, best.get<int>());
      CoinStarManager* totals = CoinStarManager::Instance();
      totals->SetCoinNum(totals->CoinNum() + o.coin);
      set = true;
    }
    return open(r);
  };
}

ScreenStep LoadingGame(ScreenRun&) {
  return OpenFromHome("LoadingGame", [] { return LoadingMusic::Instance != nullptr; });
}

}  // namespace

LB_SCREEN("loading", "the start-up loading screen, as it opens", R"({"settle": 2})", Loading);
LB_SCREEN("home", "the level scene's home screen with the selected song", R"({"song": "EN001", "settle": 10})", Home);
LB_SCREEN("level", "a level a few seconds in, played by a bot", R"({"song": "EN001", "bot": "perfect", "seconds": 4, "settle": 1})", Level);
LB_SCREEN("pause", "the pause panel over a level", R"({"song": "EN001", "bot": "perfect", "seconds": 3, "settle": 20})", PauseScreen);
// A new player's misses cost no more than two lives, so the offer needs a player who has played.
LB_SCREEN("revive", "the revive offer once the lives are gone", R"({"song": "EN001", "stored": {"isNewPlayer": false}, "settle": 10})", Revive);
LB_SCREEN("level-wait", "a new player's level waiting for a drag after a miss", R"({"song": "EN001", "settle": 30})", WaitingForADrag);
LB_SCREEN("results", "the results screen of a finished level",
          R"({"song": "EN001", "outcome": {"if_success": true, "point": 1260, "perfectCount": 40, "greatCount": 6, "starcount": 3, "coin": 25, "level_time": 95}, "settle": 90})",
          Results);
LB_SCREEN("loading-game", "the song-loading screen between two levels", R"({"song": "EN002", "settle": 2})", LoadingGame);
