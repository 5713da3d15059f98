#pragma once
// The guide a new player sees over the home screen and the first level: a tap hint with its
// confirm button, a 3-2-1 countdown text and arrows that slide the way to drag.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/input/event_system.h"
#include "engine/tween/tween.h"
#include "game/gameplay/view_slots.h"

// The tap hint: the first confirm hides `Tap`, the second the whole hint.
class NewPlayerLeading : public lb::Component {
public:
  lb::Ref<lb::GameObject> Tap;
  // Found among the children by name when the hint starts.
  lb::Ref<lb::GameObject> btn;

  void Start() override;
  void Press();
  void Release();
};

// Forwards the confirm button's presses to its hint.
class NewPlayerLeadingButton : public lb::Component, public lb::IPointerDownHandler, public lb::IPointerUpHandler {
public:
  lb::Ref<NewPlayerLeading> leading;
  void OnPointerDown(lb::PointerEventData&) override {
    if (leading) leading->Press();
  }
  void OnPointerUp(lb::PointerEventData&) override {
    if (leading) leading->Release();
  }
};

// Counts "3", "2", "1" a second each, fading each number in, from "3" every time it is shown.
class NewPlayerGuide : public lb::Component {
public:
  lb::Ref<TextSlot> Text;
  lb::Sequence sq;

  void OnEnable() override;
  void OnDisable() override;
};

// Slides its arrow one parent width to the left or right, or swings a fifth of it about the middle.
class ArrowEffect : public lb::Component {
public:
  enum Dir { left = 0, right = 1, middle = 2 };
  Dir Direction = left;
  float width = 0;
  lb::Sequence sq;

  void OnEnable() override;
  void OnDisable() override;
};
