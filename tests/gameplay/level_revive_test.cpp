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

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/sliders.h"

namespace {

std::string Lights(int n, int gapMs) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::string("{\"time\":") + std::to_string(i * gapMs) + ",\"pressKey\":\"light\"}";
  return out + "]";
}

// Over the next tile, or beside it.
void Steer(Sliders& s, Ball& ball, bool onTile) {
  if (ball.jumpIdx < 0 || ball.jumpIdx >= static_cast<int>(s.CubePos.size())) return;
  lb::Vector3 p = ball.parentts->localPosition();
  const float cx = s.CubePos[static_cast<size_t>(ball.jumpIdx)].x;
  p.x = onTile ? cx : (cx > 0 ? cx - 6 : cx + 6);
  ball.parentts->SetLocalPosition(p);
}

TEST(GameplayReviveAlignment, BackToTheLastLandedTileOnItsBeatAndNothingScoresWhileStopped) {
  struct Case {
    const char* name;
    float nudge;  // how far the resuming drag moves the ball off the tile it was put back on
  };
  for (const Case c : {Case{"resumed where it was put back", 0}, Case{"the resuming drag moves it off", 4}}) {
    SCOPED_TRACE(c.name);
    LevelSimOptions o;
    o.beatMapJson = Lights(16, 500);
    LevelHarness level(o);
    Sliders* s = level.sliders();
    Ball* ball = level.ball();
    level.StartWithDrag();
    // Two landings, then three misses: each miss hop moves the target on past the last tile
    // landed on, and the third stops the run.
    level.RunUntil([&] { Steer(*s, *ball, true); return PointCount::pointCount->point == 20; }, 600);
    level.RunUntil([&] { Steer(*s, *ball, false); return s->if_miss; }, 600);
    ASSERT_TRUE(s->if_miss);
    const int stopped = PointCount::pointCount->point;
    bool offered = false;
    s->SetRunStoppedHook([&offered] { offered = true; });
    // The 1.5 s before the offer: the ball may come down on a tile, but scores nothing.
    level.RunUntil([&] { Steer(*s, *ball, true); return offered; }, 200);
    EXPECT_EQ(PointCount::pointCount->point, stopped);

    s->Continue();
    ball->Revive();
    EXPECT_FLOAT_EQ(s->top->localPosition().y, -s->CubePos[1].y);
    EXPECT_FLOAT_EQ(s->backtime, 0.5f);  // the second landing's beat, as the song plays it
    lb::Vector3 p = ball->parentts->localPosition();
    p.x += c.nudge;
    ball->parentts->SetLocalPosition(p);
    lb::Input::InjectPointerMove({541, 500});
    const int hops = ball->hops_landed;
    level.RunUntil([&] { Steer(*s, *ball, true); return s->level_over; }, 1200);
    EXPECT_TRUE(s->if_success);
    EXPECT_EQ(ball->hops_landed - hops, 14);  // every tile after the one put back on
    EXPECT_LE(ball->max_landing_error_ms, 1000.f / 60.f + 0.5f);
    EXPECT_LE(PointCount::pointCount->point, s->starLine->max_total_point);
  }
}

TEST(GameplayReviveAlignment, TheLastGradeGivesWayWhileTheRunStandsStill) {
  LevelSimOptions o;
  o.beatMapJson = Lights(16, 500);
  o.reviveOffer = true;
  LevelHarness level(o);
  Sliders* s = level.sliders();
  Ball* ball = level.ball();
  PointCount* pc = PointCount::pointCount;
  level.StartWithDrag();
  level.RunUntil([&] { Steer(*s, *ball, true); return pc->point == 20; }, 600);
  ASSERT_TRUE(pc->evaluation->activeSelf());
  ASSERT_EQ(pc->ComboText->text(), "X2");
  // Misses until the run stops, then the offer: neither shows the stale grade.
  level.RunUntil([&] { Steer(*s, *ball, false); return s->if_miss; }, 600);
  level.RunFrames(1);
  EXPECT_FALSE(pc->evaluation->activeSelf());
  EXPECT_EQ(pc->ComboText->text(), "");
  level.RunUntil([&] { return s->misspanel->activeSelf(); }, 200);
  ASSERT_TRUE(s->misspanel->activeSelf());
  EXPECT_FALSE(pc->evaluation->activeSelf());
  // Revived and landing again, the grades show as before.
  s->misspanel->SetActive(false);
  s->Continue();
  ball->Revive();
  lb::Input::InjectPointerMove({541, 500});
  level.RunUntil([&] { Steer(*s, *ball, true); return pc->evaluation->activeSelf(); }, 600);
  EXPECT_TRUE(pc->evaluation->activeSelf());
  EXPECT_FALSE(pc->ComboText->text().empty());
}

TEST(GameplayNewPlayer, FiveMissesInARowStillReachTheSongsEnd) {
  LevelSimOptions o;
  o.beatMapJson = Lights(16, 500);
  o.reviveOffer = true;  // there is one, and a new player never sees it
  LevelHarness level(o);
  LevelSettings::IsNewPlayer = [] { return true; };
  Sliders* s = level.sliders();
  Ball* ball = level.ball();
  level.StartWithDrag();
  level.RunUntil([&] { Steer(*s, *ball, true); return PointCount::pointCount->point == 20; }, 600);
  for (int miss = 1; miss <= 5; ++miss) {
    SCOPED_TRACE(miss);
    ASSERT_TRUE(level.RunUntil([&] { Steer(*s, *ball, false); return s->if_miss; }, 600));
    const double stopped = lb::Time::timeAsDouble();
    // Put back after a second and a half, without the offer, and waiting for a drag.
    ASSERT_TRUE(level.RunUntil([&] { return s->if_continue; }, 300));
    EXPECT_NEAR(lb::Time::timeAsDouble() - stopped, 1.5, 0.05);
    EXPECT_FALSE(s->misspanel->activeSelf());
    level.RunFrames(30);
    EXPECT_TRUE(s->if_continue) << "resumed without a drag";
    lb::Input::InjectPointerMove({541.f + static_cast<float>(miss), 500});
    level.RunFrames(1);
    EXPECT_FALSE(s->if_continue);
  }
  EXPECT_FALSE(ball->revive);
  ASSERT_TRUE(level.RunUntil([&] { Steer(*s, *ball, true); return s->level_over; }, 3000));
  EXPECT_TRUE(s->if_success);
  EXPECT_EQ(ball->misses, 5);
}

}  // namespace
