// Whole levels played by the bots through the real objects in the simulated frame loop.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/gameplay/beat_map.h"
#include "game/scenes/level_sim.h"
#include "tests/gameplay/fixtures.h"

namespace {

LevelSimResult Play(const std::string& fixture, LevelBot bot, int order = 3, uint64_t seed = 1) {
  LevelSimOptions o;
  o.beatMapJson = Fixture(fixture);
  o.bot = bot;
  o.orderNumber = order;
  o.seed = seed;
  return RunLevelSimulation(o);
}

struct BotCase {
  const char* fixture;
  int landings;  // plain, heavy and long-tile heads the ball comes down on
};

class GameplayPerfectBot : public ::testing::TestWithParam<BotCase> {};

TEST_P(GameplayPerfectBot, LandsEveryTileOnTheBeatWithoutAMiss) {
  const BotCase c = GetParam();
  const LevelSimResult r = Play(c.fixture, LevelBot::Perfect);
  EXPECT_TRUE(r.if_success);
  EXPECT_EQ(r.misses, 0);
  EXPECT_EQ(r.life, 3);
  EXPECT_EQ(r.greatCount, 0);
  EXPECT_GE(r.perfectCount, c.landings);
  // A hop's end is seen at the first frame at or after it: within one frame of the beat.
  EXPECT_LE(r.max_landing_error_ms, 1000.f / 60.f + 0.5f);
  EXPECT_EQ(r.starcount, 3);
  EXPECT_EQ(r.point, r.max_total_point);  // every landing and tick perfect is the full score
  EXPECT_EQ(r.coin, 10);                   // one lane of the coin field
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GameplayPerfectBot,
                         ::testing::Values(BotCase{"plain.json", 20}, BotCase{"heavy.json", 24}, BotCase{"long.json", 9},
                                           BotCase{"climax.json", 20}, BotCase{"dense.json", 150}),
                         [](const auto& info) { return std::string(info.param.fixture).substr(0, std::string(info.param.fixture).find('.')); });

}  // namespace

namespace {

TEST(GameplayOtherBots, GreatLandsBesideTheCentreLineEveryTime) {
  for (const char* f : {"plain.json", "heavy.json", "long.json"}) {
    const LevelSimResult r = Play(f, LevelBot::Great);
    EXPECT_TRUE(r.if_success) << f;
    EXPECT_EQ(r.misses, 0) << f;
    EXPECT_EQ(r.perfectCount, 0) << f;
    EXPECT_GT(r.greatCount, 0) << f;
    EXPECT_EQ(r.combo, 1) << f;
    EXPECT_LT(r.point, r.max_total_point) << f;
  }
}

TEST(GameplayOtherBots, IdleLosesThreeLivesAndStops) {
  const LevelSimResult r = Play("plain.json", LevelBot::Idle);
  EXPECT_FALSE(r.if_success);
  EXPECT_EQ(r.misses, 3);
  EXPECT_EQ(r.life, 0);
  EXPECT_LT(r.tiles_built, 20);
}

TEST(GameplayOtherBots, RandomRepeatsForASeed) {
  const LevelSimResult a = Play("dense.json", LevelBot::Random, 3, 7);
  const LevelSimResult b = Play("dense.json", LevelBot::Random, 3, 7);
  EXPECT_EQ(ToJson(a).substr(0, ToJson(a).find("\"wall_ms\"")), ToJson(b).substr(0, ToJson(b).find("\"wall_ms\"")));
  EXPECT_GT(a.misses, 0);
}

}  // namespace

namespace {

TEST(GameplayFrameRate, ADenseMapIsWonAtFifteenAndTwentyFrames) {
  // A miss was once decided before the tile contact of the same landing came, below 24 fps.
  for (int fps : {15, 20}) {
    LevelSimOptions o;
    o.beatMapJson = Fixture("dense.json");
    o.fps = fps;
    const LevelSimResult r = RunLevelSimulation(o);
    EXPECT_TRUE(r.if_success) << fps;
    EXPECT_EQ(r.misses, 0) << fps;
    EXPECT_LE(r.max_landing_error_ms, 1000.f / static_cast<float>(fps) + 0.5f) << fps;
  }
}

TEST(GameplayOneGradePerLanding, EntriesAtOneTimeAreOneLandingAndScoreTogether) {
  // Two lights at one time, a light and a heavy at one time (the heavy spans two lanes and
  // the ball on its centre line also touches the light beside it).
  LevelSimOptions o;
  o.beatMapJson = R"([{"time":0,"pressKey":"light"},{"time":500,"pressKey":"light"},{"time":1000,"pressKey":"light"},
    {"time":1000,"pressKey":"heavy"},{"time":1500,"pressKey":"light"},{"time":2000,"pressKey":"light"},
    {"time":2000,"pressKey":"light"},{"time":2500,"pressKey":"light"},{"time":3000,"pressKey":"light"}])";
  const LevelSimResult r = RunLevelSimulation(o);
  EXPECT_TRUE(r.if_success);
  EXPECT_EQ(r.greatCount, 0);
  EXPECT_EQ(r.perfectCount, 7);  // nine entries, seven landings
  EXPECT_EQ(r.point, r.max_total_point);
}

}  // namespace
