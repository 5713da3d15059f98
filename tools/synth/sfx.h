#pragma once
// The game's sixteen short sound effects, synthesized.
#include <string>
#include <vector>

namespace lb::synth {

struct Effect {
  std::string name;  // the effect's name, which is also its file name without ".ogg"
  std::vector<float> pcm;  // mono
};

// In the order of the game's effect enumeration.
std::vector<Effect> MakeEffects(int rate = 44100);

}  // namespace lb::synth
