#pragma once
// The level's grade word ("PERFECT", "GREAT") over the grade's picture, in the player's
// language: the picture is the skin's glow, the word follows whichever grade it shows.
#include <string>

#include "engine/core/component.h"
#include "game/gameplay/view_slots.h"

class EvaluationWord : public lb::Component {
public:
  lb::Ref<SpriteSlot> picture;
  void Awake() override;
  void LateUpdate() override;

private:
  std::string shownFor_ = "(none)";
};
