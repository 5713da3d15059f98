// The level's visuals as a player sees them, from whole headless runs of the first song.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/core/application.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"
#include "game/flow/game_run.h"
#include "game/gameplay/sliders.h"
#include "tests/storage/temp_folder.h"

namespace {

// A box in canvas units from the centre of the 1080 x 1920 frame.
struct Box {
  float x, y, w, h;
};

int Count(const lb::Texture2D& t, Box b, const std::function<bool(lb::Color)>& pick) {
  int n = 0;
  for (int y = static_cast<int>(960 - b.y - b.h / 2); y < static_cast<int>(960 - b.y + b.h / 2); ++y)
    for (int x = static_cast<int>(540 + b.x - b.w / 2); x < static_cast<int>(540 + b.x + b.w / 2); ++x)
      if (pick(t.GetPixel(x, y))) ++n;
  return n;
}

int Changed(const lb::Texture2D& a, const lb::Texture2D& b, Box box) {
  int n = 0;
  for (int y = static_cast<int>(960 - box.y - box.h / 2); y < static_cast<int>(960 - box.y + box.h / 2); ++y)
    for (int x = static_cast<int>(540 + box.x - box.w / 2); x < static_cast<int>(540 + box.x + box.w / 2); ++x) {
      const lb::Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.15f) ++n;
    }
  return n;
}

// The bars' tops and the countdown's digits, fading in or lit.
bool Cyan(lb::Color c) { return c.b > 0.45f && c.g > 0.4f && c.g > c.r + 0.2f; }

struct VisualScreens : ::testing::Test {
  lb::test::TempFolder folder{"visuals"};
  // Runs the first song with the bot and keeps a picture at each of `at` (seconds of play).
  std::map<float, std::shared_ptr<lb::Texture2D>> Shots(std::vector<float> at) {
    GameOptions o;
    o.headless = true;
    o.autoplay = true;
    o.dataDir = folder.path().string();
    o.contentDir = std::string(LB_BINARY_DIR) + "/content";
    o.screenshot = (folder.path() / "last.png").string();
    o.frames = 60 * 60;
    std::map<float, std::shared_ptr<lb::Texture2D>> shots;
    long long started = -1;
    size_t next = 0;
    o.onFrame = [&](long long frame) {
      if (started < 0 && Sliders::sliders && Sliders::sliders->StartPlay) started = frame;
      if (started < 0 || next >= at.size()) return;
      const long long due = started + static_cast<long long>(at[next] * 60);
      // Headless runs draw nothing until asked: from the frame before the picture on.
      if (frame == due - 1 && !lb::render::IsOpen()) lb::render::UseOffscreen(1080, 1920);
      if (frame < due) return;
      const std::string dir = std::string(LB_BINARY_DIR) + "/screens";
      std::filesystem::create_directories(dir);
      const std::string file = dir + "/level_visuals_" + std::to_string(static_cast<int>(at[next] * 10)) + ".png";
      if (lb::render::SaveScreenshot(file)) shots[at[next]] = lb::Texture2D::LoadFile(file);
      if (++next == at.size()) lb::Application::Quit(0);
      else lb::render::Close();  // drawing every frame in between would cost more than the run
    };
    EXPECT_EQ(RunGame(o), 0);
    return shots;
  }
};

TEST_F(VisualScreens, MidSongTheBarsOnBothSidesOfTheTrackFollowTheMusic) {
  auto shots = Shots({9.f, 9.25f});
  ASSERT_EQ(shots.size(), 2u);
  const lb::Texture2D& a = *shots[9.f];
  const lb::Texture2D& b = *shots[9.25f];
  const Box leftBars{-360, 480, 200, 200}, rightBars{360, 480, 200, 200};
  for (Box bars : {leftBars, rightBars}) {
    EXPECT_GT(Count(a, bars, Cyan), 300) << bars.x;  // the bars' lit tops
    EXPECT_GT(Changed(a, b, bars), 300) << bars.x;   // a quarter of a second later they stand otherwise
  }
}

TEST_F(VisualScreens, ANewPlayersLevelCountsThreeTwoOneBelowTheBallAndThenClears) {
  auto shots = Shots({1.4f, 4.f});
  ASSERT_EQ(shots.size(), 2u);
  const Box digits{0, -560, 300, 240};
  EXPECT_GT(Count(*shots[1.4f], digits, Cyan), 1500);
  EXPECT_EQ(Count(*shots[4.f], digits, Cyan), 0);
}

}  // namespace
