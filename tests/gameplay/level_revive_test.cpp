// The stop, the revive offer and its countdown, played through the simulation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/scenes/level_sim.h"
#include "tests/gameplay/fixtures.h"

namespace {

struct ReviveCase {
  const char* name;
  LevelBot bot;
  bool accept;
  int misses;
  bool revived;
  bool success;
};

TEST(GameplayReviveOffer, TheOfferGivesOneLifeAndTheNextStopEndsTheLevel) {
  const ReviveCase cases[] = {
      {"idle refuses: the countdown ends the level", LevelBot::Idle, false, 3, false, false},
      {"idle takes it: one more life, then the end", LevelBot::Idle, true, 4, true, false},
      {"a perfect run is never offered one", LevelBot::Perfect, true, 0, false, true},
  };
  for (const ReviveCase& c : cases) {
    SCOPED_TRACE(c.name);
    LevelSimOptions o;
    o.beatMapJson = Fixture("plain.json");
    o.bot = c.bot;
    o.reviveOffer = true;
    o.acceptRevive = c.accept;
    const LevelSimResult r = RunLevelSimulation(o);
    EXPECT_EQ(r.misses, c.misses);
    EXPECT_EQ(r.revived, c.revived);
    EXPECT_EQ(r.if_success, c.success);
    if (!c.success) {
      EXPECT_EQ(r.life, 0);
    }
  }
}

TEST(GameplayReviveOffer, ARefusedOfferWaitsForItsCountdown) {
  LevelSimOptions o;
  o.beatMapJson = Fixture("plain.json");
  o.bot = LevelBot::Idle;
  const LevelSimResult ended = RunLevelSimulation(o);  // no offer: the stop ends the level
  o.reviveOffer = true;
  const LevelSimResult counted = RunLevelSimulation(o);
  EXPECT_EQ(counted.misses, ended.misses);
  // The countdown's five seconds, give or take a frame.
  EXPECT_NEAR(static_cast<double>(counted.frames - ended.frames), 5.0 * o.fps, 2.0);
}

}  // namespace
