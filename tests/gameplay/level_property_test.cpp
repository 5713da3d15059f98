// Whole levels of random beat maps over many seeds: the perfect bot at every frame rate,
// the random bot through a revive, and an uneven machine.
#include <gtest/gtest.h>

#include "game/scenes/level_sim.h"
#include "tests/gameplay/random_beat_map.h"

namespace {

// One seed drives both the beat map and the simulation, so a failing run can be replayed from the
// seed in its trace.
LevelSimOptions Random(uint64_t seed, LevelBot bot) {
  LevelSimOptions o;
  o.beatMapJson = beat_map_test::RandomBeatMap(seed);
  o.bot = bot;
  o.seed = seed;
  return o;
}

class GameplayPerfectAnyFps : public ::testing::TestWithParam<int> {};

TEST_P(GameplayPerfectAnyFps, WinsWithoutAMissOrAGreatAndLandsWithinAFrame) {
  const int fps = GetParam();
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    // The stride exceeds every tested rate, so no two rate and seed pairs share a level: at 60 fps
    // seeds 1 and 2 become 7979 and 15898.
    LevelSimOptions o = Random(seed * 7919 + static_cast<uint64_t>(fps), LevelBot::Perfect);
    o.fps = fps;
    const LevelSimResult r = RunLevelSimulation(o);
    SCOPED_TRACE(testing::Message() << "seed " << o.seed << " at " << fps << " fps: " << ToJson(r));
    ASSERT_TRUE(r.if_success);
    ASSERT_EQ(r.misses, 0);
    ASSERT_EQ(r.greatCount, 0);
    // The allowance is one frame plus half a millisecond: about 67.2 ms at 15 fps, 7.4 ms at 144.
    ASSERT_LE(r.max_landing_error_ms, 1000.f / static_cast<float>(fps) + 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, GameplayPerfectAnyFps, ::testing::Values(15, 20, 30, 60, 120, 144));

TEST(GameplayRandomWithRevive, KeepsEveryLandingOnTheBeatAndAlwaysEnds) {
  int revived = 0;
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    LevelSimOptions o = Random(seed, LevelBot::Random);
    // Both flags are needed: an offer that isn't accepted just counts down and ends the level.
    o.reviveOffer = o.acceptRevive = true;
    const LevelSimResult r = RunLevelSimulation(o);
    SCOPED_TRACE(testing::Message() << "seed " << seed << ": " << ToJson(r));
    // Winning isn't required, since random play may lose even after the revive.
    ASSERT_TRUE(r.level_over);
    ASSERT_LE(r.max_landing_error_ms, 1000.f / 60.f + 0.5f);
    ASSERT_LE(r.point, r.max_total_point);
    revived += r.revived;
  }
  // Without this floor the loop could pass while hardly ever exercising a revive.
  EXPECT_GT(revived, 50);  // the bot misses enough to need the revive most of the time
}

TEST(GameplayJitter, ThePerfectBotWinsAndTheClockStaysWithTheSong) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    LevelSimOptions o = Random(seed, LevelBot::Perfect);
    o.jitter = true;
    const LevelSimResult r = RunLevelSimulation(o);
    SCOPED_TRACE(testing::Message() << "seed " << seed << ": " << ToJson(r));
    ASSERT_TRUE(r.if_success);
    ASSERT_EQ(r.misses, 0);
    // This limit is fixed rather than scaled to the frame, so uneven frames may not accumulate
    // drift.
    ASSERT_LT(r.max_drift_ms, 2.f);
  }
}

}  // namespace
