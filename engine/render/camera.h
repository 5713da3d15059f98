#pragma once
// A perspective (or orthographic) view of the world. Screen points are in pixels with the
// origin at the bottom-left and z the distance in front of the camera.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace lb {

struct Ray {
  Vector3 origin, direction;
  Vector3 GetPoint(float d) const { return origin + direction * d; }
};

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public Component {
public:
  Camera();
  ~Camera() override;

  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  bool orthographic = false;
  float orthographicSize = 5.f;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  float depth = 0;  // cameras draw in rising depth
  Rect rect{0, 0, 1, 1};  // viewport in 0..1 of the screen

  // The enabled camera tagged "MainCamera", else the first enabled camera; null if none.
  static Camera* main();
  static std::vector<Camera*> allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  Rect pixelRect() const;

  // World to view space (camera at the origin looking along +z, y up).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Ray ScreenPointToRay(Vector3 screen) const;
};

}  // namespace lb
