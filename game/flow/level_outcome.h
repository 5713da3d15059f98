#pragma once
// What a finished level leaves for the results screen. The level's objects are gone once
// the results scene opens, so the level writes this as it ends.
#include <cstdint>
#include <string>

struct LevelOutcome {
  std::string musicId;
  bool if_success = false;
  std::string nextsong;
  float level_time = 0;
  int32_t starcount = 0;
  int32_t point = 0;
  int32_t perfectCount = 0;
  int32_t greatCount = 0;
  int32_t coin = 0;
  // Landings missed, and whether the revive offer was taken.
  int32_t misses = 0;
  bool revived = false;

  static LevelOutcome last;
};
