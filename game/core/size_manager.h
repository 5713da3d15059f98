#pragma once
// Fits a screen laid out for the 1080 x 1920 reference canvas to the device when it opens:
// main panels stretched to the canvas, room left for the safe area at the top, and chosen
// elements scaled by the screen's size ratio.
#include "engine/core/component.h"
#include "engine/core/math.h"

#include <functional>
#include <vector>

namespace lb {
class Canvas;
class RectTransform;
class Transform;
}  // namespace lb

class SizeManager : public lb::Component {
public:
  lb::Canvas* canvas = nullptr;
  std::vector<lb::RectTransform*> list;
  lb::RectTransform* btmItem = nullptr;
  std::vector<lb::Transform*> needToScaleX;
  std::vector<lb::Transform*> needToScaleY;
  bool ifApply = false;

  float width = 0, height = 0;
  float bottomUnits = 0, topUnits = 0;

  // The screen size that the root object records (GameManager.ScreenWidth / ScreenHeight);
  // unset, the canvas size taken at start stands in for it.
  static inline std::function<lb::Vector2()> recordedScreen;

  void Start() override;
  void ApplyVerticalSafeArea(lb::RectTransform* rectTransform, bool ifFull);
};

// Sizes a strip to the total width of the rectangles below it, at the end of the frame in
// which it is enabled.
class SizeFitter : public lb::Component {
public:
  bool ifUse = false;
  void OnEnable() override;
};
