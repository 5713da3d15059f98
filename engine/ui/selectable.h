/*
 * Declares a base that owns the pressed flag, the tint and the interactability test, the controls
 * built on it, and a separate component that forwards pointer events to configurable callbacks.
 * Toggles and sliders keep their value private behind setters that come with and without
 * notification, and listeners subscribe through public event members. A control that overrides the
 * base's update or pointer-down handler has to call the base version, or its tint and press state
 * stop following the pointer.
 */
#pragma once
// Controls: buttons, toggles, sliders, and the generic event trigger. Each reacts to the
// pointer events of the event system and tints its target graphic by state.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace lb {

// Tints by state. ApplyTint chooses among the normal, pressed and disabled entries, then scales
// red, green and blue by the multiplier but leaves alpha alone.
struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.f;
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler, public ISelectHandler, public IDeselectHandler {
public:
  enum class Transition { None, ColorTint };
  bool interactable = true;
  // With None, ApplyTint returns before writing, so the graphic keeps the colour it last had.
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  // When left unset, Awake fills it with a Graphic from the same object. While it is null, tinting
  // is skipped.
  Ref<Graphic> targetGraphic;

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  // Interactable itself and not inside a group that switches interaction off.
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect() override {}
  void OnDeselect() override {}

protected:
  void ApplyTint();
  // Set only by a press while interactable; cleared by a release or by disabling, whatever the
  // interactable state.
  bool pressed_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
  UIEvent<> onClick;
  void OnPointerClick(PointerEventData& e) override;
};

// Toggle holds a reference to its group and the group works on toggles, so one of them has to be
// declared ahead.
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
  UIEvent<bool> onValueChanged;
  Ref<Graphic> graphic;  // the check mark, shown while on
  Ref<ToggleGroup> group;
  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  // Stores the state and nothing more: no listener runs and no other toggle in the group goes off,
  // so the caller keeps the group consistent. The check mark follows at the next Update.
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(PointerEventData& e) override;
  void Update() override;

private:
  // Lets NotifyToggleOn change isOn_ and raise the event without going through SetIsOn.
  friend class ToggleGroup;
  bool isOn_ = true;
};

class ToggleGroup : public Component {
public:
  // While false, SetIsOn will not turn off the only toggle that is on. It does not turn one on
  // when none is.
  bool allowSwitchOff = false;
  void NotifyToggleOn(Toggle* t);
  void RegisterToggle(Toggle* t);
  void UnregisterToggle(Toggle* t);
  bool AnyTogglesOn() const;

private:
  std::vector<Ref<Toggle>> toggles_;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  // May be given in either order, since Set sorts them. Changing them leaves the stored value as
  // it is until the next Set.
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  UIEvent<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float v);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  // Without the threshold a drag starts on the first movement, so small adjustments reach the
  // slider.
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void Update() override;

private:
  void Set(float v, bool notify);
  void FromPointer(const PointerEventData& e);
  void UpdateVisuals();
  // Held in the units of minValue and maxValue, not as a 0 to 1 fraction.
  float value_ = 0;
};

enum class EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, Drag, Drop, BeginDrag, EndDrag, Select, Deselect };

// Runs callbacks for chosen pointer events of its object.
class EventTrigger : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler,
                     public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IDropHandler {
public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    UIEvent<PointerEventData&> callback;
  };
  std::vector<Entry> triggers;
  // The returned reference points into the vector, so attach listeners before the next Add, which
  // may move the entries.
  Entry& Add(EventTriggerType type) {
    triggers.push_back({type, {}});
    return triggers.back();
  }

  void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
  void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
  void OnDrop(PointerEventData& e) override { Fire(EventTriggerType::Drop, e); }

private:
  // Runs every entry of the matching type in list order. Indexing with a fresh size check survives
  // a callback that appends an entry, and that entry is reached within the same event.
  void Fire(EventTriggerType t, PointerEventData& e) {
    for (size_t i = 0; i < triggers.size(); ++i)
      if (triggers[i].eventID == t) triggers[i].callback.Invoke(e);
  }
};

}  // namespace lb
