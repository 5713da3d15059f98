/*
 * Keeps one process-wide generator state that every draw advances, so results depend on the seed
 * and on the order of calls across all callers.
 */
#include "engine/core/random.h"

namespace lb {
namespace {
// splitmix64-seeded xoshiro256**: the same numbers on every standard library.
uint64_t gS[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::InitState(uint64_t seed) {
  // Each state word gets its own mixed step of the seed, so even seed 0 fills the state with
  // varied bits.
  for (auto& s : gS) {
    seed += 0x9E3779B97F4A7C15ull;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    s = z ^ (z >> 31);
  }
}

uint64_t Random::NextU64() {
  uint64_t r = Rotl(gS[1] * 5, 7) * 9, t = gS[1] << 17;
  gS[2] ^= gS[0]; gS[3] ^= gS[1]; gS[1] ^= gS[2]; gS[0] ^= gS[3]; gS[2] ^= t; gS[3] = Rotl(gS[3], 45);
  return r;
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened first because the span may exceed int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  return static_cast<int>(lo + static_cast<int64_t>(NextU64() % span));
}

// Keeps 24 bits, which a float holds exactly; dividing by 2^24 - 1 makes 1 reachable.
float Random::value() { return static_cast<float>((NextU64() >> 40) / static_cast<double>((1ull << 24) - 1)); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace lb
