/*
 * Maps progress t to an eased value, one formula per curve, after pinning t at or beyond either
 * end to exactly 0 or 1.
 */
#include "engine/tween/ease.h"

#include <cmath>
#include <numbers>

namespace lb {

namespace {
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.f;
}  // namespace

float Evaluate(Ease ease, float t) {
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1.f);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.f - t);
    // The halves meet at 0.5; t = 0.75 gives 1 - 2 * 0.0625 = 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: { float u = 1.f - t; return 1.f - u * u * u; }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.f * t * t * t;
      float u = 1.f - t;
      return 1.f - 4.f * u * u * u;
    }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: { float u = 1.f - t; return 1.f - u * u * u * u; }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.f * t * t * t * t;
      float u = 1.f - t;
      return 1.f - 8.f * u * u * u * u;
    }
    // Dips below 0 before rising: t = 0.5 gives about -0.088. Callers must accept values outside 0
    // to 1.
    case Ease::InBack: return t * t * ((kBack + 1.f) * t - kBack);
    case Ease::OutBack: { float u = t - 1.f; return u * u * ((kBack + 1.f) * u + kBack) + 1.f; }
    case Ease::InOutBack: {
      // s runs from 0 to 2, and the second half shifts it to -1 to 0. At t = 0.75, s becomes -0.5
      // and the result is about 1.1.
      float s = t * 2.f;
      if (s < 1.f) return 0.5f * (s * s * ((kBackInOut + 1.f) * s - kBackInOut));
      s -= 2.f;
      return 0.5f * (s * s * ((kBackInOut + 1.f) * s + kBackInOut) + 2.f);
    }
  }
  // A value without a case falls back to linear.
  return t;
}

}  // namespace lb
