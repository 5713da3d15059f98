/*
 * Turns pointer events into control state and that state into what the control looks like.
 * Handlers change a pressed flag, an on state or a slider value, and the per-frame updates write
 * tint, alpha and anchors from it. Presses, clicks and drags check interactability first, while a
 * release does not. The programmatic setters skip that check too, so code can still change a
 * disabled control. A change that notifies stores the new state before it invokes listeners, so a
 * listener reads the current value.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace lb {

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// Climbs from the control's own transform, so a group on the control itself counts too. A disabled
// group is passed over entirely. The group's own flag is tested before ignoreParentGroups, so a
// group that cuts off its parents can still block the control.
bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  for (Transform* t = transform(); t; t = t->parent()) {
    auto* g = t->gameObject()->GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

void Selectable::ApplyTint() {
  Graphic* g = targetGraphic.Get();
  if (!g || transition != Transition::ColorTint) return;
  // Disabled wins over pressed, so a control switched off in mid-press shows the disabled colour
  // at once. With a multiplier of 0.5 the default pressed grey of 0.78 becomes 0.39, while alpha
  // stays 1.
  Color c = !IsInteractable() ? colors.disabledColor : pressed_ ? colors.pressedColor : colors.normalColor;
  g->canvasRendererColor = Color{c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier, c.a};
}

void Selectable::Update() { ApplyTint(); }

void Selectable::OnDisable() {
  // The press is dropped here so that a control disabled while held does not come back looking
  // pressed.
  pressed_ = false;
  ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) pressed_ = true;
  ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  // Clears without asking IsInteractable; otherwise a control switched off during a press would
  // stay pressed after the release.
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---- Toggle ----

void Toggle::SetIsOnWithoutNotify(bool on) { isOn_ = on; }

// Does nothing when the state is unchanged, and refuses to switch off the last toggle that is on
// in a group without switch-off. If A is on and B is turned on, B stores its state, A goes off and
// its listeners hear false, and only then do B's listeners hear true.
void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  if (!on && group && !group->allowSwitchOff) {
    bool another = false;
    for (Toggle* t : FindObjectsOfType<Toggle>())
      if (t != this && t->group == group.Get() && t->isOn_) another = true;
    if (!another) return;  // a group without switch-off keeps one toggle on
  }
  isOn_ = on;
  if (on && group) group->NotifyToggleOn(this);
  onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::Update() {
  // The override replaces the base update, so the tint needs this call. The check mark uses the
  // separate alpha channel, which leaves the tint colour alone.
  Selectable::Update();
  if (Graphic* g = graphic.Get()) g->canvasRendererAlpha = isOn_ ? 1.f : 0.f;
}

void ToggleGroup::RegisterToggle(Toggle* t) { toggles_.emplace_back(t); }
// Also sweeps out entries whose reference has become null.
void ToggleGroup::UnregisterToggle(Toggle* t) { std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return r.Get() == t || !r; }); }

// Expects the given toggle to be on already and skips it. Other members are found by their group
// reference and switched off directly, each telling its own listeners.
void ToggleGroup::NotifyToggleOn(Toggle* on) {
  for (Toggle* t : FindObjectsOfType<Toggle>(true))
    if (t != on && t->group == this && t->isOn_) {
      t->isOn_ = false;
      t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
  for (Toggle* t : FindObjectsOfType<Toggle>(true))
    if (t->group == this && t->isOn_) return true;
  return false;
}

// ---- Slider ----

float Slider::normalizedValue() const {
  // Equal limits leave no range to measure a position in, so the result is 0 instead of a division
  // by zero.
  if (Mathf::Approximately(minValue, maxValue)) return 0;
  return Mathf::InverseLerp(minValue, maxValue, value_);
}

// With limits 0 and 10, an input of 0.25 asks for 2.5, which Set turns into 3 when wholeNumbers is
// on.
void Slider::SetNormalizedValue(float v) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(v))); }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// The one place that writes value_. The limits are sorted first because minValue may be the larger
// one. An unchanged result returns early, so dragging within one whole-number step raises no
// repeated events.
void Slider::Set(float v, bool notify) {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  auto set = [](RectTransform* rt, Vector2 mn, Vector2 mx) {
    // Update runs this every frame, so anchors are written only when they differ.
    if (rt->anchorMin() != mn || rt->anchorMax() != mx) rt->SetAnchors(mn, mx);
  };
  if (RectTransform* f = fillRect.Get()) {
    // The fill stretches from the starting edge: at n = 0.25, left to right spans x from 0 to 0.25
    // and right to left spans 0.75 to 1.
    Vector2 mn{0, 0}, mx{1, 1};
    if (horizontal) {
      if (reverse) mn.x = 1 - n; else mx.x = n;
    } else {
      if (reverse) mn.y = 1 - n; else mx.y = n;
    }
    set(f, mn, mx);
  }
  if (RectTransform* h = handleRect.Get()) {
    // The handle's two anchors coincide along the slide axis and stretch across the other one.
    float p = reverse ? 1 - n : n;
    if (horizontal) set(h, {p, 0}, {p, 1});
    else set(h, {0, p}, {1, p});
  }
}

void Slider::Update() {
  Selectable::Update();
  UpdateVisuals();
}

void Slider::FromPointer(const PointerEventData& e) {
  // Anchors are fractions of the parent rectangle, so the pointer is measured in the handle's
  // parent, then the fill's, and in the slider's own rectangle only when neither gives one.
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.Get()) area = dynamic_cast<RectTransform*>(h->parent());
  if (!area)
    if (RectTransform* f = fillRect.Get()) area = dynamic_cast<RectTransform*>(f->parent());
  if (!area) area = dynamic_cast<RectTransform*>(transform());
  Vector2 local;
  if (!area || !RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, nullptr, &local)) return;
  Rect r = area->rect();
  bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  // A rectangle with no size yields 0 rather than a division by zero. With r.x = -100, width 200
  // and local.x = 50, n is 0.75, which right to left mirrors to 0.25.
  float n = horizontal ? (r.width > 0 ? (local.x - r.x) / r.width : 0) : (r.height > 0 ? (local.y - r.y) / r.height : 0);
  n = Mathf::Clamp01(n);
  SetNormalizedValue(reverse ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  // The base call records the press and tints; the value then jumps to the pressed point without
  // waiting for a drag.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) FromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) FromPointer(e);
}

}  // namespace lb
