/*
 * Drives the sensitivity slider and the mode in which the ball can be tried behind it. Showing the
 * page runs SetUp, which reads the stored value, places the knob and turns adjusting on; hiding it
 * ends that mode. Drag events change the value and the label, and EndDrag saves it. Visibility is
 * therefore the switch: whoever shows the page must also hide it to bring the home menus back.
 */
#include "game/look/sensitive_manager.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_flow.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/sliders.h"

namespace {
const lb::Color kTrack = lb::Color::Hex(0x3b2a7a), kKnob = lb::Color::Hex(0xff4fa3), kTitle = lb::Color::Hex(0xfff3b0);
constexpr float kTrackW = 800, kTrackH = 28, kKnobSize = 96;

ConfigCenter* Config() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->configCenter.get() : nullptr;
}
float StoredSensitive() { return Config() ? Config()->Sensitive() : 30.f; }

void ShowHomeMenus(bool shown) {
  // Once play has started (a key can start it) the level owns the menus' visibility.
  if (shown && Sliders::sliders && Sliders::sliders->StartPlay) return;
  if (LevelFlow* flow = LevelFlow::Instance; flow && flow->forfunctionalgroup) flow->forfunctionalgroup->SetActive(shown);
}
}  // namespace

void SensitiveManager::Awake() { Instance = this; }
void SensitiveManager::OnDestroy() {
  // A newer instance may have taken the place already; it must stay registered.
  if (Instance.get() == this) Instance = nullptr;
}

void SensitiveManager::OnEnable() { SetUp(); }

void SensitiveManager::SetUp() {
  const float trackWidth = bg ? bg->sizeDelta().x : kTrackW;
  width = trackWidth / 2;
  sensitive = StoredSensitive();
  // The value 45 on an 800 track gives 45 / 60 * 800 - 400 = 200. sensitive is set first because
  // Place writes the label from it.
  Place(sensitive / kSpan * trackWidth - width);
  if (DragControl* d = DragControl::Instance) d->adjusting = true;
  ShowHomeMenus(false);
}

void SensitiveManager::OnDisable() {
  if (DragControl* d = DragControl::Instance) {
    d->adjusting = false;
    if (Ball* ball = Ball::Instance; ball && ball->parentts) {
      lb::Vector3 p = ball->parentts->localPosition();
      p.x = 0;
      ball->parentts->SetLocalPosition(p);
    }
    d->SetCamera();
  }
  ShowHomeMenus(true);
}

void SensitiveManager::Place(float x) {
  posx = std::clamp(x, -width, width);
  if (rt) rt->SetAnchoredPosition({posx, rt->anchoredPosition().y});
  if (valueText) valueText->SetText(fmt::format("{:.1f}", sensitive));
}

void SensitiveManager::Drag(float dx) {
  const float trackWidth = 2 * width;
  if (trackWidth <= 0) return;
  Place(posx + dx);
  // Uses the clamped position, so the value stays within 0 to 60: from the centre a step of 50
  // gives 450 / 800 * 60 = 33.75, rounded to 33.8. The knob keeps its unrounded place, so slow
  // drags add up. The second Place refreshes the label.
  sensitive = std::round((posx + width) / trackWidth * kSpan * 10.f) / 10.f;
  Place(posx);
}

void SensitiveManager::EndDrag() {
  // From 27 to 33 the value becomes 30 and the knob jumps to the centre.
  if (std::fabs(sensitive - kSpan / 2) <= 3.f) {
    sensitive = kSpan / 2;
    Place(0);
  }
  const float stored = std::max(sensitive, 1.f);
  if (ConfigCenter* c = Config()) c->SetSensitive(stored);
}

float SensitiveManager::CanvasUnitsPerPixel() const {
  // The scale is taken from the root canvas; at a scale of 2, 10 pixels are 5 units.
  const lb::Canvas* canvas = GetComponentInParent<lb::Canvas>();
  if (canvas && canvas->rootCanvas()) canvas = canvas->rootCanvas();
  const float scale = canvas ? canvas->scaleFactor() : 1.f;
  return scale > 0 ? 1.f / scale : 1.f;
}

SensitiveManager* BuildSensitivePage(lb::Transform* parent, std::function<void()> done) {
  using namespace flow_ui;
  // No picture covers the screen: drags beside the knob reach the ball behind the page.
  lb::GameObject* page = Box("Sensitive", parent, {0, 0}, {1080, 1920})->gameObject();
  // Hidden before the slider is on it: only showing the page enters the adjusting mode.
  page->SetActive(false);
  // The card spans y 230 to 850, leaving the area below it free for dragging the ball.
  lb::GameObject* card = Panel("Card", page->transform(), {0, 540}, {980, 620}, {0.04f, 0.02f, 0.12f, 0.88f}, kPanelArt);
  Label("Title", card->transform(), {0, 215}, "Sensitivity", 72, kTitle);
  Label("Hint", card->transform(), {0, 130}, "Guide Drag", 40, {0.85f, 0.83f, 1, 1}, {900, 70});
  lb::GameObject* track = Panel("bg", card->transform(), {0, 20}, {kTrackW, kTrackH}, kTrack);
  lb::GameObject* knob = Panel("Knob", track->transform(), {0, 0}, {kKnobSize, kKnobSize}, kKnob, kButtonArt, 40);
  auto* m = page->AddComponent<SensitiveManager>();
  m->bg = track->rectTransform();
  m->rt = knob->rectTransform();
  m->valueText = Label("Value", card->transform(), {0, -80}, "30.0", 56, lb::Color::White(), {300, 80});
  auto* trigger = knob->AddComponent<lb::EventTrigger>();
  m->Trigger = trigger;
  lb::Ref<SensitiveManager> self(m);
  // Drag is added before EndDrag because Trigger's entries are known by that order.
  trigger->Add(lb::EventTriggerType::Drag).callback.AddListener([self](lb::PointerEventData& e) {
    if (self) self->Drag(e.delta.x * self->CanvasUnitsPerPixel());
  });
  trigger->Add(lb::EventTriggerType::EndDrag).callback.AddListener([self](lb::PointerEventData&) {
    if (self) self->EndDrag();
  });
  Button("ReturnBtn", card->transform(), {0, -205}, {420, 110}, kKnob, "Continue", std::move(done), kButtonArt);
  return m;
}
