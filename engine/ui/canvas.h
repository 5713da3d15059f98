#pragma once
// Screen-space canvases. A root canvas's rectangle is the screen divided by its scale, so
// children lay out in canvas units against a 1080 x 1920 reference, and its world space is
// screen pixels (origin bottom-left), so UI positions compare with screen points directly.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/rect_transform.h"

namespace lb {

class Camera;

class Canvas : public Component {
public:
  enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
  Canvas();
  ~Canvas() override;
  void Awake() override;
  void OnEnable() override;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool overrideSorting = false;  // a nested canvas drawn in its own place in the order
  Camera* worldCamera = nullptr;
  float planeDistance = 100.f;
  float referencePixelsPerUnit = 100.f;

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  void SetScaleFactor(float s);
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  Rect pixelRect() const;
  RectTransform* rectTransform() const;

  // Places root canvases on the screen and runs every layout now.
  static void ForceUpdateCanvases();
  static const std::vector<Canvas*>& All();

  // Canvas-space to screen pixels (y up) for anything below this canvas.
  Matrix4x4 ScreenMatrix() const;
  void PlaceOnScreen();

private:
  float scale_ = 1.f;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
public:
  void OnEnable() override;
  void Update() override;
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.f;  // 0: width decides, 1: height decides
  float scaleFactor = 1.f;         // for ConstantPixelSize
  float referencePixelsPerUnit = 100.f;
  // Works the scale out for the current screen and gives it to the canvas.
  void Handle();
};

class CanvasGroup : public Component {
public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Kept for scenes that add one the editor way; every canvas takes raycasts either way.
class GraphicRaycaster : public Component {
public:
  bool ignoreReversedGraphics = true;
};

// Clips children to this object's rectangle; the graphic on it draws unless told not to.
class Mask : public Component {
public:
  bool showMaskGraphic = true;
};
class RectMask2D : public Component {};

class RectTransformUtility {
public:
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen, const Camera* cam, Vector2* local);
  static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen, const Camera* cam = nullptr);
  static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world);
  static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screen, const Camera* cam, Vector3* world);
  // The rectangle's corners in screen pixels (lower-left first, clockwise).
  static void GetScreenCorners(const RectTransform* rect, Vector2 out[4]);
};

namespace ui {
// Installs the canvas pass and the UI raycaster (idempotent).
void EnsureSystems();
}

}  // namespace lb
