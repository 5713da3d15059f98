// The level as a player sees it, rendered offscreen: a lit track running into the
// distance, tiles on their lanes, the ball above them, the score bar and its stars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/resources.h"
#include "engine/core/application.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/tiles.h"
#include "game/gameplay/sliders.h"
#include "game/scenes/level_sim.h"
#include "tests/gameplay/fixtures.h"

namespace {

float Brightness(lb::Color c) { return (c.r + c.g + c.b) / 3.f; }

// A level of the fixture with its pictures, on a 540 x 960 screen.
LevelSimOptions ArtLevel(const std::string& fixture) {
  lb::Resources::SetContentDir(std::string(LB_BINARY_DIR) + "/content");
  lb::Screen::SetSize(540, 960);
  LevelSimOptions o;
  o.beatMapJson = Fixture(fixture);
  o.withArt = true;
  return o;
}

// Draws the next frame offscreen and keeps it under build/screens for a person to look at.
bool Shoot(LevelHarness& level, const std::string& name) {
  if (!lb::render::UseOffscreen(540, 960)) return false;
  level.RunFrames(1);
  const std::string shot = std::string(LB_BINARY_DIR) + "/screens/" + name;
  std::filesystem::create_directories(std::filesystem::path(shot).parent_path());
  return lb::render::SaveScreenshot(shot);
}

// Drags the ball over its next tile, as a player would (the camera follows the drag).
void SteerOnto(const Sliders& s, const Ball& ball) {
  if (ball.jumpIdx < 0 || ball.jumpIdx >= static_cast<int>(s.CubePos.size()) || !DragControl::Instance) return;
  const float dx = s.CubePos[static_cast<size_t>(ball.jumpIdx)].x - ball.parentts->localPosition().x;
  if (std::fabs(dx) > 0.01f) DragControl::Instance->OnDrag(PointerDrag{{dx / 30.f * 1080.f, 0}});
}

TEST(GameplayScreen, TheTrackRunsLitIntoTheDistanceUnderTheBall) {
  LevelHarness level(ArtLevel("heavy.json"));
  Sliders* s = level.sliders();
  Ball* ball = level.ball();
  lb::render::EnsureSystems();
  level.StartWithDrag();
  // Steer like a player until the ball has landed a few times, mid-hop over a tile.
  level.RunUntil([&] {
    SteerOnto(*s, *ball);
    return ball->countTime >= 6 && ball->parentts->localPosition().z < -5;
  }, 2000);
  ASSERT_TRUE(Shoot(level, "level_playing.png"));

  // The lane lines glow down the middle of the track, under the ball.
  float line = 0;
  for (int x = 0; x < 540; ++x) line = std::max(line, Brightness(lb::render::ReadPixel(x, 900)));
  EXPECT_GT(line, 0.5f);
  // The first life heart, top left.
  const lb::Color heart = lb::render::ReadPixel(50, 40);
  EXPECT_GT(heart.r, 0.8f);
  EXPECT_LT(heart.g, 0.5f);
  // The ball is drawn where the camera sees the carrier.
  const lb::Vector3 ballScreen = level.scene().camera->WorldToScreenPoint(ball->ballTs->position());
  // (the brightest pixel near its centre: the rolling ball's band may cross the very centre)
  float ballBrightness = 0;
  for (int dy = -12; dy <= 12; dy += 3)
    ballBrightness = std::max(ballBrightness, Brightness(lb::render::ReadPixel(static_cast<int>(ballScreen.x), 960 - static_cast<int>(ballScreen.y) + dy)));
  EXPECT_GT(ballBrightness, 0.6f);
  lb::render::Close();
}

}  // namespace

namespace {

TEST(GameplayScreen, AHeldLongTileFillsUnderTheBall) {
  LevelHarness level(ArtLevel("long.json"));
  Sliders* s = level.sliders();
  Ball* ball = level.ball();
  lb::render::EnsureSystems();
  level.StartWithDrag();
  float startY = 0;
  level.RunUntil([&] {
    SteerOnto(*s, *ball);
    if (ball->manager && ball->manager->press && startY == 0) startY = s->top->localPosition().y;
    return startY != 0 && startY - s->top->localPosition().y > 12;
  }, 2000);
  ASSERT_TRUE(Shoot(level, "level_long_hold.png"));
  EXPECT_TRUE(ball->manager->press);
  // The fill is white under the ball, brighter than the long tile's blue around it.
  const lb::Vector3 at = level.scene().camera->WorldToScreenPoint(ball->ballTs->position());
  float fill = 0;
  for (int dy = 40; dy <= 90; dy += 5)
    fill = std::max(fill, Brightness(lb::render::ReadPixel(static_cast<int>(at.x), 960 - static_cast<int>(at.y) + dy)));
  EXPECT_GT(fill, 0.8f);
  lb::render::Close();
}

}  // namespace
