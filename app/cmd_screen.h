#pragma once
// `lanebeat screen NAME [--fixture F] [--screenshot out.png]` opens one screen alone with
// fixture data, so a screen test or a person looking at it does not play up to it first.
//
// A screen registers itself with one call in any app/ file (every app/*.cpp is linked in):
//
//   LB_SCREEN("hall", "the song hall over the home screen", R"({"song": "EN001"})", OpenHall);
//
// The fixture is the screen's defaults with the fields of --fixture's JSON file over them;
// "song" (the selected song), "seed", "settle" (frames run once the screen is up, for its
// animations) and "stored" (registered stored values, written before the game starts) mean
// the same to every screen. The opener sees the fixture and the run's options
// before the game starts and answers the step that the game calls after each frame: the step
// brings the game to the screen (opening a scene, pressing a button, handing the level to a
// bot) and answers true once the screen shows what the fixture asks for.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "game/flow/game_options.h"

struct ScreenRun {
  nlohmann::json fixture;
  GameOptions& options;
  std::string botTurn;  // while set, that bot ("perfect", "idle", ...) plays the running level
  long long frame = 0;  // frames the game has run
};
using ScreenStep = std::function<bool(ScreenRun&)>;
using ScreenOpener = std::function<ScreenStep(ScreenRun&)>;

struct ScreenDef {
  std::string summary;
  std::string defaults;  // the fixture's JSON object
  ScreenOpener open;
};

std::map<std::string, ScreenDef>& Screens();

inline bool RegisterScreen(const char* name, const char* summary, const char* defaults, ScreenOpener open) {
  Screens()[name] = ScreenDef{summary, defaults, std::move(open)};
  return true;
}

#define LB_SCREEN_CAT2(a, b) a##b
#define LB_SCREEN_CAT(a, b) LB_SCREEN_CAT2(a, b)
#define LB_SCREEN(name, summary, defaults, open) \
  static const bool LB_SCREEN_CAT(lbScreenRegistered_, __LINE__) = RegisterScreen(name, summary, defaults, open)

// Steps the openers share.
namespace screen_steps {
// The level scene shows its home screen (catalogue built, song loaded).
bool AtHome();
// Hands the level on the home screen to a bot and answers true once the level has been
// playing for this many seconds of game time.
ScreenStep PlayFromHome(std::string bot, float seconds);
// Opens a scene once the home screen is up, then waits until ready() holds.
ScreenStep OpenFromHome(std::string scene, std::function<bool()> ready);
}  // namespace screen_steps
