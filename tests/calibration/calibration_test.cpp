// The offset from taps along a click track: the median lag of the taps that answer a click,
// and the page that times real presses on the click track's own audio clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/ui_probe.h"
#include "game/calibration/audio_calibration.h"
#include "game/gameplay/sliders.h"
#include "game/scenes/level_sim.h"
#include "tests/gameplay/fixtures.h"

namespace {
namespace fs = std::filesystem;
using namespace AudioCalibration;

std::vector<double> TapsAt(double lagMs, const std::vector<int>& which) {
  std::vector<double> taps;
  const auto clicks = ClickTimes();
  for (int i : which) taps.push_back(clicks[size_t(i)] + lagMs / 1000.0);
  return taps;
}

TEST(CalibrationOffset, MedianOfTheTapsThatAnswerAClick) {
  const auto clicks = ClickTimes();
  ASSERT_EQ(clicks.size(), 16u);
  EXPECT_DOUBLE_EQ(clicks.front(), 2.0);
  EXPECT_DOUBLE_EQ(clicks[1] - clicks[0], 0.5);
  struct Case {
    const char* name;
    std::vector<double> taps;
    std::optional<int> expect;
  };
  std::vector<double> mixed = TapsAt(40, {0, 1, 2, 3, 4});
  mixed.push_back(clicks[5] + 0.25);   // between two clicks: no answer to either
  mixed.push_back(clicks[6] - 0.210);  // just outside the window
  mixed.push_back(0.3);                // before the first click
  std::vector<double> clampHigh = {clicks[0] + 0.199, clicks[1] + 0.199};
  const Case cases[] = {
      {"steady lag", TapsAt(37, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), 37},
      {"early taps", TapsAt(-62, {2, 5, 9}), -62},
      {"taps far off are ignored", mixed, 40},
      {"no tap answers", {0.1, clicks[3] + 0.25}, std::nullopt},
      {"no taps", {}, std::nullopt},
      {"even count takes the middle two", {clicks[0] + 0.010, clicks[1] + 0.020}, 15},
      {"whole ms", TapsAt(12.6, {0, 1, 2}), 13},
      {"window edge kept", clampHigh, 199},
  };
  for (const auto& c : cases) EXPECT_EQ(OffsetFromTaps(clicks, c.taps), c.expect) << c.name;
}

class CalibrationPageTest : public ::testing::Test {
protected:
  CalibrationPageTest() : engine_(lb::EngineConfig{.simulated = true, .frameDt = 1.0 / 60.0}) {
    data_ = fs::path(LB_BINARY_DIR) / "test-tmp" / "calibration";
    fs::remove_all(data_);
    fs::create_directories(data_);
    lb::SetPersistentDataPath(data_);
    lb::PlayerPrefs::Open(data_);
    lb::Resources::SetContentDir(fs::path(LB_BINARY_DIR) / "content");
    lb::Audio::Init({});
  }
  ~CalibrationPageTest() override {
    lb::Audio::Shutdown();
    lb::PlayerPrefs::Close();
  }
  lb::Vector2 Centre(const std::string& name) {
    auto all = lb::ui_probe::VisibleObjects();
    const lb::UiObject* o = lb::ui_probe::FindTappable(all, name, 0);
    EXPECT_NE(o, nullptr) << name;
    return o ? lb::ui_probe::CanvasToScreen({o->rect.x + o->rect.width / 2, o->rect.y + o->rect.height / 2})
             : lb::Vector2{};
  }
  lb::Engine engine_;
  fs::path data_;
};

TEST_F(CalibrationPageTest, PressesAtAKnownLagGiveThatLagAndAreStored) {
  bool closed = false;
  lb::GameObject* root = OpenCalibration([&] { closed = true; });
  engine_.RunFrames(1);
  const lb::AudioSource* track = root->GetComponent<CalibrationPage>()->clicks;
  // The player hears the clicks as the track plays: the finger follows its clock.
  auto runToHeard = [&](double t) {
    while (track->time() < t) engine_.RunFrames(1);
  };
  const lb::Vector2 area = Centre("TapArea");
  // A finger 70 ms behind every click, some clicks missed, one stray press mid-way.
  for (int i = 0; i < Clicks; ++i) {
    if (i % 5 == 4) continue;
    runToHeard(ClickTimes()[size_t(i)] + 0.070);
    lb::Input::InjectPointerDown(area);
    engine_.RunFrames(1);
    lb::Input::InjectPointerUp(area);
    if (i == 7) {
      runToHeard(ClickTimes()[size_t(i)] + 0.25);
      lb::Input::InjectKey("space");
    }
  }
  engine_.RunFrames(120);
  // The press lands at the first frame at or after the lag: within a frame of it.
  EXPECT_NEAR(StoredOffsetMs(), 70, 1000.0 / 60.0 + 1);
  EXPECT_EQ(lb::PlayerPrefs::GetInt(OffsetKey, -999), StoredOffsetMs());

  // The nudge page moves the stored offset in 5 ms steps and keeps it within its bounds.
  const int before = StoredOffsetMs();
  lb::Input::InjectPointerDown(Centre("CalibrateNudge"));
  engine_.RunFrames(1);
  lb::Input::InjectPointerUp(Centre("CalibrateNudge"));
  engine_.RunFrames(2);
  for (int i = 0; i < 3; ++i) {
    lb::Vector2 plus = Centre("NudgePlus");
    lb::Input::InjectPointerDown(plus);
    engine_.RunFrames(1);
    lb::Input::InjectPointerUp(plus);
    engine_.RunFrames(1);
  }
  EXPECT_EQ(StoredOffsetMs(), before + 15);
  StoreOffsetMs(10000);
  EXPECT_EQ(StoredOffsetMs(), MaxOffsetMs);
  lb::Input::InjectPointerDown(Centre("CalibrateDone"));
  engine_.RunFrames(1);
  lb::Input::InjectPointerUp(Centre("CalibrateDone"));
  engine_.RunFrames(2);
  EXPECT_TRUE(closed);
}

// The level plays against the song as heard: with the player's offset the track leads (or
// trails) the mixer by exactly that much, and every landing is on the heard beat.
TEST(LevelWithPlayerOffset, EveryLandingIsOnTheBeatAsHeard) {
  for (int offset : {-300, -120, 0, 80, 300}) {
    for (const char* fixture : {"dense.json", "long.json"}) {
      LevelSimOptions o;
      o.beatMapJson = Fixture(fixture);
      o.offsetMs = offset;
      double worstLead = 0, firstHeard = -1;
      o.afterFrame = [&](long long) {
        const Sliders* s = Sliders::sliders;
        if (!s || !s->audio || !s->audio->isPlaying() || !s->levelClock.running()) return;
        if (firstHeard < 0) firstHeard = s->audio->time();
        const double lead = s->levelClock.time() - (s->audio->time() + s->audio_delay_time);
        worstLead = std::max(worstLead, std::abs(lead + offset / 1000.0));
      };
      const LevelSimResult r = RunLevelSimulation(o);
      EXPECT_TRUE(r.if_success) << offset << " " << fixture;
      EXPECT_EQ(r.misses, 0) << offset << " " << fixture;
      EXPECT_LE(r.max_landing_error_ms, 1000.f / 60.f + 0.5f) << offset << " " << fixture;
      EXPECT_LT(worstLead, 0.002) << offset << " " << fixture;
      // The song starts from its first sample whichever way the offset leans.
      EXPECT_LT(firstHeard, 1.0 / 60.0 + 1e-3) << offset << " " << fixture;
    }
  }
}

TEST(LevelWithPlayerOffset, TheStoredOffsetIsTheDefault) {
  LevelClock::StorePlayerOffsetMs(150);
  LevelSimOptions o;
  o.beatMapJson = Fixture("plain.json");
  double lead = 0;
  o.afterFrame = [&](long long) {
    const Sliders* s = Sliders::sliders;
    if (s && s->audio && s->audio->isPlaying() && s->levelClock.running())
      lead = s->levelClock.time() - (s->audio->time() + s->audio_delay_time);
  };
  EXPECT_TRUE(RunLevelSimulation(o).if_success);
  EXPECT_NEAR(lead, -0.150, 0.002);
  LevelClock::StorePlayerOffsetMs(0);
}

}  // namespace
