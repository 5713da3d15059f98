#pragma once
// The whole game from its first scene. Returns the process exit code.
#include <string>

#include "game/flow/game_options.h"

int RunGame(const GameOptions& options);

// One finished level as the autoplay run reports it (a JSON object on one line).
std::string FinishedLevelJson();
