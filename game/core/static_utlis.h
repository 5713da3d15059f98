#pragma once
// `StaticUtlis` (the design's spelling, kept: callers and the glossary in game/NAMES.md use
// it): the game's small static helpers, defined here once for every folder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class StaticUtlis {
public:
  // True when the absolute value is below 0.001.
  static bool FloatIsZero(float num);
  // Writes the bytes to fileName in the background, creating its folder. The bytes go to a
  // temporary file that is renamed into place, so a cut-off write never leaves a partial
  // cache file behind. `done(ok)` runs on the main thread, if given.
  static void WriteByteToFile(const std::string& fileName, std::vector<uint8_t> bytes, std::function<void(bool)> done = {});
};
