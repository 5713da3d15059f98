// What a person sees on the flow's screens, rendered offscreen from whole headless runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/texture.h"
#include "game/flow/level_flow.h"
#include "game/flow/game_run.h"
#include "tests/storage/temp_folder.h"

namespace {

struct Screens : ::testing::Test {
  lb::test::TempFolder folder{"screens"};
  const std::filesystem::path& data = folder.path();
  std::shared_ptr<lb::Texture2D> Shot(GameOptions o) {
    o.headless = true;
    o.dataDir = data.string();
    o.contentDir = std::string(LB_BINARY_DIR) + "/content";
    o.screenshot = (data / "shot.png").string();
    EXPECT_EQ(RunGame(o), 0);
    return lb::Texture2D::LoadFile(o.screenshot);
  }
  // Pixels of the 1080 x 1920 frame within a box (canvas units from the centre) close to c.
  static int Near(const lb::Texture2D& t, lb::Vector2 centre, lb::Vector2 size, lb::Color c) {
    int n = 0;
    for (int y = static_cast<int>(960 - centre.y - size.y / 2); y < static_cast<int>(960 - centre.y + size.y / 2); ++y)
      for (int x = static_cast<int>(540 + centre.x - size.x / 2); x < static_cast<int>(540 + centre.x + size.x / 2); ++x) {
        lb::Color p = t.GetPixel(x, y);
        if (std::abs(p.r - c.r) < 0.08f && std::abs(p.g - c.g) < 0.08f && std::abs(p.b - c.b) < 0.08f) ++n;
      }
    return n;
  }
  // Pixels of a lit star's golds.
  static int Warm(const lb::Texture2D& t, lb::Vector2 centre, lb::Vector2 size) {
    int n = 0;
    for (int y = static_cast<int>(960 - centre.y - size.y / 2); y < static_cast<int>(960 - centre.y + size.y / 2); ++y)
      for (int x = static_cast<int>(540 + centre.x - size.x / 2); x < static_cast<int>(540 + centre.x + size.x / 2); ++x) {
        lb::Color p = t.GetPixel(x, y);
        if (p.r > 0.85f && p.g > 0.45f && p.g < 0.97f && p.b < 0.5f) ++n;
      }
    return n;
  }
};

TEST_F(Screens, TheResultsOfAWinShowTheScoreTheLitStarsAndTheNextButton) {
  GameOptions o;
  o.autoplay = true;
  o.plays = 1;
  auto shot = Shot(o);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width(), 1080);
  const lb::Color pink{1, 0.31f, 0.64f, 1}, white{1, 1, 1, 1};
  EXPECT_GT(Near(*shot, {0, -700}, {500, 120}, pink), 40000);   // the NEXT button
  // Three lit stars: gold star shapes, the corners of their boxes still the backdrop.
  for (float x : {-200.f, 0.f, 200.f}) {
    EXPECT_GT(Warm(*shot, {x, 680}, {140, 140}), 5000) << x;
    EXPECT_EQ(Warm(*shot, {x - 65, 745}, {20, 20}), 0) << x;
  }
  EXPECT_GT(Near(*shot, {0, 360}, {400, 120}, white), 1500);    // the score's digits
}

TEST_F(Screens, TheHomeScreenShowsTheSongAndInvitesADrag) {
  GameOptions o;
  o.stopAtHome = true;
  auto shot = Shot(o);
  ASSERT_TRUE(shot);
  const lb::Color white{1, 1, 1, 1};
  EXPECT_GT(Near(*shot, {0, 620}, {900, 100}, white), 2000);   // the title
  EXPECT_GT(Near(*shot, {0, -560}, {700, 90}, white), 2000);   // "DRAG TO PLAY"
}

TEST_F(Screens, TheStartUpScreenSaysLoadingOnceWithItsPercentage) {
  GameOptions o;
  o.frames = 3;
  auto shot = Shot(o);
  ASSERT_TRUE(shot);
  const lb::Color white{1, 1, 1, 1};
  EXPECT_GT(Near(*shot, {0, -680}, {600, 80}, white), 1500);  // "Loading...0%"
  // Above the bar only the backdrop's specks: no second "Loading" in letters of its own.
  EXPECT_LT(Near(*shot, {0, -300}, {700, 120}, white), 200);
}

TEST_F(Screens, TheHomeScreensDieTurnsClearOfTheButtonsAtTheTop) {
  GameOptions o;
  o.stopAtHome = true;
  auto shot = Shot(o);
  ASSERT_TRUE(shot);
  int inButtons = 0, below = 0;
  for (int y = 0; y < 1920; ++y)
    for (int x = 0; x < 1080; ++x) {
      const lb::Color p = shot->GetPixel(x, y);
      // The die's pips: blue-cyan dots, darker than the bars' lit tops.
      if (!(p.b > 0.45f && p.g > 0.3f && p.b > p.r + 0.25f && p.r < 0.35f)) continue;
      const float cx = static_cast<float>(x) - 540, cy = 960 - static_cast<float>(y);
      // Daily Bonus and Missions above the bars; the die's place below the left ones.
      if (std::abs(std::abs(cx) - 440) < 75 && cy > 545 && cy < 635) ++inButtons;
      if (cx < -330 && cy > 150 && cy < 350) ++below;
    }
  EXPECT_EQ(inButtons, 0);
  EXPECT_GT(below, 200);
}

TEST_F(Screens, ThePausePanelCoversTheLevelWithItsTwoButtons) {
  GameOptions o;
  o.autoplay = true;
  o.frames = 720;
  o.onFrame = [](long long frame) {
    if (frame == 700 && LevelFlow::Instance) LevelFlow::Instance->PressPause();
  };
  auto shot = Shot(o);
  ASSERT_TRUE(shot);
  const lb::Color pink{1, 0.31f, 0.64f, 1}, white{1, 1, 1, 1};
  EXPECT_GT(Near(*shot, {0, 20}, {460, 110}, pink), 30000);  // RESUME
  EXPECT_GT(Near(*shot, {0, 220}, {500, 100}, white), 2000);  // "PAUSED"
  EXPECT_GT(Near(*shot, {0, -180}, {300, 100}, white), 1000); // QUIT's label
}

}  // namespace
