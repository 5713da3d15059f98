#pragma once
// Small position helpers used across the game.
#include "engine/core/math.h"
#include "game/core/static_utlis.h"

namespace lb {
class Transform;
class RectTransform;
class Camera;
}  // namespace lb

struct TransformExtension {
  // Replace one coordinate of the local position, keeping the others.
  static void SetLocalPositionX(lb::Transform* t, float x);
  static void SetLocalPositionY(lb::Transform* t, float y);
  static void SetLocalPositionZ(lb::Transform* t, float z);
};

struct RectTransformExtension {
  static void SetAnchoredPositionX(lb::RectTransform* r, float x);
  static void SetAnchoredPositionY(lb::RectTransform* r, float y);
};

enum class AnchorPresets {
  TopLeft = 0, TopCenter, TopRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  BottomLeft, BottomCenter, BottomRight,
};

// Not the same class as RectTransformExtension above (one letter apart): both names are kept.
struct RectTransformExtensions {
  // Anchored position = the offsets; both anchors at the preset's point of the parent.
  static void SetAnchor(lb::RectTransform* r, AnchorPresets preset, float offsetX = 0, float offsetY = 0);
  static lb::Vector2 AnchorPoint(AnchorPresets preset);
};

// Named for renderers, it tests a UI rectangle.
struct RendererExtension {
  // True when at least one of the rectangle's four world corners lands inside the screen.
  static bool IsVisibleFrom(const lb::RectTransform* rectTransform, const lb::Camera* camera);
};
