#pragma once
// Random valid beat maps for property tests: every kind, entries at the same time, long
// tiles too short to hold and long ones, dense and sparse passages, climax stretches.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace beat_map_test {

inline std::string RandomBeatMap(uint64_t seed, double seconds = 30) {
  std::mt19937_64 rng(seed);
  auto uniform = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  std::vector<std::pair<double, const char*>> entries;
  const double beat = uniform(280, 650);
  double t = uniform(0, 1500);
  bool climax = false;
  while (t < seconds * 1000) {
    // A passage of one density: quarter or half beats, beats, or two to four beats apart.
    const double kind = uniform(0, 1);
    const double gap = kind < 0.15 ? std::max(beat / 4, 110.0)
                       : kind < 0.4 ? beat / 2
                       : kind < 0.75 ? beat
                                     : beat * static_cast<int>(uniform(2, 5));
    const int count = static_cast<int>(uniform(4, 20));
    if (uniform(0, 1) < 0.25) {
      entries.emplace_back(t, climax ? "endHigh" : "startHigh");
      climax = !climax;
    }
    for (int i = 0; i < count && t < seconds * 1000; ++i) {
      const double r = uniform(0, 1);
      if (r < 0.1) {
        // A long tile: some too short to hold (built as plain tiles), some of many beats.
        const bool first = uniform(0, 1) < 0.5;
        const double hold = beat * (uniform(0, 1) < 0.3 ? uniform(0.6, 1.2) : static_cast<int>(uniform(2, 8)));
        entries.emplace_back(t, first ? "tag01" : "tag03");
        entries.emplace_back(t + hold, first ? "tag02" : "tag04");
        t += hold + std::max(gap, beat / 2);
        continue;
      }
      if (r < 0.18) entries.emplace_back(t, uniform(0, 1) < 0.5 ? "heavy" : "SPheavy");
      else entries.emplace_back(t, "light");
      // Now and then a second entry at the same time (the parser drops a light after a heavy).
      if (r > 0.92) entries.emplace_back(t, uniform(0, 1) < 0.7 ? "light" : "heavy");
      t += gap;
    }
  }
  if (climax) entries.emplace_back(t, "endHigh");
  std::string out = "[";
  for (size_t i = 0; i < entries.size(); ++i)
    out += fmt::format("{}{{\"time\":{:.1f},\"pressKey\":\"{}\",\"index\":{}}}", i ? "," : "", entries[i].first,
                       entries[i].second, i);
  return out + "]";
}

}  // namespace beat_map_test
