#pragma once
// Tuning the game to the player's speakers: a click track they tap along to gives the offset
// between when the mixer passes a beat and when they hear it ("audioOffsetMs"), and a second
// page lets them nudge it while a short loop plays. The level clock plays against the song as
// heard: the mixer's position minus the device's output latency minus this offset.
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "game/gameplay/level_clock.h"
#include "game/gameplay/view_slots.h"

namespace lb {
class AudioSource;
class GameObject;
}  // namespace lb

namespace AudioCalibration {

inline constexpr const char* OffsetKey = LevelClock::PlayerOffsetKey;
inline constexpr double FirstClickSec = 2.0;
inline constexpr double ClickEverySec = 0.5;
inline constexpr int Clicks = 16;
inline constexpr double WindowMs = 200;  // a tap further from every click is not an answer to one
inline constexpr int MaxOffsetMs = LevelClock::MaxPlayerOffsetMs;
inline constexpr int NudgeStepMs = 5;

// Seconds after the page opens at which each click is heard.
std::vector<double> ClickTimes();
// The median of tap minus nearest click over the taps within the window, in whole ms and
// clamped; none when no tap answered a click. Both lists in seconds on one clock.
std::optional<int> OffsetFromTaps(const std::vector<double>& clicks, const std::vector<double>& taps);
int StoredOffsetMs();
void StoreOffsetMs(int ms);
// The click track of the first page: silence, then a short bright click at every time.
lb::AudioClipPtr ClickTrack(const std::vector<double>& clickTimes, double lengthSec);

}  // namespace AudioCalibration

// The tap-along page. Taps (a touch on "TapArea" or "space") are timed on the click track's
// own audio clock, so a busy frame moves a tap by at most one frame, never the clicks.
class CalibrationPage : public lb::Component {
public:
  lb::AudioSource* clicks = nullptr;
  TextSlot* count = nullptr;   // "3 / 16"
  TextSlot* result = nullptr;  // the offset found, or the hint to try again
  lb::GameObject* afterButtons = nullptr;  // retry, fine-tune, done: shown once the track ends
  std::vector<double> taps;   // heard-time seconds of each tap
  std::optional<int> found;

  void Begin();
  void Tap();
  void Update() override;

private:
  bool finished_ = false;
};

// The nudge page: a looping click with a flash drawn where the offset says it is heard.
class CalibrationNudge : public lb::Component {
public:
  lb::AudioSource* loop = nullptr;
  TextSlot* value = nullptr;
  lb::GameObject* flash = nullptr;
  void Nudge(int steps);
  void Update() override;
};

// Builds both pages on a canvas of their own ("Calibration") and starts the tap page.
// onClose runs when the player leaves (Done or the back button).
lb::GameObject* OpenCalibration(std::function<void()> onClose = {});
