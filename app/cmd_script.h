#pragma once
// `lanebeat --headless --script FILE`: the whole game driven by a script of taps, drags,
// typing, keys and checks (the commands are listed in the README).
#include <string>

#include "game/flow/game_options.h"

// Runs the game with `options` and carries out the script; 0 when it ran to its end,
// 3 with one stderr line "script FILE line N: why" when it failed, 2 for a file it cannot read.
int RunScript(GameOptions options, const std::string& file);
