// The level clock against music positions of every kind: steady, late, stalled, reported in
// device blocks, offset, silent.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

#include "game/gameplay/level_clock.h"

namespace {

constexpr double kFrame = 1.0 / 60;

LevelClock Running(double at = 0) {
  LevelClock c;
  c.Reset(at);
  c.Start();
  return c;
}

TEST(GameplayLevelClock, KeepsToSteadyMusicAndRunsOnAloneWhileItIsSilent) {
  LevelClock c = Running();
  double music = 0;
  for (int i = 0; i < 600; ++i) {
    music += kFrame;
    c.Advance(kFrame, music);
  }
  EXPECT_NEAR(c.time(), music, 1e-9);
  for (int i = 0; i < 60; ++i) c.Advance(kFrame, std::nullopt);
  EXPECT_NEAR(c.time(), music + 1, 1e-9);
  // Stopped, or a paused frame (no game time): it stands.
  c.Advance(0, music + 5);
  EXPECT_NEAR(c.time(), music + 1, 1e-9);
  c.Stop();
  c.Advance(kFrame, music + 5);
  EXPECT_NEAR(c.time(), music + 1, 1e-9);
}

TEST(GameplayLevelClock, SmoothsSmallGapsJumpsLargeOnesAndNeverRunsBackwards) {
  struct Case {
    const char* name;
    double musicAhead;  // the music's lead over the clock before the frame
    bool snaps;
  };
  for (const Case& k : {Case{"a little behind: smoothed", 0.010, false}, Case{"a long frame lost: jumps", 0.200, true},
                        Case{"a little ahead: smoothed", -0.010, false}, Case{"far ahead: holds still", -0.300, true}}) {
    SCOPED_TRACE(k.name);
    LevelClock c = Running(10);
    double music = 10 + k.musicAhead;
    double last = c.time();
    bool snappedOnce = false;
    for (int i = 0; i < 120; ++i) {
      music += kFrame;
      c.Advance(kFrame, music);
      snappedOnce |= c.snapped();
      EXPECT_GE(c.time(), last);
      last = c.time();
      if (i == 0 && !k.snaps) {
        EXPECT_NEAR(c.time(), music - k.musicAhead * (1 - LevelClock::kFollow), 1e-9);
      }
    }
    EXPECT_EQ(snappedOnce, k.snaps);
    EXPECT_NEAR(c.time(), music, 1e-4);  // caught up within two seconds either way
  }
}

TEST(GameplayLevelClock, FollowsWhatIsHeardLessTheOffsetAndThroughDeviceBlocks) {
  // A device that reports its position in 512-frame blocks at 48 kHz, 21 ms behind what
  // the mixer has mixed; frames of 4 to 50 ms.
  const double block = 512.0 / 48000;
  LevelClock c = Running();
  c.offset = 0.021;
  c.sourceStep = block;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> step(0.004, 0.050);
  double heard = 0, worst = 0;
  for (int i = 0; i < 3000; ++i) {
    const double dt = step(rng);
    heard += dt;
    const double reported = std::floor(heard / block) * block + c.offset;
    c.Advance(dt, reported);
    if (i > 10) worst = std::max(worst, std::fabs(c.time() - heard));
  }
  EXPECT_LT(worst, 0.002);
}

}  // namespace
