#pragma once
// Turns an analysis into a beat map the level can play: tiles on beats and strong onsets
// quantised to the beat grid, heavy tiles on downbeats and the strongest onsets, long tiles
// where a sound is held without new onsets, the colour change and climax at the loudest
// stretch, and never two landings closer than the level's floor.
#include <string>
#include <vector>

#include "tools/mysongs/song_analysis.h"
#include "tools/synth/beatmap.h"
#include "tools/synth/recipe.h"

namespace lb::mysongs {

// The catalogue's difficulty labels, as the song synthesizer writes them.
using lb::synth::Level;
using lb::synth::LevelName;
bool ParseLevel(const std::string& text, Level& out);

struct LevelRule {
  int subdivisions;   // grid points per beat onsets may be quantised to
  double floorMs;     // tightest gap between two landings
  double onsetRank;   // off-beat grid points need an onset at least this strong
};
LevelRule RuleOf(Level level);

std::vector<lb::synth::BeatEntry> MakeImportedBeatMap(const Analysis& a, Level level);

}  // namespace lb::mysongs
