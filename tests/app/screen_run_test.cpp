// Each screen opened alone by `lanebeat screen NAME`, as a person looking at it sees it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/render/texture.h"
#include "tests/storage/temp_folder.h"
#include "tests/support/virtual_display.h"

namespace {

struct Mark {
  lb::Vector2 centre, size;  // canvas units from the frame's centre
  lb::Color color;
  int atLeast;               // pixels of that colour in the box
};

struct ScreenCase {
  const char* name;
  Mark mark;
};

const lb::Color kPink{1, 0.31f, 0.64f, 1}, kWhite{1, 1, 1, 1}, kCyan{0.27f, 0.88f, 1, 1}, kHeart{1, 0.33f, 0.43f, 1},
                kGold{1, 0.7f, 0.25f, 1}, kEasy{0.004f, 1, 0.651f, 1};

// Canvas units scale with the picture: a window's frame is smaller than the 1080 x 1920 canvas.
int Near(const lb::Texture2D& t, const Mark& m) {
  int n = 0;
  const float k = static_cast<float>(t.width()) / 1080.f, cx = static_cast<float>(t.width()) / 2, cy = static_cast<float>(t.height()) / 2;
  for (int y = static_cast<int>(cy - k * (m.centre.y + m.size.y / 2)); y < static_cast<int>(cy - k * (m.centre.y - m.size.y / 2)); ++y)
    for (int x = static_cast<int>(cx + k * (m.centre.x - m.size.x / 2)); x < static_cast<int>(cx + k * (m.centre.x + m.size.x / 2)); ++x) {
      const lb::Color p = t.GetPixel(x, y);
      if (std::abs(p.r - m.color.r) < 0.1f && std::abs(p.g - m.color.g) < 0.1f && std::abs(p.b - m.color.b) < 0.1f) ++n;
    }
  return n;
}

class ScreenRuns : public ::testing::TestWithParam<ScreenCase> {
protected:
  lb::test::TempFolder dir;
  // Exit code of `lanebeat screen ARGS`, its picture in shot.
  int Run(const std::string& args) {
    const std::string cmd = std::string(LB_BINARY_DIR) + "/bin/lanebeat screen " + args + " --content-dir " + LB_BINARY_DIR +
                            "/content --screenshot " + shot().string() + " >" + (dir.path() / "out.txt").string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path shot() const { return dir.path() / "shot.png"; }
  std::string Output() const {
    std::stringstream s;
    s << std::ifstream(dir.path() / "out.txt").rdbuf();
    return s.str();
  }
};

TEST_P(ScreenRuns, OpensAloneAndShowsItsMark) {
  const ScreenCase& c = GetParam();
  ASSERT_EQ(Run(c.name), 0) << Output();
  auto t = lb::Texture2D::LoadFile(shot().string());
  ASSERT_TRUE(t);
  ASSERT_EQ(t->width(), 1080);
  ASSERT_EQ(t->height(), 1920);
  EXPECT_GE(Near(*t, c.mark), c.mark.atLeast);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenRuns,
                         ::testing::Values(ScreenCase{"loading", {{0, 300}, {700, 160}, kWhite, 2000}},        // the title
                                           ScreenCase{"home", {{0, -560}, {700, 90}, kWhite, 2000}},           // "DRAG TO PLAY"
                                           ScreenCase{"level", {{-440, 880}, {80, 70}, kHeart, 800}},          // the first life
                                           ScreenCase{"pause", {{0, 20}, {460, 110}, kPink, 30000}},           // RESUME
                                           ScreenCase{"revive", {{0, -218}, {460, 110}, kPink, 30000}},        // REVIVE
                                           ScreenCase{"results", {{0, 680}, {140, 140}, kGold, 1500}},         // a lit star
                                           ScreenCase{"loading-game", {{0, 40}, {200, 60}, kEasy, 500}}),      // the difficulty, in its colour
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

class ScreenFixtures : public ScreenRuns {};

TEST_F(ScreenFixtures, TheFixtureFileDecidesWhatTheScreenShows) {
  // The results screen lights its stars by default (above); a fixture of no stars lights none.
  const auto fixture = dir.path() / "none.json";
  std::ofstream(fixture) << R"({"outcome": {"starcount": 0, "point": 10}})";
  ASSERT_EQ(Run("results --fixture " + fixture.string()), 0) << Output();
  EXPECT_LT(Near(*lb::Texture2D::LoadFile(shot().string()), {{0, 680}, {140, 140}, kGold, 0}), 100);
}

TEST_F(ScreenFixtures, AnUnknownScreenOrABadFixtureIsRefusedWithTheList) {
  EXPECT_EQ(Run("nowhere"), 2);
  EXPECT_NE(Output().find("results"), std::string::npos);
  const auto fixture = dir.path() / "bad.json";
  std::ofstream(fixture) << R"({"stored": {"notAKey": 1}})";
  EXPECT_EQ(Run("home --fixture " + fixture.string()), 2);
  EXPECT_NE(Output().find("notAKey"), std::string::npos);
  std::ofstream(fixture) << "{ not json";
  EXPECT_EQ(Run("home --fixture " + fixture.string()), 2);
}

TEST_F(ScreenFixtures, OpensInARealWindowAndTakesThePictureFromIt) {
  if (!lb::test::VirtualDisplay::Installed())
    GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs the xvfb package): the window mode is not tested";
  lb::test::VirtualDisplay x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string cmd = "DISPLAY=" + x.display() + " SDL_VIDEODRIVER=x11 " + LB_BINARY_DIR + "/bin/lanebeat screen home --window --content-dir " +
                          LB_BINARY_DIR + "/content --screenshot " + shot().string() + " >" + (dir.path() / "out.txt").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "display " << x.display() << "\n" << Output();
  auto t = lb::Texture2D::LoadFile(shot().string());
  ASSERT_TRUE(t) << Output();
  // The window's frame, smaller than the canvas and of its shape, with the home screen's first life.
  EXPECT_LT(t->width(), 1080);
  EXPECT_NEAR(static_cast<float>(t->height()) / static_cast<float>(t->width()), 16.f / 9.f, 0.01f);
  EXPECT_GE(Near(*t, {{-440, 880}, {80, 70}, kHeart, 0}), 150);
}

// The display going away under a running window (its server stops) ends the game with a
// line saying so and exit code 1, not a crash in the program's teardown, and the screen's
// own data folder goes with it.
TEST_F(ScreenFixtures, TheGameEndsCleanlyWhenItsDisplayGoesAway) {
  if (!lb::test::VirtualDisplay::Installed())
    GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs the xvfb package): the window mode is not tested";
  std::optional<lb::test::VirtualDisplay> x;
  x.emplace();
  ASSERT_FALSE(x->display().empty()) << "Xvfb did not start";
  const auto code = dir.path() / "code.txt";
  const auto tmp = dir.path() / "tmp";
  std::filesystem::create_directories(tmp);
  const std::string cmd = "(TMPDIR=" + tmp.string() + " DISPLAY=" + x->display() + " SDL_VIDEODRIVER=x11 LANEBEAT_FPS=1 " + LB_BINARY_DIR + "/bin/lanebeat screen home --content-dir " +
                          LB_BINARY_DIR + "/content >" + (dir.path() / "out.txt").string() + " 2>&1; echo $? >" + code.string() + ") &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Frames are counted once the window has run five seconds.
  auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) ::usleep(50000);
    return done();
  };
  ASSERT_TRUE(waitFor([&] { return Output().find("frames a second") != std::string::npos; })) << Output();
  x.reset();
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(code) && std::filesystem::file_size(code) > 0; })) << Output();
  int exitCode = -1;
  std::ifstream(code) >> exitCode;
  EXPECT_EQ(exitCode, 1) << Output();
  EXPECT_NE(Output().find("the connection to the display is lost"), std::string::npos) << Output();
  EXPECT_NE(Output().find(tmp.string()), std::string::npos) << "the data folder was not made under TMPDIR\n" << Output();
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the screen's data folder was left behind";
}

}  // namespace
