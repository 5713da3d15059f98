/*
 * Draws the desktop host's ads from ordinary UI objects. Install hands the host a presenter;
 * showing a card builds a canvas that survives scene loads and leaves the wait to a component on
 * it. That component freezes time and sound in Start, counts down in Update, then restores both,
 * destroys the canvas and reports completion. The banner is a separate canvas, one depth below the
 * card, which the presenter keeps by reference so that it can remove it later.
 */
#include "game/flow/ad_card.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flow/flow_ui.h"
#include "game/look/language_manager.h"
#include "game/sdk/toast_gui.h"

#include <fmt/format.h>

#include <cmath>

namespace AdCard {
namespace {

constexpr int kCardDepth = 29000;  // above every screen, below the toast

// The card: counts its seconds of real time, keeps the game paused while it shows and puts
// time and sound back as they were when it goes.
class AdCardView : public lb::Component {
public:
  double seconds = 3;
  double shown = 0;
  bool reward = false;
  std::function<void(bool)> done;
  lb::Ref<lb::Text> countdown;

  // Saves before it sets: what is put back is the state found here, so a game that was already
  // paused or silent stays so after the card.
  void Start() override {
    savedScale_ = lb::Time::timeScale();
    savedPause_ = lb::AudioListener::pause();
    lb::Time::SetTimeScale(0);
    lb::AudioListener::SetPause(true);
  }
  void Update() override {
    // Unscaled, because Start set the time scale to 0 and scaled time would no longer move the
    // count.
    shown += lb::Time::unscaledDeltaTime();
    double left = seconds - shown;
    if (auto* t = countdown.Get()) {
      // Rounds up: 2.1 seconds left reads 3, and the number never shows 0 while the card still
      // waits.
      t->text = left > 0 ? fmt::format(fmt::runtime(LanguageManager::Text(reward ? "Reward in {0}" : "Closes in {0}")), static_cast<int>(std::ceil(left)))
                         : std::string("Thanks for watching");
    }
    if (left > 0) return;
    lb::Time::SetTimeScale(savedScale_);
    lb::AudioListener::SetPause(savedPause_);
    // Moved out first, so the callback no longer lives in the component being destroyed. It runs
    // last, when time and sound are already back, so whatever it sets is not overwritten here.
    auto finish = std::move(done);
    lb::Destroy(gameObject());
    if (finish) finish(true);
  }

private:
  float savedScale_ = 1;
  bool savedPause_ = false;
};

class Presenter : public lb::NativeHostPresenter {
public:
  void ShowAdCard(Card card, const std::string&, double seconds, std::function<void(bool)> done) override {
    bool reward = card == Card::Reward;
    lb::RectTransform* canvas = flow_ui::Canvas("AdCard", kCardDepth);
    lb::DontDestroyOnLoad(canvas->gameObject());
    // The veil takes every touch: the game behind the card is not playable.
    flow_ui::Panel("Veil", canvas, {0, 0}, {1080, 1920}, {0.01f, 0.0f, 0.04f, 0.9f});
    // A solid face under the framed card: nothing of the screen behind shows through.
    flow_ui::Panel("Face", canvas, {0, 0}, {840, 880}, {0.05f, 0.03f, 0.12f, 1.f});
    lb::Transform* box =
        flow_ui::Panel("Card", canvas, {0, 0}, {860, 900}, {0.07f, 0.05f, 0.18f, 1.f}, flow_ui::kPanelArt)->transform();
    flow_ui::Label("Sponsor", box, {0, 330}, reward ? "REWARDED AD" : "AD", 64, {1.f, 0.82f, 0.25f, 1.f});
    flow_ui::Label("Pitch", box, {0, 120}, "lanebeat: every beat, one hop", 52);
    flow_ui::Label("Note", box, {0, 10}, reward ? "Watch to the end for your reward" : "", 40, {0.7f, 0.7f, 0.85f, 1.f});
    TextSlot* count = flow_ui::Label("Countdown", box, {0, -250}, "", 56, {0.5f, 0.95f, 1.f, 1.f});
    // The view sits on the canvas object itself, so destroying its own object takes the veil, the
    // face and the card with it.
    auto* view = canvas->gameObject()->AddComponent<AdCardView>();
    view->seconds = seconds;
    view->reward = reward;
    view->done = std::move(done);
    view->countdown = count->GetComponent<lb::Text>();
  }

  void SetBannerVisible(bool visible) override {
    if (!visible) {
      if (auto* b = banner_.Get()) lb::Destroy(b);
      banner_.Reset();
      return;
    }
    // A repeated show keeps the strip already up instead of stacking a second one.
    if (banner_) return;
    lb::RectTransform* canvas = flow_ui::Canvas("AdBanner", kCardDepth - 1);
    lb::DontDestroyOnLoad(canvas->gameObject());
    lb::Transform* strip =
        flow_ui::Panel("Strip", canvas, {0, -900}, {1080, 120}, {0.08f, 0.08f, 0.12f, 0.95f})->transform();
    flow_ui::Label("Text", strip, {0, 0}, "AD · lanebeat", 40, {0.8f, 0.8f, 0.9f, 1.f});
    banner_ = canvas->gameObject();
  }

  void ShowNotice(const std::string& text) override { Tandri::ToastGUI::ShowToast(text, 2.5f); }

private:
  lb::Ref<lb::GameObject> banner_;
};

}  // namespace

// With another kind of host in the bridge the pointer cast gives null, and nothing is installed.
void Install() {
  if (auto* host = dynamic_cast<lb::DesktopNativeHost*>(&lb::NativeBridge::Host()))
    host->SetPresenter(std::make_shared<Presenter>());
}

}  // namespace AdCard
