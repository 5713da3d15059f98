#pragma once
// Small file helpers of the music catalogue.
#include <functional>
#include <string>
#include <vector>

class StaticUtlis {
public:
  // Writes the bytes to fileName in the background, creating its folder. The bytes go to a
  // temporary file that is renamed into place, so a cut-off write never leaves a partial
  // cache file behind. `done(ok)` runs on the main thread, if given.
  static void WriteByteToFile(const std::string& fileName, std::vector<uint8_t> bytes, std::function<void(bool)> done = {});
};
