#pragma once
// The arrangement of a song: every drum hit and note on a sixteenth-note grid. The renderer
// turns it into sound and the beat-map writer into tiles, so the two never disagree.
#include <cstdint>
#include <vector>

#include "tools/synth/recipe.h"

namespace lb::synth {

enum class Drum { Kick, Snare, Clap, HatClosed, HatOpen, Crash };

struct DrumHit {
  int step = 0;
  Drum drum = Drum::Kick;
  float vel = 1;
};

struct Note {
  int step = 0;
  int length = 1;  // in steps
  int midi = 60;
  float vel = 1;
  bool held = false;  // a phrase-ending held note: the beat map makes a long tile of it
};

struct SectionSpan {
  SectionKind kind;
  int startStep;
  int endStep;  // exclusive
};

struct Arrangement {
  double stepSeconds = 0.125;
  double swing = 0;
  int totalSteps = 0;
  std::vector<SectionSpan> sections;
  std::vector<DrumHit> drums;
  std::vector<Note> bass, pad, arp, lead;
  std::vector<SectionSpan> risers;  // noise sweeps of the build-ups

  // Seconds from the start of the audio to a step, with swing on the off sixteenths.
  double StepTime(int step) const {
    double t = step * stepSeconds;
    if (step % 2 == 1) t += swing * stepSeconds;
    return t;
  }
  double Seconds() const { return totalSteps * stepSeconds; }
};

// Deterministic for a recipe: the same recipe always gives the same arrangement.
Arrangement Arrange(const Recipe& recipe);

// A small, portable generator (the standard distributions differ between libraries).
class Rng {
public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  double Signed() { return Uniform() * 2.0 - 1.0; }

private:
  uint64_t s_;
};

}  // namespace lb::synth
