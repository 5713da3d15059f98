// The level as a player sees it, rendered offscreen: a lit track running into the
// distance, tiles on their lanes, the ball above them, the score bar and its stars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/content/resources.h"
#include "engine/core/application.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/core/game_object.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/tiles.h"
#include "game/gameplay/view_slots.h"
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
  // The glow and ring at the end of the track pass under a dark shade behind the display:
  // the top band beside the lives and the pause button is night, not the lit sky.
  for (int x0 : {0, 522}) {
    float band = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = x0; x < x0 + 18; ++x) band += Brightness(lb::render::ReadPixel(x, y));
    EXPECT_LT(band / (60 * 18), 0.25f) << x0;
  }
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

namespace {

// Whether a pixel is a long tile's white beat mark.
bool IsMark(lb::Color c) { return std::min({c.r, c.g, c.b}) > 0.8f; }

TEST(GameplayScreen, ALongTileIsOneSlabWithWholeBeatMarks) {
  LevelHarness level(ArtLevel("long.json"));
  Sliders* s = level.sliders();
  Ball* ball = level.ball();
  lb::render::EnsureSystems();
  level.StartWithDrag();
  // The next long tile ahead of the ball, laid out and come near, not yet held.
  const lb::Camera& cam = *level.scene().camera;
  LongCubeManager* tile = nullptr;
  level.RunUntil([&] {
    SteerOnto(*s, *ball);
    tile = nullptr;
    const float ballZ = ball->ballTs->position().z;
    for (auto* m : lb::FindObjectsOfType<LongCubeManager>())
      if (m->Tail && m->Tail->localPosition().y > 1 && m->Head->position().z > ballZ + 3 &&
          (!tile || m->Head->position().z < tile->Head->position().z))
        tile = m;
    return tile && tile->Head->position().z < ballZ + 10;
  }, 600);
  ASSERT_TRUE(tile);
  ASSERT_FALSE(tile->press);
  // The last grade is set aside, so that the face can be read whole.
  PointCount::pointCount->evaluation->SetActive(false);
  PointCount::pointCount->ComboText->SetText("");
  ASSERT_TRUE(Shoot(level, "level_long_ahead.png"));
  const lb::Vector3 ballAt = cam.WorldToScreenPoint(ball->ballTs->position());
  const lb::Transform* frame = tile->Head->parent();
  // The tile's face: its top in the world, along its middle from the head's start to the tail's end.
  float top = -1e9f;
  for (auto* r : tile->GetComponentsInChildren<lb::MeshRenderer>())
    if (r->transform() == tile->Head.Get() || r->transform() == tile->Tail.Get()) top = std::max(top, r->bounds().max().y);
  const float length = tile->Tail->localPosition().y + 1;
  // The face's pixel at a point of the frame; none where the ball or the shade under the
  // display covers it.
  auto pixelAt = [&](float x, float y) -> std::optional<lb::Color> {
    lb::Vector3 w = frame->TransformPoint({x, y, 0});
    w.y = top;
    const lb::Vector3 p = cam.WorldToScreenPoint(w);
    if (std::hypot(p.x - ballAt.x, p.y - ballAt.y) < 60 || p.y > 960 - 230 || p.y < 10) return std::nullopt;
    return lb::render::ReadPixel(static_cast<int>(p.x), 960 - static_cast<int>(p.y));
  };
  // Near to far the face only brightens (one picture stretched over the length): slabs
  // stacked one per segment would start dark again at every seam.
  auto nearMark = [&](float y) {
    for (auto& m : tile->points)
      if (m && m->gameObject()->activeSelf() && std::fabs(m->localPosition().y - y) < 0.1f) return true;
    return false;
  };
  float last = -1;
  int samples = 0;
  for (float f = 0.06f; f <= 0.94f; f += 0.01f) {
    const std::optional<lb::Color> seen = pixelAt(0, f * length);
    if (!seen || nearMark(f * length)) continue;
    const lb::Color c = *seen;
    ++samples;
    EXPECT_GT(c.b, c.r + 0.2f) << "not the tile's blue at " << f;
    if (last >= 0) {
      EXPECT_GT(Brightness(c), last - 0.06f) << "a seam at " << f;
    }
    last = Brightness(c);
  }
  EXPECT_GT(samples, 30);
  // Every beat mark in sight is drawn whole across the tile, not cut by the face it lies on:
  // at every point across, some pixel of the mark's few rows is white.
  int shownMarks = 0;
  for (auto& m : tile->points) {
    if (!m || !m->gameObject()->activeSelf()) continue;
    for (float x = -1.7f; x <= 1.7f; x += 0.34f) {
      bool seen = false, white = false;
      for (float dy = -0.08f; dy <= 0.08f; dy += 0.01f) {
        const std::optional<lb::Color> c = pixelAt(x, m->localPosition().y + dy);
        seen = seen || c;
        white = white || (c && IsMark(*c));
      }
      if (!seen) continue;
      ++shownMarks;
      EXPECT_TRUE(white) << "mark cut at x " << x << " of the mark at " << m->localPosition().y;
    }
  }
  EXPECT_GT(shownMarks, 0);
  lb::render::Close();
}

}  // namespace

namespace {

// Screen points down the middle of every lane at the given distances along the track, on
// screen, clear of the ball and of the shade behind the display.
std::vector<std::pair<int, int>> LanePoints(LevelHarness& level, const std::vector<float>& along) {
  const lb::Camera& cam = *level.scene().camera;
  const lb::Vector3 ball = cam.WorldToScreenPoint(level.ball()->ballTs->position());
  std::vector<std::pair<int, int>> points;
  for (const char* lane : {"Plane0", "Plane1", "Plane2", "Plane3"}) {
    const lb::Bounds b = lb::GameObject::Find(lane)->GetComponent<lb::MeshRenderer>()->bounds();
    for (float z : along) {
      const lb::Vector3 p = cam.WorldToScreenPoint({b.center.x, b.max().y, z});
      const int x = static_cast<int>(p.x), y = 960 - static_cast<int>(p.y);
      if (x >= 0 && x < 540 && y > 230 && y < 960 && std::hypot(p.x - ball.x, p.y - ball.y) > 80) points.emplace_back(x, y);
    }
  }
  return points;
}

std::vector<lb::Color> PixelsAt(const std::vector<std::pair<int, int>>& points) {
  std::vector<lb::Color> seen;
  for (auto [x, y] : points) seen.push_back(lb::render::ReadPixel(x, y));
  return seen;
}

// A lane's lit plane lies on its floor and slides back along the track when the colours
// change; wherever it has got to, it shows over the floor's glass, evenly, not under it.
TEST(GameplayScreen, ALitLaneShowsOverItsFloorWhereverItHasSlid) {
  LevelHarness level(ArtLevel("heavy.json"));
  lb::render::EnsureSystems();
  ASSERT_TRUE(lb::render::UseOffscreen(540, 960));
  std::vector<Tinted*> lights;
  for (Tinted* t : lb::FindObjectsOfType<Tinted>())
    if (t->gameObject()->name() == "Light") lights.push_back(t);
  ASSERT_EQ(lights.size(), 4u);
  const auto points = LanePoints(level, {-8, -4, 10, 30});
  ASSERT_GE(points.size(), 8u);
  auto frame = [&](float slide, float alpha) {
    for (Tinted* t : lights) {
      lb::Vector3 lp = t->transform()->localPosition();
      lp.z = slide;
      t->transform()->SetLocalPosition(lp);
      t->SetAlpha(alpha);
    }
    level.RunFrames(1);
    return PixelsAt(points);
  };
  const std::vector<lb::Color> dark = frame(0, 0), lit = frame(0, 0.45f);
  // Under the floor's glass the light would brighten a lane by a few hundredths at most.
  for (size_t i = 0; i < points.size(); ++i) EXPECT_GT(Brightness(lit[i]), Brightness(dark[i]) + 0.1f) << "point " << i;
  for (float slide : {2.f, 5.5f, 8.f, 11.f}) {
    const std::vector<lb::Color> seen = frame(slide, 0.45f);
    for (size_t i = 0; i < points.size(); ++i)
      EXPECT_NEAR(Brightness(seen[i]), Brightness(lit[i]), 2.f / 255) << "slid " << slide << ", point " << i;
  }
  lb::render::Close();
}

// The climax veil lies flat on the floors a long way down the track: every lane under it
// takes its colour, as evenly far away as near.
TEST(GameplayScreen, TheClimaxVeilsTheTrackEvenly) {
  LevelHarness level(ArtLevel("heavy.json"));
  lb::render::EnsureSystems();
  ASSERT_TRUE(lb::render::UseOffscreen(540, 960));
  lb::GameObject* climax = nullptr;
  for (auto* r : lb::FindObjectsOfType<lb::MeshRenderer>(true))
    if (r->gameObject()->name() == "Climax") climax = r->gameObject();
  ASSERT_TRUE(climax);
  std::vector<float> along;
  for (float z = 4; z < 110; z += 7) along.push_back(z);
  const auto points = LanePoints(level, along);
  ASSERT_GE(points.size(), 16u);
  auto frame = [&](bool on) {
    climax->SetActive(on);
    level.RunFrames(1);
    return PixelsAt(points);
  };
  const std::vector<lb::Color> off = frame(false), on = frame(true);
  // Over the glass a quarter of pink lifts red by about a tenth; under it, by a few hundredths.
  for (size_t i = 0; i < points.size(); ++i)
    EXPECT_GT(on[i].r, off[i].r + 0.08f) << "at " << points[i].first << "," << points[i].second;
  lb::render::Close();
}

}  // namespace
