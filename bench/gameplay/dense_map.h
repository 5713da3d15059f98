#pragma once
// Beat maps for the benchmarks: dense, with every kind of entry, in the file format.
#include <string>

#include <fmt/format.h>

namespace bench_maps {

// entries at gapMs apart; every 16th a heavy, every 40th a colour change, every 50th a
// long tile held 3 gaps, climax stretches of 64 entries every 256.
inline std::string DenseMap(int entries, float gapMs = 150.f) {
  std::string out = "[";
  out.reserve(static_cast<size_t>(entries) * 64);
  float t = 0;
  for (int i = 0; i < entries; ++i) {
    const char* key = "light";
    if (i % 256 == 0) key = "startHigh";
    else if (i % 256 == 64) key = "endHigh";
    else if (i % 50 == 10) key = "tag01";
    else if (i % 50 == 11) { key = "tag02"; t += 2 * gapMs; }
    else if (i % 50 == 30) key = "tag03";
    else if (i % 50 == 31) { key = "tag04"; t += 2 * gapMs; }
    else if (i % 40 == 5) key = "SPheavy";
    else if (i % 16 == 3) key = "heavy";
    if (i) out += ",\n";
    out += fmt::format(R"({{"time":"{0:.1f}","pressKey":"{1}","index":{2},"style":"{3}"}})", t, key, i, i % 4);
    if (std::string_view(key) != "startHigh" && std::string_view(key) != "endHigh") t += gapMs;
  }
  out += "]";
  return out;
}

// About three minutes of dense play.
inline std::string ThreeMinuteMap() { return DenseMap(1150, 150.f); }

}  // namespace bench_maps
