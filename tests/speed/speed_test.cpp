// The speed report's own tightest-gap rule and its lines.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/gameplay/beat_map.h"
#include "game/speed/calculate_speed.h"

namespace {

// Couples one song, written as JSON, with the tightest gap in milliseconds that each of the two
// rules must find in it.
struct GapCase {
  const char* name;
  const char* json;
  float reportMs;  // CalculateSpeed's rule
  float levelMs;   // the level's rule, for contrast
};

class SpeedReportGap : public ::testing::TestWithParam<GapCase> {};

// Both rules get the same parsed list, so a difference between them can come only from the rule.
// In shortTag03 the hold runs from 600 to 700: the report counts 700 as a landing and finds 100,
// while the level's rule finds 600, from the note at 0 to the start of the hold.
TEST_P(SpeedReportGap, CountsTheEndOfATag03HoldAsALanding) {
  const GapCase& c = GetParam();
  const RhythmList r = BeatMap::Parse(c.json);
  EXPECT_FLOAT_EQ(CalculateSpeed::minTimeCount(r), c.reportMs);
  EXPECT_FLOAT_EQ(BeatMap::MinTimeCount(r), c.levelMs);
}

// In tag01EndsAtTag02 the answer is 2300 - 2000 = 300, so the end of that hold counts under both
// rules. In markersPassedOver, counting endHigh at 900 would give 1000 - 900 = 100 instead of 450.
// Notes at one time make no gap, so sameTimeOnly gives 100000, the result when there is none to
// measure.
INSTANTIATE_TEST_SUITE_P(
    Maps, SpeedReportGap,
    ::testing::Values(
        GapCase{"plain", R"([{"time":0,"pressKey":"light"},{"time":500,"pressKey":"light"},{"time":1500,"pressKey":"light"}])",
                500, 500},
        GapCase{"tag01EndsAtTag02",
                R"([{"time":0,"pressKey":"light"},{"time":400,"pressKey":"tag01"},{"time":2000,"pressKey":"tag02"},{"time":2300,"pressKey":"light"}])",
                300, 300},
        // A short tag03 hold: its end is 100 ms after its start, shorter than every gap.
        GapCase{"shortTag03",
                R"([{"time":0,"pressKey":"light"},{"time":600,"pressKey":"tag03"},{"time":700,"pressKey":"tag04"},{"time":1300,"pressKey":"light"}])",
                100, 600},
        GapCase{"markersPassedOver",
                R"([{"time":0,"pressKey":"light"},{"time":450,"pressKey":"startHigh"},{"time":450,"pressKey":"light"},{"time":900,"pressKey":"endHigh"},{"time":1000,"pressKey":"light"}])",
                450, 450},
        GapCase{"sameTimeOnly", R"([{"time":0,"pressKey":"light"},{"time":0,"pressKey":"heavy"}])", 100000, 100000}),
    [](const auto& info) { return std::string(info.param.name); });

// The unreadable song stands between two good ones, so numbers left over from EN001 would show up
// as an extra line.
TEST(SpeedReport, OneLinePerSongAndNoStaleNumbersAfterAFailure) {
  lb::Engine engine(lb::EngineConfig{.simulated = true});
  auto* c = CalculateSpeed::Instance();
  c->CalculateTexts({{"EN001", R"([{"time":0,"pressKey":"light"},{"time":500,"pressKey":"light"}])"},
                     {"EN002", "not json"},
                     {"EN003", R"([{"time":0,"pressKey":"light"},{"time":250,"pressKey":"light"}])"}});
  // min_speed is the tile length over the gap: 6 / 0.5 s and 6 / 0.25 s.
  EXPECT_EQ(c->str, "EN001    12  500\nEN003    24  250\n");
  // A song that fails is listed by its id here and gets no line in str.
  EXPECT_EQ(c->failed, std::vector<std::string>{"EN002"});
}

}  // namespace
