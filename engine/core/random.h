#pragma once
// The one seedable generator every game draw goes through, so simulated runs repeat for a seed.
#include <cstdint>

namespace lb {

class Random {
public:
  static void InitState(uint64_t seed);
  // [minInclusive, maxExclusive); returns min when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // [min, max] inclusive.
  static float Range(float minInclusive, float maxInclusive);
  // [0, 1].
  static float value();
  static uint64_t NextU64();
};

}  // namespace lb
