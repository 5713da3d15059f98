#pragma once
// Writes a song's beat map from its arrangement: tiles on the notes and accents that are
// heard, heavy tiles on downbeats, colour-changing tiles at section changes, long tiles on
// held notes and chords, climax markers around the choruses.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tools/synth/arrangement.h"

namespace lb::synth {

struct BeatEntry {
  double timeMs = 0;  // from the start of the audio
  std::string pressKey;
  int index = 0;
  int style = -1;  // -1: the key is left out of the file
};

std::vector<BeatEntry> MakeBeatMap(const Recipe& recipe, const Arrangement& a);
nlohmann::ordered_json BeatMapJson(const std::vector<BeatEntry>& entries);

}  // namespace lb::synth
