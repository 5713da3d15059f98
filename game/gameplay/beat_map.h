#pragma once
// Beat-map text to entries, and the rules the level derives from the entries. No engine
// objects here, so content tools can link it (library game_gameplay_rules).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/gameplay/rhythm.h"

// A beat map that cannot be played. entry is the element's index in the file's array,
// or -1 when the fault is not in one element (not JSON, root not an array, nothing left).
class BeatMapError : public std::runtime_error {
public:
  BeatMapError(int entry, std::string reason);
  int entry() const { return entry_; }
  const std::string& reason() const { return reason_; }

private:
  int entry_;
  std::string reason_;
};

namespace BeatMap {

inline constexpr float LeadInMs = 2000.f;

// Parses beat-map JSON text; throws BeatMapError. A "light" at exactly the time of the
// "heavy" kept just before it is dropped (authoring tools emit both for one beat).
RhythmList Parse(std::string_view json);
// The streaming reader alone: the reference Parse's fast path must agree with.
RhythmList ParseReference(std::string_view json);

// Keeps the entries a trial song of catalogue order orderNumber plays (orders below 3
// are cut to orderNumber x 15 s + 30 s of level clock).
RhythmList TrialCut(const RhythmList& rhythms, int orderNumber);

// Every entry the ball lands on or passes a marker of: all but the long-tile ends.
RhythmList JumpRhythms(const RhythmList& rhythms);

// The leading entries up to 31 s, without a dangling long-tile start; throws when empty.
RhythmList HandleRhythms(const RhythmList& rhythms);

// Tightest gap between two consecutive landings, ms (100000 when there is none above 1 ms).
float MinTimeCount(const RhythmList& rhythms);

// Highest score the beat map can give at the given track speed and tightest gap (s).
int32_t MaxTotalPoint(const RhythmList& rhythms, float min_speed, float mintime, float sliderHeight = 6.f);

// The level's timing derived from a beat map, as the level's load step sets it.
struct Timing {
  float mintime = 0;    // s
  float min_speed = 0;  // units/s
  float newPlayerBacktime = 0;
  float time = 0;       // s, last entry
  int32_t max_total_point = 0;
};
Timing TimingOf(const RhythmList& rhythms, float sliderWidth = 6.f, float sliderHeight = 6.f);

// Convenience for content tools: parse, trial cut for the order number, then the timing.
Timing TimingOfText(std::string_view json, int orderNumber);

bool IsLongStart(const std::string& key);
bool IsLongEnd(const std::string& key);
bool IsMarker(const std::string& key);  // startHigh, endHigh
bool IsKnownKind(const std::string& key);
// Kinds the ball lands on: plain, heavy and long-tile starts (unknown kinds are passed over).
bool IsLandingKind(const std::string& key);

}  // namespace BeatMap
