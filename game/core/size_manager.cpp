/*
 * Sizes a screen's panels and scaled elements from the canvas as measured at start. Start brings
 * the canvas up to date first, because the width and height read from it drive what follows: panel
 * widths, heights chosen by object name, then one scale shared by both element lists. A separate
 * component sets a strip's width from the rectangles beneath it, in a coroutine.
 */
#include "game/core/size_manager.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/routine.h"
#include "engine/core/static_reset.h"
#include "engine/ui/canvas.h"

#include <algorithm>

// A recorded screen belongs to the run that recorded it.
static const bool kResetRecordedScreenAtShutdown = (lb::ResetAtShutdown([] { SizeManager::recordedScreen = nullptr; }), true);

void SizeManager::Start() {
  if (!canvas) return;
  // The canvas as it stands for this screen now, not as it was when last drawn.
  if (auto* scaler = canvas->GetComponent<lb::CanvasScaler>(); scaler && scaler->enabled()) scaler->Handle();
  canvas->PlaceOnScreen();
  lb::Rect r = canvas->rectTransform()->rect();
  width = r.width;
  height = r.height;
  for (lb::RectTransform* panel : list) {
    if (!panel) continue;
    panel->SetSizeWithCurrentAnchors(0, width);
    const std::string& name = panel->gameObject()->name();
    if (name == "ScrollView" || name == "Search") {
      float bottom = btmItem ? btmItem->rect().height : 0.f;
      auto* parent = dynamic_cast<lb::RectTransform*>(panel->parent());
      float parentY = parent ? parent->anchoredPosition().y : 0.f;
      // Leaves room for the bottom item, and a negative y shortens the panel further: height 1920,
      // bottom 150, panel y -200 and parent y 0 give 1570.
      panel->SetSizeWithCurrentAnchors(1, height - bottom + panel->anchoredPosition().y + parentY);
    } else if (name == "TopItems") {
      if (ifApply) ApplyVerticalSafeArea(panel, false);
    } else if (ifApply) {
      ApplyVerticalSafeArea(panel, true);
    } else {
      panel->SetSizeWithCurrentAnchors(1, height);
    }
  }
  lb::Vector2 screen = recordedScreen ? recordedScreen() : lb::Vector2{width, height};
  // Nothing recorded yet would scale the elements to nothing: the canvas stands in.
  if (screen.x <= 0 || screen.y <= 0) screen = {width, height};
  // The tighter side decides and nothing is enlarged: 720 x 1600 gives min(0.667, 0.833, 1) =
  // 0.667, while 1440 x 2560 stays at 1.
  float scale = std::min({screen.x / 1080.f, screen.y / 1920.f, 1.f});
  for (lb::Transform* t : needToScaleX) {
    if (!t) continue;
    lb::Vector3 s = t->localScale();
    s.x = scale;
    t->SetLocalScale(s);
  }
  for (lb::Transform* t : needToScaleY) {
    if (!t) continue;
    lb::Vector3 s = t->localScale();
    s.y = scale;
    t->SetLocalScale(s);
  }
}

void SizeManager::ApplyVerticalSafeArea(lb::RectTransform* rectTransform, bool ifFull) {
  if (!rectTransform) return;
  auto* scaler = canvas ? canvas->GetComponent<lb::CanvasScaler>() : nullptr;
  float reference = scaler ? scaler->referenceResolution.y : 1920.f;
  float screenHeight = static_cast<float>(lb::Screen::height());
  if (screenHeight <= 0) return;
  lb::Rect safe = lb::Screen::safeArea();
  // Pixels become canvas units: with a screen height of 2400 and a reference of 1920, a safe area
  // starting at 60 gives 60 / 2400 * 1920 = 48.
  bottomUnits = safe.y / screenHeight * reference;
  // The inset above the safe area, in screen pixels, then in canvas units.
  topUnits = (screenHeight - (safe.y + safe.height)) / screenHeight * reference;
  lb::Vector2 offset = rectTransform->offsetMax();
  rectTransform->SetOffsetMax({offset.x, ifFull ? topUnits : -topUnits});
}

namespace {
lb::Routine FitAtEndOfFrame(SizeFitter* fitter) {
  co_await lb::WaitForEndOfFrame{};
  fitter->ifUse = true;
  auto* own = fitter->gameObject()->rectTransform();
  if (!own) co_return;
  float sum = 0;
  for (lb::RectTransform* r : fitter->GetComponentsInChildren<lb::RectTransform>()) sum += r->rect().width;
  // The strip's own width is taken off the sum: a total of 750 with 300 of its own leaves 450.
  sum -= own->rect().width;
  own->SetSizeDelta({sum, 100});
}
}  // namespace

void SizeFitter::OnEnable() { StartCoroutine(FitAtEndOfFrame(this)); }
