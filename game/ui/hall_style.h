#pragma once
// The song hall's and the home menu's look: neon colours on the night-purple of the level.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/text.h"

namespace hall_style {
inline constexpr lb::Color kPink{1, 0.31f, 0.64f, 1};
inline constexpr lb::Color kCyan{0.35f, 0.9f, 1, 1};
inline constexpr lb::Color kGold{1, 0.84f, 0.29f, 1};
inline constexpr lb::Color kDim{0.82f, 0.8f, 1, 0.8f};
inline constexpr lb::Color kCard{0.11f, 0.05f, 0.24f, 0.92f};
inline constexpr lb::Color kBackdrop{0.05f, 0.02f, 0.12f, 0.97f};
inline constexpr float kRowWidth = 1000, kRowHeight = 180, kRowGap = 24;
// Drawing order of the home screen's layers above the level's panels.
inline constexpr int kHallOrder = 20, kTotalsOrder = 25, kMenuOrder = 30;
// A label's size: best fit may shrink a long text to its box but never grows it past this.
inline void SetFontSize(lb::Text* t, int px) {
  if (!t) return;
  t->fontSize = px;
  t->resizeTextMaxSize = px;
  t->resizeTextMinSize = px / 2;
}
// Without surrounding white space.
inline std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
// Shows or hides an object that may be gone; only real changes are made.
inline void Show(lb::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}
}  // namespace hall_style
