/*
 * Measures how late the player taps to a click track and stores the result as the player's audio
 * offset, then lets them fine-tune it. OpenCalibration builds both pages, wires the two components
 * to their audio sources and starts the first run. During a run Tap collects heard times; when the
 * track ends, CalibrationPage::Update turns them into one offset through OffsetFromTaps and stores
 * it. The second page loops a single click, and CalibrationNudge flashes a light shifted by the
 * stored offset, so the player can step it until light and sound agree. The stored offset is what
 * links the two pages.
 */
#include "game/calibration/audio_calibration.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/storage/player_prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/flow/flow_ui.h"
#include "game/look/language_manager.h"
#include "game/tables/all_tables.h"
#include "game/core/asset_names.h"

namespace AudioCalibration {

// Used both to render the track and to score the taps, so the two cannot drift apart.
std::vector<double> ClickTimes() {
  std::vector<double> t;
  for (int i = 0; i < Clicks; ++i) t.push_back(FirstClickSec + ClickEverySec * i);
  return t;
}

// Pairs each tap with its nearest click and keeps the signed distance in milliseconds: positive
// for a late tap, negative for an early one. Taps outside WindowMs of any click are dropped, and
// nullopt means that none were left.
std::optional<int> OffsetFromTaps(const std::vector<double>& clicks, const std::vector<double>& taps) {
  std::vector<double> lags;
  for (double tap : taps) {
    double best = 1e9;
    for (double c : clicks)
      if (std::abs(tap - c) < std::abs(best)) best = tap - c;
    if (std::abs(best) * 1000.0 <= WindowMs) lags.push_back(best * 1000.0);
  }
  if (lags.empty()) return std::nullopt;
  std::sort(lags.begin(), lags.end());
  const size_t n = lags.size();
  // The median keeps one stray tap from pulling the result as a mean would. Kept lags of 30, 50,
  // 60 and 90 ms have an even count, so the middle two give 55.
  const double median = n % 2 ? lags[n / 2] : 0.5 * (lags[n / 2 - 1] + lags[n / 2]);
  return std::clamp(static_cast<int>(std::lround(median)), -MaxOffsetMs, MaxOffsetMs);
}

int StoredOffsetMs() { return LevelClock::StoredPlayerOffsetMs(); }

void StoreOffsetMs(int ms) { LevelClock::StorePlayerOffsetMs(ms); }

// Renders a mono clip that is silent except for a click at each given time, in seconds from the
// start. A click running past the end of the clip is cut off there.
lb::AudioClipPtr ClickTrack(const std::vector<double>& clickTimes, double lengthSec) {
  const int rate = lb::Audio::OutputSampleRate();
  auto clip = lb::AudioClip::Create("calibration clicks", static_cast<int>(lengthSec * rate), 1, rate);
  std::vector<float> pcm(static_cast<size_t>(clip->samples()), 0.f);
  const int clickFrames = rate / 40;  // 25 ms: short enough to tap to, long enough to hear
  for (double t : clickTimes) {
    const size_t at = static_cast<size_t>(std::lround(t * rate));
    for (int i = 0; i < clickFrames && at + size_t(i) < pcm.size(); ++i) {
      const double x = double(i) / rate;
      // A 1760 Hz tone that starts at zero and dies away quickly: after 25 ms the factor is
      // exp(-4), about 0.02, so stopping there leaves no hard edge.
      pcm[at + size_t(i)] = float(0.6 * std::sin(2 * M_PI * 1760 * x) * std::exp(-x * 160));
    }
  }
  clip->SetData(pcm, 0);
  return clip;
}

}  // namespace AudioCalibration

namespace {

using namespace AudioCalibration;

std::string Text(const char* key) { return LanguageManager::Text(key); }

// Negative numbers bring their own sign, so only positive ones need one added: "+20 ms", "0 ms",
// "-20 ms".
std::string Signed(int ms) { return (ms > 0 ? "+" : "") + std::to_string(ms) + " ms"; }

// Where the player hears the source now: what the mixer passed, less the device's lag.
double HeardTime(const lb::AudioSource* s) { return double(s->time()) - lb::Audio::OutputLatency(); }

lb::GameObject* Round(const char* name, lb::Transform* parent, lb::Vector2 pos, float size, lb::Color color,
                      const char* art = asset_names::kCircle1) {
  return flow_ui::Panel(name, parent, pos, {size, size}, color, art, 0);
}

}  // namespace

// Starts a run, the first or a retry. Everything from the run before is cleared before the track
// plays again from its start; clicks must already be set, since it is used without a test.
void CalibrationPage::Begin() {
  taps.clear();
  found.reset();
  finished_ = false;
  if (afterButtons) afterButtons->SetActive(false);
  if (result) result->SetText("");
  if (count) count->SetText("0 / " + std::to_string(Clicks));
  clicks->SetTime(0);
  clicks->Play();
}

void CalibrationPage::Tap() {
  // Taps count only while the track plays, so late presses cannot change a result already worked
  // out.
  if (finished_ || !clicks->isPlaying()) return;
  // The press reaches the game in this frame's input phase, after the mixer has moved on
  // over the frame; it was made during the frame before.
  taps.push_back(HeardTime(clicks) - lb::Time::unscaledDeltaTime());
  // Only the label stops at Clicks. Further taps are still recorded and take part in the median.
  if (count) count->SetText(std::to_string(std::min<size_t>(taps.size(), Clicks)) + " / " + std::to_string(Clicks));
}

void CalibrationPage::Update() {
  if (lb::Input::GetKeyDown("space")) Tap();
  // The end of playback ends the run. finished_ lets the part below happen once per run; without
  // it the offset would be worked out and stored again every frame.
  if (finished_ || clicks->isPlaying()) return;
  finished_ = true;
  found = OffsetFromTaps(ClickTimes(), taps);
  // A run without usable taps leaves the stored offset as it was.
  if (found) {
    StoreOffsetMs(*found);
    if (result) result->SetText(Text("CalibrateResult") + " " + Signed(*found));
  } else if (result) {
    result->SetText(Text("CalibrateNoTaps"));
  }
  if (afterButtons) afterButtons->SetActive(true);
}

// Reads the offset back after storing, so the label shows what is really kept. Zero steps just
// refreshes the label.
void CalibrationNudge::Nudge(int steps) {
  StoreOffsetMs(StoredOffsetMs() + steps * NudgeStepMs);
  if (value) value->SetText(Signed(StoredOffsetMs()));
}

void CalibrationNudge::Update() {
  if (!flash || !loop) return;
  // The flash lights when the offset says the click reaches the player's ears.
  const double heard = HeardTime(loop) - StoredOffsetMs() / 1000.0;
  // Folds the time into one click interval. Because floor rounds down, this also works below zero,
  // where latency and offset can push it: with a 0.5 s interval, -0.1 becomes 0.4.
  const double phase = heard - std::floor(heard / ClickEverySec) * ClickEverySec;
  // Lit for the first 80 ms of each interval, as the loop's click sits at its very start.
  flash->SetActive(phase < 0.08);
}

// Returns the root object, which either Done button destroys before calling onClose; an empty
// onClose is allowed.
lb::GameObject* OpenCalibration(std::function<void()> onClose) {
  lb::RectTransform* canvas = flow_ui::Canvas("Calibration", 60);
  lb::GameObject* root = canvas->gameObject();
  flow_ui::Panel("Backdrop", canvas, {0, 0}, {1080, 1920}, lb::Color{0.03f, 0.02f, 0.09f, 1.f});

  // The tap page.
  lb::GameObject* tapPage = lb::GameObject::CreateUI("CalibrationTap", canvas);
  tapPage->rectTransform()->SetSizeDelta({1080, 1920});
  flow_ui::Label("Title", tapPage->transform(), {0, 700}, "CalibrateTitle", 72, lb::Color{0.4f, 0.95f, 1.f, 1.f});
  flow_ui::Label("Hint", tapPage->transform(), {0, 560}, "CalibrateHint", 48);
  // Both components sit on the root, not on their pages, so hiding a page does not stop their
  // Update. By the time the second page shows, finished_ keeps this one from taking taps.
  auto* page = root->AddComponent<CalibrationPage>();
  page->count = flow_ui::Label("Count", tapPage->transform(), {0, 420}, "", 56, lb::Color{1.f, 0.85f, 0.3f, 1.f});
  lb::GameObject* area = Round("TapArea", tapPage->transform(), {0, -20}, 640, lb::Color{0.55f, 0.2f, 0.95f, 0.9f});
  flow_ui::Label("Label", area->transform(), {0, 0}, "CalibrateTap", 80, lb::Color::White(), {600, 200});
  // Timed at the press, not at the release a click waits for.
  area->AddComponent<lb::EventTrigger>()->Add(lb::EventTriggerType::PointerDown).callback.AddListener(
      [page](lb::PointerEventData&) { page->Tap(); });
  page->result = flow_ui::Label("Result", tapPage->transform(), {0, -420}, "", 56);

  // The nudge page.
  lb::GameObject* nudgePage = lb::GameObject::CreateUI("CalibrationFine", canvas);
  nudgePage->rectTransform()->SetSizeDelta({1080, 1920});
  flow_ui::Label("Title", nudgePage->transform(), {0, 700}, "CalibrateFineTitle", 72, lb::Color{0.4f, 0.95f, 1.f, 1.f});
  flow_ui::Label("Hint", nudgePage->transform(), {0, 560}, "CalibrateFineHint", 44);
  auto* nudge = root->AddComponent<CalibrationNudge>();
  Round("Ring", nudgePage->transform(), {0, 150}, 460, lb::Color{0.55f, 0.3f, 1.f, 1.f}, asset_names::kCountdownRing);
  nudge->flash = Round("Flash", nudgePage->transform(), {0, 150}, 380, lb::Color{1.f, 0.85f, 0.3f, 1.f});
  nudge->value = flow_ui::Label("Offset", nudgePage->transform(), {0, -200}, Signed(StoredOffsetMs()), 80);
  flow_ui::Button("NudgeMinus", nudgePage->transform(), {-260, -420}, {360, 170}, lb::Color{0.2f, 0.5f, 0.9f, 1.f},
                  "-" + std::to_string(NudgeStepMs) + " ms", [nudge] { nudge->Nudge(-1); }, flow_ui::kButtonArt);
  flow_ui::Button("NudgePlus", nudgePage->transform(), {260, -420}, {360, 170}, lb::Color{0.2f, 0.5f, 0.9f, 1.f},
                  "+" + std::to_string(NudgeStepMs) + " ms", [nudge] { nudge->Nudge(1); }, flow_ui::kButtonArt);
  nudgePage->SetActive(false);

  auto* clickSource = root->AddComponent<lb::AudioSource>();
  clickSource->SetPlayOnAwake(false);
  // The last click starts one interval before FirstClickSec + ClickEverySec * Clicks, so the track
  // runs on for an interval and half a second after it. That leaves room for a late last tap,
  // which Tap would ignore once playback stops.
  const double length = FirstClickSec + ClickEverySec * Clicks + 0.5;
  clickSource->SetClip(ClickTrack(ClickTimes(), length));
  page->clicks = clickSource;
  auto* loopSource = root->AddComponent<lb::AudioSource>();
  loopSource->SetPlayOnAwake(false);
  // One click at zero in a clip exactly one interval long: looping it gives a steady beat whose
  // playback time is already the phase that CalibrationNudge::Update needs.
  loopSource->SetClip(ClickTrack({0.0}, ClickEverySec));
  loopSource->SetLoop(true);
  nudge->loop = loopSource;

  auto close = [root, onClose] {
    lb::Destroy(root);
    if (onClose) onClose();
  };
  lb::GameObject* after = lb::GameObject::CreateUI("After", tapPage->transform());
  after->rectTransform()->SetSizeDelta({1080, 400});
  after->rectTransform()->SetAnchoredPosition({0, -640});
  flow_ui::Button("CalibrateRetry", after->transform(), {-245, 90}, {450, 150}, lb::Color{0.3f, 0.3f, 0.5f, 1.f},
                "CalibrateRetry", [page] { page->Begin(); }, flow_ui::kQuietButtonArt);
  flow_ui::Button("CalibrateNudge", after->transform(), {245, 90}, {450, 150}, lb::Color{0.2f, 0.5f, 0.9f, 1.f},
                  "CalibrateNudge",
                  [tapPage, nudgePage, nudge, loopSource] {
                    tapPage->SetActive(false);
                    nudgePage->SetActive(true);
                    // The label was made before the run stored its result, so it is refreshed as
                    // the page opens.
                    nudge->Nudge(0);
                    loopSource->Play();
                  },
                  flow_ui::kButtonArt);
  flow_ui::Button("CalibrateDone", after->transform(), {0, -90}, {450, 150}, lb::Color{0.9f, 0.3f, 0.6f, 1.f},
                "CalibrateDone", close, flow_ui::kButtonArt);
  flow_ui::Button("CalibrateDone", nudgePage->transform(), {0, -640}, {450, 150}, lb::Color{0.9f, 0.3f, 0.6f, 1.f},
                "CalibrateDone", close, flow_ui::kButtonArt);
  // Set before Begin, which hides these buttons until the run is over. Begin comes last because it
  // plays the clip and writes to the labels wired above.
  page->afterButtons = after;
  page->Begin();
  return root;
}
