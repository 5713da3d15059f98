#pragma once
// One beat-map entry. Entries are made by the parser and never changed afterwards; the
// level's lists share them, so they are held by shared pointer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

struct Rhythm {
  float time = 0;        // level clock, ms: file time + the 2000 ms lead-in
  std::string pressKey;  // entry kind; empty means none
  int32_t index = 0;
  int32_t style = 0;
  lb::Vector3 pos{};

  Rhythm() = default;
  Rhythm(float t, std::string key, int32_t idx, int32_t se, lb::Vector3 ps)
      : time(t), pressKey(std::move(key)), index(idx), style(se), pos(ps) {}
};

using RhythmPtr = std::shared_ptr<const Rhythm>;
using RhythmList = std::vector<RhythmPtr>;

// Orders entries by time only; equal times compare equal.
struct RhythmComparer {
  static int Compare(const Rhythm& x, const Rhythm& y) {
    if (x.time < y.time) return -1;
    if (y.time < x.time) return 1;
    return 0;
  }
  static int Compare(const RhythmPtr& x, const RhythmPtr& y) { return Compare(*x, *y); }
};

// The nine kinds a beat map uses.
namespace PressKey {
inline constexpr const char* Light = "light";
inline constexpr const char* Heavy = "heavy";
inline constexpr const char* SPheavy = "SPheavy";
inline constexpr const char* Tag01 = "tag01";
inline constexpr const char* Tag02 = "tag02";
inline constexpr const char* Tag03 = "tag03";
inline constexpr const char* Tag04 = "tag04";
inline constexpr const char* StartHigh = "startHigh";
inline constexpr const char* EndHigh = "endHigh";
}  // namespace PressKey
