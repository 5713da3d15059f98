// The level's objects through the real frame loop in the simulated clock: track builder,
// hops and grades, long tiles, scoring, steering, colour changes, the end of a level.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/audio/audio_player.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "game/core/object_pool.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/change_color.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/sliders.h"
#include "game/gameplay/tiles.h"
#include "game/scenes/level_sim.h"

namespace {

// Runs the level's real objects frame by frame and checks their state between frames. MapOf writes
// beat-map JSON, Options wraps it, and a LevelHarness builds the scene from it. Track tests create
// tiles directly through BuildAll or CreatingSliders. Play tests call StartWithDrag first and then
// RunUntil, whose callback often steers the ball as well as testing for the end. Score and pool
// are reached through global instances, so the tests keep one harness alive at a time. Times in
// MapOf are file times, and the level adds a 2000 ms lead.
std::string MapOf(std::initializer_list<std::pair<float, const char*>> entries) {
  std::string out = "[";
  for (auto [t, k] : entries) {
    if (out.size() > 1) out += ",";
    out += "{\"time\":" + std::to_string(t) + ",\"pressKey\":\"" + k + "\"}";
  }
  return out + "]";
}

// The seed fixes the random lane choices, so a failure repeats; settings not named here keep their
// defaults.
LevelSimOptions Options(const std::string& json, uint64_t seed = 1) {
  LevelSimOptions o;
  o.beatMapJson = json;
  o.seed = seed;
  return o;
}

// Builds every entry of the beat map (one a frame) without playing it.
void BuildAll(LevelHarness& level) {
  // The loop ends because each CreatingSliders call moves createIdx on, also for entries that
  // place no tile.
  Sliders* s = level.sliders();
  while (s->createIdx < static_cast<int>(s->rhythms.size())) s->CreatingSliders(s->rhythms);
}

TEST(GameplayTrackBuilder, EvenlySpacedPlainTilesStayOnALaneForThreeMoreThenMove) {
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}, {1000, "light"}, {1500, "light"}, {2000, "light"},
                                    {2500, "light"}})));
  BuildAll(level);
  const auto& pos = level.sliders()->CubePos;
  // Fatal on a wrong count, because the lines below index up to the fifth position.
  ASSERT_EQ(pos.size(), 6u);
  // The second, third and fourth repeat the first one's lane; the fifth moves.
  EXPECT_EQ(pos[1].x, pos[0].x);
  EXPECT_EQ(pos[2].x, pos[0].x);
  EXPECT_EQ(pos[3].x, pos[0].x);
  EXPECT_NE(pos[4].x, pos[3].x);
  EXPECT_EQ(level.sliders()->LightCount, 1);  // the count started again at the fifth
  // 2.5 s is the file time of 500 ms plus the 2 s lead; a tile's y is its time multiplied by the
  // track speed.
  EXPECT_FLOAT_EQ(pos[1].y, level.sliders()->min_speed * 2.5f);
}

TEST(GameplayTrackBuilder, AGapWithinOneSecondOfTheLastStillRepeatsTheLane) {
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}, {2000, "light"}})));
  BuildAll(level);
  const auto& pos = level.sliders()->CubePos;
  EXPECT_EQ(pos[2].x, pos[1].x);  // 1.5 s after a 0.5 s gap: exactly 1 s apart, allowed
  // The second and third tiles each repeated the lane of the one before.
  EXPECT_EQ(level.sliders()->LightCount, 2);
}

TEST(GameplayTrackBuilder, AHeavyTileSendsTheNextLaneInward) {
  // Lanes are drawn at random, so several seeds are tried.
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}, {1000, "heavy"}, {1500, "light"}}), seed));
    Sliders* s = level.sliders();
    // Stops after the heavy tile: building the fourth entry could move raceLineIndex before it is
    // checked.
    for (int i = 0; i < 3; ++i) s->CreatingSliders(s->rhythms);
    // 1 and 2 are the inner lanes of 0 to 3.
    EXPECT_TRUE(s->raceLineIndex == 1 || s->raceLineIndex == 2) << seed;
    EXPECT_FLOAT_EQ(s->CubePos[2].x, 0.f);  // the heavy tile keeps its template's place
  }
}

TEST(GameplayTrackBuilder, ALongTileTooShortToHoldIsBuiltAsAPlainTile) {
  // min_speed 24: a 1.2 s hold gives (28.8 - 9) / 6 - 2 = 1.3, too short.
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}, {1000, "tag01"}, {2200, "tag02"}, {2700, "light"}})));
  BuildAll(level);
  Sliders* s = level.sliders();
  // One position per landing: the five entries give four, as the hold's end has none.
  EXPECT_EQ(s->CubePos.size(), s->jumpRhythms.size());
  EXPECT_EQ(s->CubePos.size(), 4u);
  EXPECT_EQ(s->tiles_built, 4);
  // No long tile may exist either parked in the pool or, as the next check shows, in the scene.
  EXPECT_EQ(ObjectPool::Instance()->GetInPool("LongSlider"), nullptr);
  EXPECT_TRUE(lb::GameObject::Find("LongSlider") == nullptr);
}

TEST(GameplayTrackBuilder, TheLaneChooserNeverStepsThreeTimesOneWay) {
  LevelHarness level(Options(MapOf({{0, "light"}})));
  Sliders* s = level.sliders();
  // Walk the chooser until it stands on lane 0.
  while (s->raceLineIndex != 0) s->CalculatePos();
  // Starts with the lane the walk has just reached, so lanes[0] is known to be 0.
  std::vector<int> lanes{0};
  for (int i = 0; i < 2000; ++i) {
    const int from = s->raceLineIndex;
    s->CalculatePos();
    const int to = s->raceLineIndex;
    if (from == 3) {
      EXPECT_EQ(to, 2);
    }
    if (from == 0) {
      EXPECT_EQ(to, 1);
    }
    // Each step goes to a neighbouring lane; the chooser does not stay put or skip one.
    EXPECT_EQ(std::abs(to - from), 1);
    lanes.push_back(to);
  }
  // Slides a window of four lanes, which is three steps, over the walk. Three steps the same way
  // would cross the whole track from edge to edge.
  for (size_t i = 3; i < lanes.size(); ++i) {
    const int a = lanes[i - 3], b = lanes[i - 2], c = lanes[i - 1], d = lanes[i];
    EXPECT_FALSE(b - a == 1 && c - b == 1 && d - c == 1) << i;
    EXPECT_FALSE(b - a == -1 && c - b == -1 && d - c == -1) << i;
  }
  // From lane 0 the walk 0, 1, 2 turns back to 1.
  EXPECT_EQ(std::vector<int>(lanes.begin(), lanes.begin() + 4), (std::vector<int>{0, 1, 2, 1}));
}

TEST(GameplayTrackBuilder, TheCoinFieldHasTenRowsOfFourSixUnitsApart) {
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}})));
  Sliders* s = level.sliders();
  // No tile has been built or played here: the harness alone has laid out the coin field.
  EXPECT_FALSE(s->ifCreatingCoin);
  EXPECT_FLOAT_EQ(s->CoinPosY, s->min_speed * s->time + 100);
  EXPECT_FLOAT_EQ(s->CoinPosLast, s->CoinPosY + 72);
  std::set<float> rows;
  int coins = 0;
  for (lb::Transform* c : s->coin->children()) {
    ++coins;
    // Coins of one row share a y, so the set counts rows while coins counts objects.
    rows.insert(c->localPosition().y);
  }
  EXPECT_EQ(coins, 40);
  ASSERT_EQ(rows.size(), 10u);
  // Ten rows have nine gaps of 6 between them: 54.
  EXPECT_FLOAT_EQ(*rows.rbegin() - *rows.begin(), 54.f);
  // Lane 2 is where the chooser stands before the first tile is placed.
  EXPECT_EQ(s->raceLineIndex, 2);
}

// The carrier's height over the first two hops: the second covers 12 units at 24 units/s.
TEST(GameplayBallHop, AHopLastsAsLongAsTheTrackNeedsAndPeaksByItsLength) {
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}, {5000, "light"}})));
  Ball* ball = level.ball();
  level.StartWithDrag();
  // Two hops have started once countTime is 2, so the values read next belong to the hop from the
  // first tile to the second.
  level.RunUntil([&] { return ball->countTime >= 2; }, 400);
  EXPECT_NEAR(ball->time, 0.5f, 1e-4f);
  float apex = 0;
  int frames = 0;
  level.RunUntil([&] {
    // Up is negative z, so the highest point is the smallest value.
    apex = std::min(apex, ball->parentts->localPosition().z);
    ++frames;
    return ball->countTime >= 3;
  }, 100);
  EXPECT_NEAR(apex, -7.f, 0.05f);  // 12 / -6 * 1.5 - 3.5 = -6.5, clamped to -7
  EXPECT_NEAR(frames, 30, 1);      // 0.5 s at 60 frames a second
  // The next hop covers 108 units: it peaks at the top of the range.
  apex = 0;
  // By the same formula 108 / -6 * 1.5 - 3.5 = -30.5, which is clamped to -12. The hop is 4.5 s at
  // 24 units/s.
  level.RunUntil([&] {
    apex = std::min(apex, ball->parentts->localPosition().z);
    return ball->countTime >= 4;
  }, 400);
  EXPECT_NEAR(apex, -12.f, 0.05f);
}

TEST(GameplayBallGrade, WithinOneUnitOfTheCentreLineIsPerfect) {
  struct Case { float offset; int points; const char* grade; };
  // The limit is exclusive: 0.99 beside the line is perfect, exactly 1.0 is already great. The
  // sign of the offset does not matter.
  for (const Case c : {Case{0.99f, 10, "perfect"}, Case{1.0f, 5, "great"}, Case{-0.5f, 10, "perfect"}}) {
    LevelHarness level(Options(MapOf({{0, "light"}, {3000, "light"}})));
    Sliders* s = level.sliders();
    Ball* ball = level.ball();
    level.StartWithDrag();
    // The first tile's lane is unknown until it is built, so the ball can only be placed after
    // this.
    level.RunUntil([&] { return !s->CubePos.empty(); }, 100);
    lb::Vector3 p = ball->parentts->localPosition();
    p.x = s->CubePos[0].x + c.offset;
    ball->parentts->SetLocalPosition(p);
    // The second entry comes 3 s later, so only the first landing has been graded when the score
    // is read.
    level.RunUntil([&] { return ball->countTime >= 2; }, 300);
    EXPECT_EQ(PointCount::pointCount->point, c.points) << c.offset;
    EXPECT_EQ(PointCount::pointCount->lastEvaluation, c.grade) << c.offset;
  }
}

TEST(GameplayBallMiss, EachMissCostsOneLifeAndTheThirdStopsTheRun) {
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}, {1000, "light"}, {1500, "light"}, {2000, "light"},
                                    {2500, "light"}, {3000, "light"}})));
  Sliders* s = level.sliders();
  Ball* ball = level.ball();
  // Put the ball beside every tile: over lane 0 the chooser never builds (it starts at 2).
  level.StartWithDrag();
  std::vector<int> lives;
  // The callback runs between frames: it puts the ball aside again, notes each change of life, and
  // ends the run at the final miss.
  level.RunUntil([&] {
    lb::Vector3 p = ball->parentts->localPosition();
    for (const auto& c : s->CubePos) (void)c;
    // The ball goes to x = -9 unless the newest tile is at -6 or further left; then it goes to 9.
    p.x = s->CubePos.empty() || s->CubePos.back().x > -6 ? -9.f : 9.f;
    ball->parentts->SetLocalPosition(p);
    if (lives.empty() || lives.back() != s->life) lives.push_back(s->life);
    return s->if_miss;
  }, 1000);
  // Each value appears once and in order, so no landing costs two lives.
  EXPECT_EQ(lives, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_FALSE(level.audio().isPlaying());
  EXPECT_FALSE(ball->moving);
  EXPECT_FALSE(s->level_over);
  // 1.5 s at 60 frames a second is 90 frames, with two to spare. level_over is still false at the
  // stop itself and only turns true after this wait.
  level.RunFrames(60 * 3 / 2 + 2);  // the stop is settled 1.5 s later
  EXPECT_TRUE(s->level_over);
  EXPECT_FALSE(s->if_success);
}

TEST(GameplayBallMiss, NoMissOnceTheLastLandingIsPassed) {
  LevelSimOptions o = Options(MapOf({{0, "light"}, {500, "light"}}));
  o.bot = LevelBot::Perfect;
  const LevelSimResult r = RunLevelSimulation(o);
  EXPECT_TRUE(r.if_success);
  EXPECT_EQ(r.misses, 0);  // the ball then rides the floor through the coin field
}

TEST(GameplayLongTile, LayoutOfALengthOf27) {
  // min_speed 24: a hold of 1.5 s is 24 * 1.5 - 9 = 27 units, a = 2.5.
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}, {1000, "tag01"}, {2500, "tag02"}, {3000, "light"}})));
  BuildAll(level);
  lb::GameObject* go = lb::GameObject::Find("LongSlider");
  ASSERT_NE(go, nullptr);
  auto* m = go->GetComponent<LongCubeManager>();
  // 27 / 6 = 4.5, and a is that less 2.
  EXPECT_FLOAT_EQ(m->totalCount, 4.5f);
  std::vector<float> bodies, markers;
  // The tile keeps more pieces than this length needs; the spare ones are inactive and must not be
  // counted.
  for (auto& b : m->Bodies)
    if (b->gameObject()->activeSelf()) bodies.push_back(b->localPosition().y);
  for (auto& p : m->points)
    if (p->gameObject()->activeSelf()) markers.push_back(p->localPosition().y);
  // Bodies stand at whole steps, with the last one at a = 2.5, where the marker and the tail are
  // too.
  EXPECT_EQ(bodies, (std::vector<float>{1, 2, 2.5f}));
  EXPECT_EQ(markers, (std::vector<float>{2.5f}));
  EXPECT_FLOAT_EQ(m->Tail->localPosition().y, 2.5f);
}

TEST(GameplayLongTile, AHoldFillsOverLengthLessSixAndARevivePaysItsPointsBack) {
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}, {1000, "tag01"}, {2500, "tag02"}, {3000, "light"}})));
  Sliders* s = level.sliders();
  Ball* ball = level.ball();
  level.StartWithDrag();
  LongCubeManager* m = nullptr;
  level.RunUntil([&] {
    // jumpIdx can point at a landing whose tile is not built yet, so the range is checked before
    // its lane is read.
    if (ball->jumpIdx >= 0 && ball->jumpIdx < static_cast<int>(s->CubePos.size())) {
      lb::Vector3 p = ball->parentts->localPosition();
      p.x = s->CubePos[static_cast<size_t>(ball->jumpIdx)].x;
      ball->parentts->SetLocalPosition(p);
    }
    m = ball->manager.Get();
    // press is true while the ball is holding the long tile, so the run stops at the frame the
    // hold begins.
    return m && m->press;
  }, 600);
  ASSERT_NE(m, nullptr);
  const float start = s->top->localPosition().y;
  level.RunUntil([&] { return !m->press; }, 600);
  // The track's top moves down during the hold, by 27 - 6 = 21 units. The tolerance is one frame
  // of travel, 24 / 60 = 0.4.
  EXPECT_NEAR(start - s->top->localPosition().y, 21.f, 24.f / 60.f + 0.01f);
  EXPECT_EQ(m->LongcubePoints, 10);  // one tick: the fill completes after 0.875 s
  const int before = PointCount::pointCount->point;
  // Called as on a revive: the 10 points earned by the hold are taken off again. The zero
  // arguments do not replace the stored hold, as the unchanged totalCount shows.
  m->SetLongTime(0, 0);
  EXPECT_EQ(PointCount::pointCount->point, before - 10);
  EXPECT_FLOAT_EQ(m->totalCount, 4.5f);  // laid out again from the stored hold
}

TEST(GameplayScoring, GradesCombosAndTakingPointsBack) {
  LevelHarness level(Options(MapOf({{0, "light"}, {350, "light"}})));  // mintime 0.35 s
  PointCount* pc = PointCount::pointCount;
  std::vector<std::string> combos;
  for (const char* g : {"perfect", "perfect", "great", "perfect"}) {
    pc->addPoint(std::string(g) == "perfect" ? 10 : 5, g, true);
    combos.push_back(pc->ComboText->text());
  }
  // A great clears the text and breaks the streak, so the next perfect starts again at X1.
  EXPECT_EQ(combos, (std::vector<std::string>{"X1", "X2", "", "X1"}));
  // combo stands one above the number last shown: X1 on screen, 2 in the counter.
  EXPECT_EQ(pc->combo, 2);
  EXPECT_EQ(pc->perfectCount, 3);
  EXPECT_EQ(pc->greatCount, 1);
  EXPECT_EQ(pc->point, 35);
  pc->addPoint(5, "great", true);
  // The score is 40 with two greats counted. Each call takes back 5 points and one great, leaving
  // 30 and none.
  pc->LosePoint();
  pc->LosePoint();
  EXPECT_EQ(pc->point, 30);
  EXPECT_EQ(pc->greatCount, 0);
  // Fatal if it differs, since the animator speed checked next depends on this gap.
  ASSERT_FLOAT_EQ(level.sliders()->mintime, 0.35f);
  pc->SetSpeed();
  EXPECT_FLOAT_EQ(pc->animatorSpeed, 2.f);
}

TEST(GameplayScoring, StarsLightAsTheMarkerPassesThemAndGoOutWhenTheScoreDrops) {
  LevelHarness level(Options(MapOf({{0, "light"}})));
  StarLine* line = level.scene().starLine;
  // With a full score of 100, the points passed to step read as percentages.
  line->max_total_point = 100;
  // Ten frames last about 0.17 s, longer than the marker's 0.1 s move, so each step begins with
  // the marker at rest where the last one sent it.
  auto step = [&](float p) {
    line->moveLine(p);
    level.RunFrames(10);  // the marker's move takes 0.1 s
  };
  step(35);
  EXPECT_EQ(line->starcount, 0);  // lit at the next change, once the marker is past
  step(40);
  EXPECT_EQ(line->starcount, 1);
  // This call still finds the marker at 40; the one with 96 finds it at 95, past all three stars.
  step(95);
  step(96);
  EXPECT_EQ(line->starcount, 3);
  EXPECT_EQ(line->starImgs[2]->sprite(), line->star);
  // Going from 96 to 90 puts out all the stars, even those the marker is still past; the next rise
  // lights them again.
  step(90);
  EXPECT_EQ(line->starcount, 0);
  EXPECT_EQ(line->starImgs[0]->sprite(), line->unstar);
  step(91);
  EXPECT_EQ(line->starcount, 3);
  const float x = line->movingpoint->anchoredPosition().x;
  // More than the full score leaves the marker where it was.
  step(150);
  EXPECT_TRUE(line->is_playing);
  EXPECT_FLOAT_EQ(line->movingpoint->anchoredPosition().x, x);
}

TEST(GameplaySteering, AFullScreenDragAtSensitivity30IsClampedTo11) {
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}})));
  level.StartWithDrag();
  level.RunFrames(1);
  EXPECT_TRUE(level.sliders()->StartPlay);
  // 36 px make one unit, so 1080 px ask for 30 units and the limit of 11 applies.
  lb::Input::InjectPointerMove({540 + 1080, 500});
  level.RunFrames(1);
  EXPECT_FLOAT_EQ(level.ball()->parentts->localPosition().x, 11.f);
  // The ball moves back at once, so the excess beyond the limit is not remembered. If it were, 30
  // - 1 = 29 would still be clamped to 11.
  lb::Input::InjectPointerMove({540 + 1080 - 36, 500});  // 36 px back: one unit
  level.RunFrames(1);
  EXPECT_NEAR(level.ball()->parentts->localPosition().x, 10.f, 1e-4f);
}

TEST(GameplaySteering, SpaceStartsPlayLikeAFirstDrag) {
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}})));
  lb::Input::InjectKey("space");
  level.RunFrames(1);
  EXPECT_TRUE(level.sliders()->StartPlay);
  // Remembered so that a restart, which would change the hop count, shows up after the second key
  // press.
  const int hops = level.ball()->countTime;
  lb::Input::InjectKey("space");  // mid-run it does not restart the track
  level.RunFrames(1);
  EXPECT_EQ(level.ball()->countTime, hops);
}

TEST(GameplayColourChange, LandingsOnColourChangingTilesAlternateTheBackground) {
  // The two colour changes are 2.5 s apart, so the first 1.2 s fade is over before the second
  // begins.
  LevelSimOptions o = Options(MapOf({{0, "light"}, {500, "SPheavy"}, {2500, "light"}, {3000, "SPheavy"}, {5000, "light"}}));
  LevelHarness level(o);
  Sliders* s = level.sliders();
  Ball* ball = level.ball();
  ChangeColor* cc = level.scene().changeColor;
  level.StartWithDrag();
  // Holds the ball on the lane of its next landing; it has to be called each frame, so the
  // RunUntil callbacks do that.
  auto steer = [&] {
    if (ball->jumpIdx >= 0 && ball->jumpIdx < static_cast<int>(s->CubePos.size())) {
      lb::Vector3 p = ball->parentts->localPosition();
      p.x = s->CubePos[static_cast<size_t>(ball->jumpIdx)].x;
      ball->parentts->SetLocalPosition(p);
    }
  };
  // The lane lines and the climax veil are drawn in the variant's colours.
  auto drawnIn = [](lb::GameObject* go) { return go->GetComponent<lb::MeshRenderer>()->sharedMaterial()->color; };
  // variant here is the zero-based position in the colour lists, one less than SkinLook::variant.
  auto expectColours = [&](size_t variant) {
    for (auto& line : cc->lines) EXPECT_EQ(drawnIn(line->gameObject()), cc->colorList[variant]) << "variant " << variant;
    ASSERT_FALSE(cc->ClimaxObjs.empty());
    EXPECT_EQ(drawnIn(cc->ClimaxObjs[0].Get()), cc->climaxColor[variant]) << "variant " << variant;
  };
  // lastIndex is the landing last made; 1 is the first colour-changing tile.
  level.RunUntil([&] { steer(); return ball->lastIndex == 1; }, 600);
  EXPECT_EQ(SkinLook::variant, 2);
  expectColours(1);
  // 80 frames are about 1.33 s. nowactiveBg is checked after the fade, while the line colours are
  // already right at the landing.
  level.RunFrames(80);  // the background's fade ends after 1.2 s
  EXPECT_EQ(cc->nowactiveBg, cc->Bgs[1]);
  level.RunUntil([&] { steer(); return ball->lastIndex == 3; }, 600);
  EXPECT_EQ(SkinLook::variant, 1);
  expectColours(0);
  // The first variant's circle lies behind the second's and is still drawn over it.
  auto order = [&](size_t i) { return cc->Circles[i]->GetComponent<lb::MeshRenderer>()->sortingOrder; };
  EXPECT_GT(order(0), order(1));
  level.RunFrames(80);
  EXPECT_EQ(cc->nowactiveBg, cc->Bgs[0]);
  // Shows that the colour changes came from real landings, with no tile missed on the way.
  EXPECT_EQ(ball->misses, 0);
}

TEST(GameplayLevelEnd, EveryTileAndCoinIsParkedOnce) {
  LevelSimOptions o = Options(MapOf({{0, "light"}, {500, "heavy"}, {1000, "tag01"}, {3000, "tag02"}, {3500, "light"}, {4000, "light"}}));
  LevelHarness level(o);
  Sliders* s = level.sliders();
  // All but the last entry, which is built after the end.
  while (s->createIdx < static_cast<int>(s->rhythms.size()) - 1) s->CreatingSliders(s->rhythms);
  s->FinishEventHandler.Invoke();
  s->FinishEventHandler.Invoke();  // registered again on each enable, parked once
  ObjectPool* pool = ObjectPool::Instance();
  // Two plain tiles are built, since the last light is held back; parking twice would give four.
  EXPECT_EQ(pool->pool["LightSlider"].size(), 2u);
  EXPECT_EQ(pool->pool["HeavySlider"].size(), 1u);
  EXPECT_EQ(pool->pool["LongSlider"].size(), 1u);
  EXPECT_EQ(pool->pool["金币(Clone)"].size(), 40u);
  for (lb::Transform* c : pool->transform()->children()) EXPECT_FALSE(c->gameObject()->activeSelf());
  // The next build takes them back under the track.
  s->CreatingSliders(s->rhythms);
  // A tile taken from the pool has to be moved back under the track and switched on, since parking
  // had reparented and disabled it.
  EXPECT_EQ(s->slider->transform()->parent(), s->top.Get());
  EXPECT_TRUE(s->slider->activeSelf());
}

TEST(GameplayLevelEnd, ATileOffScreenWaitsForTheBallToMoveOn) {
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}})));
  Sliders* s = level.sliders();
  BuildAll(level);
  lb::GameObject* tile = s->slider.Get();
  ClickOn* click = tile->GetComponentInChildren<ClickOn>();
  // Called by hand to stand for the tile leaving the view. This alone does not park it, as the
  // three frames show.
  click->OnBecameInvisible();
  level.RunFrames(3);
  EXPECT_TRUE(tile->activeSelf());
  // The second condition: only with both met is the tile switched off and put in the pool.
  click->ReadyToPutInPool = true;
  level.RunFrames(1);
  EXPECT_FALSE(tile->activeSelf());
  EXPECT_EQ(ObjectPool::Instance()->GetInPool("LightSlider"), tile);
}

TEST(GameplayRevive, PutsTheTrackBackUnderTheLastTileAndResumesFromItsBeat) {
  LevelHarness level(Options(MapOf({{0, "light"}, {500, "light"}, {1000, "light"}, {1500, "light"}, {6000, "light"}})));
  Sliders* s = level.sliders();
  Ball* ball = level.ball();
  level.StartWithDrag();
  // With onTile false the ball is put 6 units from the tile's centre, towards the middle of the
  // track, so it misses.
  auto steer = [&](bool onTile) {
    if (ball->jumpIdx >= 0 && ball->jumpIdx < static_cast<int>(s->CubePos.size())) {
      lb::Vector3 p = ball->parentts->localPosition();
      const float cx = s->CubePos[static_cast<size_t>(ball->jumpIdx)].x;
      p.x = onTile ? cx : (cx > 0 ? cx - 6 : cx + 6);
      ball->parentts->SetLocalPosition(p);
    }
  };
  // Waits for the score as well as the landing, so both perfect grades of 10 have been counted
  // before lives are taken.
  level.RunUntil([&] { steer(true); return ball->lastIndex == 1 && PointCount::pointCount->point == 20; }, 600);
  s->LoseLife();
  s->LoseLife();  // one life left
  level.RunUntil([&] { steer(false); return s->if_miss; }, 600);
  ASSERT_TRUE(s->if_miss);
  // Read before Continue and Revive run, so the last check compares with the value left by the
  // final miss.
  const float backtime = s->backtime;
  s->Continue();
  ball->Revive();
  EXPECT_EQ(s->life, 1);
  EXPECT_TRUE(ball->revive);
  // The ball does not move along the track; the track is shifted by the negative height of the
  // last landed tile to bring that tile beneath it.
  EXPECT_FLOAT_EQ(s->top->localPosition().y, -s->CubePos[static_cast<size_t>(ball->lastIndex)].y);
  EXPECT_FLOAT_EQ(ball->parentts->localPosition().x, s->CubePos[static_cast<size_t>(ball->lastIndex)].x);
  // After the revive the level waits with if_continue set; a drag of a single pixel is enough to
  // resume it.
  lb::Input::InjectPointerMove({541, 500});
  level.RunFrames(1);
  EXPECT_FALSE(s->if_continue);
  // The music goes on from the remembered beat; 0.02 s allows for slightly more than one frame.
  EXPECT_NEAR(level.audio().time(), backtime, 0.02f);
}

TEST(GameplayBeatMapKinds, AnUnknownKindIsKeptBuildsNothingAndIsPassedOver) {
  LevelSimOptions o = Options(MapOf({{0, "light"}, {500, "wobble"}, {1000, "light"}, {1500, "light"}}));
  const LevelSimResult r = RunLevelSimulation(o);
  // The unknown entry is counted among the rhythms but not among the tiles built.
  EXPECT_EQ(r.rhythms, 4);
  EXPECT_EQ(r.tiles_built, 3);
  EXPECT_EQ(r.misses, 0);
  EXPECT_EQ(r.perfectCount, 3);
}

TEST(GameplaySimulate, TheTrialCutShortensEarlySongs) {
  std::string json = "[";
  for (int i = 0; i < 140; ++i) json += std::string(i ? "," : "") + "{\"time\":" + std::to_string(i * 500) + ",\"pressKey\":\"light\"}";
  json += "]";
  LevelSimOptions o = Options(json);
  o.bot = LevelBot::Idle;
  // Entry i has file time 500 * i ms. Order 0 keeps 30 s less the 2 s lead, so i runs from 0 to
  // 56: 57 entries. Orders 1 and 2 allow 15 s, or 30 entries, more each; order 3 keeps all 140.
  for (auto [order, kept] : {std::pair{0, 57}, std::pair{1, 87}, std::pair{2, 117}, std::pair{3, 140}}) {
    o.orderNumber = order;
    LevelHarness level(o);
    EXPECT_EQ(static_cast<int>(level.sliders()->rhythms.size()), kept) << order;
  }
}

TEST(GameplaySimulate, ABadBeatMapNamesTheFileAndTheEntry) {
  try {
    RunLevelSimulation(Options(R"([{"time":0,"pressKey":"light"},{"pressKey":"light"}])"));
    // Ends the test when nothing is thrown, so the second half does not run in that case.
    FAIL();
  } catch (const BeatMapError& e) {
    EXPECT_EQ(FormatBeatMapError("maps/x.json", e), "maps/x.json: entry 1: \"time\" is missing");
  }
  try {
    // An empty array parses without error; the level refuses it because nothing can be played. The
    // message then names no entry.
    RunLevelSimulation(Options("[]"));
    FAIL();
  } catch (const BeatMapError& e) {
    EXPECT_EQ(FormatBeatMapError("e.json", e), "e.json: no entry left to play");
  }
}

}  // namespace
