// The visuals in a running level: lines that move only while the ball runs, ripples under
// the first drag, a new player's countdown.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/sliders.h"
#include "game/level_extras/level_visuals.h"
#include "game/level_extras/new_player_guide.h"
#include "game/scenes/level_sim.h"

namespace {

std::string Plain() {
  std::ifstream in(std::string(LB_SOURCE_DIR) + "/tests/gameplay/fixtures/plain.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Where every line of both sets stands, how wide and how opaque.
std::vector<float> Lines() {
  std::vector<float> out;
  for (auto* v : lb::FindObjectsOfType<VerticleLine>()) {
    out.push_back(v->transform()->localPosition().x);
    out.push_back(v->tint->color().a);
  }
  for (auto* h : lb::FindObjectsOfType<HorizontalLine>()) {
    out.push_back(dynamic_cast<lb::RectTransform*>(h->transform())->anchoredPosition().y);
    out.push_back(h->width());
    out.push_back(h->tint->color().a);
  }
  return out;
}

float Moved(const std::vector<float>& a, const std::vector<float>& b) {
  float most = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::fabs(a[i] - b[i]));
  return most;
}

// Keeps the ball over its next tile, or beside it.
void Steer(LevelHarness& level, bool onTile) {
  Sliders& s = *level.sliders();
  Ball& ball = *level.ball();
  if (ball.jumpIdx < 0 || ball.jumpIdx >= static_cast<int>(s.CubePos.size())) return;
  lb::Vector3 p = ball.parentts->localPosition();
  const float cx = s.CubePos[static_cast<size_t>(ball.jumpIdx)].x;
  p.x = onTile ? cx : (cx > 0 ? cx - 6 : cx + 6);
  ball.parentts->SetLocalPosition(p);
}

void Play(LevelHarness& level, int frames) {
  for (int i = 0; i < frames; ++i) {
    Steer(level, true);
    level.RunFrames(1);
  }
}

struct NewPlayer {
  explicit NewPlayer(bool on) { LevelSettings::IsNewPlayer = [on] { return on; }; }
  ~NewPlayer() { LevelSettings::IsNewPlayer = [] { return false; }; }
};

TEST(LevelVisuals, TheLinesStandStillUntilTheBallRunsAndThroughThePauseThenGoOnWhereTheyStopped) {
  LevelSimOptions o;
  o.beatMapJson = Plain();
  LevelHarness level(o);
  ASSERT_EQ(lb::FindObjectsOfType<VerticleLine>().size(), 8u);
  ASSERT_EQ(lb::FindObjectsOfType<HorizontalLine>().size(), 13u);
  const auto home = Lines();
  level.RunFrames(60);
  EXPECT_EQ(Lines(), home);  // the home screen: the ball waits for the first drag

  level.StartWithDrag();
  Play(level, 90);
  ASSERT_TRUE(level.ball()->moving);
  EXPECT_GT(Moved(Lines(), home), 20);

  // The pause panel's way: time stands still and so does the music.
  lb::Time::SetTimeScale(0);
  level.sliders()->SetPause(true);
  level.audio().Pause();
  const auto paused = Lines();
  level.RunFrames(120);
  EXPECT_EQ(Lines(), paused);

  lb::Time::SetTimeScale(1);
  level.sliders()->SetPause(false);
  level.audio().UnPause();
  Play(level, 2);
  const float step = Moved(Lines(), paused);
  EXPECT_GT(step, 0);
  EXPECT_LT(step, 30);  // on from where they were, not from the start
}

TEST(LevelVisuals, TheLinesStandStillWhileTheRunIsStopped) {
  struct Case {
    const char* name;
    bool newPlayer, reviveOffer;
  } cases[] = {
      {"a new player's miss: back on the tile, waiting for a drag", true, false},
      {"the revive offer after the last life", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewPlayer player(c.newPlayer);
    LevelSimOptions o;
    o.beatMapJson = Plain();
    o.reviveOffer = c.reviveOffer;
    LevelHarness level(o);
    level.StartWithDrag();
    Play(level, 60);
    ASSERT_TRUE(level.RunUntil([&] {
      Steer(level, false);
      return !level.ball()->moving;
    }, 3000));
    level.RunFrames(1);
    const auto stopped = Lines();
    level.RunFrames(150);  // past a new player's free revive, or deep into the offer's countdown
    ASSERT_FALSE(level.ball()->moving);
    EXPECT_EQ(Lines(), stopped);
    if (c.newPlayer) {
      lb::Input::InjectKey("space");  // a drag would do the same
      Play(level, 30);
      EXPECT_TRUE(level.ball()->moving);
      EXPECT_GT(Moved(Lines(), stopped), 0);
    }
  }
}

TEST(LevelVisuals, TheFirstDragLeavesARippleAndStillStartsTheLevel) {
  LevelSimOptions o;
  o.beatMapJson = Plain();
  LevelHarness level(o);
  auto* effect = lb::FindObjectsOfType<ClickEffect>().at(0);
  level.StartWithDrag();
  level.RunFrames(1);
  EXPECT_TRUE(level.sliders()->StartPlay);
  ASSERT_TRUE(effect->clickEffect);
  EXPECT_TRUE(effect->clickEffect->activeSelf());
  EXPECT_EQ(effect->clickEffect->transform()->parent(), effect->transform());
  Play(level, 130);
  EXPECT_FALSE(effect->clickEffect->activeSelf());  // parked after its two seconds
}

TEST(LevelVisuals, ANewPlayersRunStartsWithTheCountdownOthersDoNot) {
  for (bool newPlayer : {true, false}) {
    SCOPED_TRACE(newPlayer);
    NewPlayer player(newPlayer);
    LevelSimOptions o;
    o.beatMapJson = Plain();
    LevelHarness level(o);
    auto* guide = lb::FindObjectsOfType<NewPlayerGuide>(true).at(0);
    EXPECT_FALSE(guide->gameObject()->activeSelf());
    level.StartWithDrag();
    Play(level, 30);
    EXPECT_EQ(guide->gameObject()->activeSelf(), newPlayer);
    if (!newPlayer) continue;
    EXPECT_EQ(guide->Text->text(), "3");
    Play(level, 60);
    EXPECT_EQ(guide->Text->text(), "2");
    Play(level, 120);
    EXPECT_FALSE(guide->gameObject()->activeSelf());  // gone once it has counted
  }
}

}  // namespace
