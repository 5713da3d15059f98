#pragma once
// Renders an arrangement into stereo float PCM.
#include <vector>

#include "tools/synth/arrangement.h"

namespace lb::synth {

struct Stereo {
  int rate = 44100;
  std::vector<float> left, right;
  size_t Frames() const { return left.size(); }
};

// `tailSeconds` of silence-ish room is added after the last step for the reverb to ring out.
Stereo Render(const Recipe& recipe, const Arrangement& a, int rate = 44100, double tailSeconds = 2.0);

// Loudness and peak shaping of the mix bus: the same for songs and effects.
void Master(Stereo& s, float targetRms);

}  // namespace lb::synth
