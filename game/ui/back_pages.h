#pragma once
// The phone's back button (the "escape" key on desktop): it closes the page on top. A page
// says it is open with its close action and says so again to come back on top; one that
// closes another way takes itself off. Pages whose object is gone or hidden are skipped.
#include <functional>

#include "engine/core/game_object.h"

class BackPages {
public:
  static void Open(lb::GameObject* page, std::function<void()> close);
  static void Closed(lb::GameObject* page);
  // Closes the top open page; false when there is none.
  static bool Back();
  static bool IsOpen(lb::GameObject* page);
  static void Clear();
};
