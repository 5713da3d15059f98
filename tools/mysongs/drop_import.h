#pragma once
// A song file dropped on the game's window is imported like `lanebeat import FILE` and joins
// the catalogue while the game runs.
#include "game/flow/game_options.h"

namespace lb::mysongs {

// Chains onto options.onFrame: drops are listened to off the main thread, then admitted.
void InstallDropImport(GameOptions& options);

}  // namespace lb::mysongs
