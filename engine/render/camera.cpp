/*
 * Keeps a list of constructed cameras and converts points between world, viewport and screen
 * pixels. A world point goes through the view and projection matrices to a 0..1 viewport, then
 * through the pixel rectangle to the screen; the way back undoes those steps. In both directions z
 * carries the distance in front of the camera, not clip depth, which lets a point make the round
 * trip.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/render/render_system.h"

namespace lb {

namespace {
// Pointers in construction order, not owned; disabled and dying cameras are in here too, so
// readers filter.
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> cams;
  return cams;
}
}  // namespace

Camera::Camera() {
  Registry().push_back(this);
  render::EnsureSystems();
}

Camera::~Camera() { std::erase(Registry(), this); }

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Registry())
    if (!c->IsDestroying() && c->isActiveAndEnabled()) out.push_back(c);
  // Stable, so cameras of equal depth keep their construction order.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : Registry()) {
    if (c->IsDestroying() || !c->isActiveAndEnabled()) continue;
    if (c->CompareTag("MainCamera")) return c;
    // The fallback goes by construction order, not by depth.
    if (!first) first = c;
  }
  return first;
}

Rect Camera::pixelRect() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}
int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height); }
float Camera::aspect() const {
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Scale of the camera object does not stretch the view.
  Transform* t = transform();
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::One()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  if (!orthographic) return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
  Matrix4x4 m;
  float h = orthographicSize, w = orthographicSize * aspect();
  m.At(0, 0) = 1.f / w;
  m.At(1, 1) = 1.f / h;
  // Maps near..far to -1..1: with near 1 and far 3 the scale is 1 and the offset -2, so z 1 gives
  // -1 and z 3 gives 1.
  m.At(2, 2) = 2.f / (farClipPlane - nearClipPlane);
  m.At(2, 3) = -(farClipPlane + nearClipPlane) / (farClipPlane - nearClipPlane);
  return m;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector4 c = projectionMatrix().Multiply({v.x, v.y, v.z, 1});
  // Keeps the divide finite for a point in the camera's own plane.
  float w = orthographic ? 1.f : (std::fabs(c.w) < 1e-6f ? 1e-6f : c.w);
  return {(c.x / w + 1) * 0.5f, (c.y / w + 1) * 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 vp = WorldToViewportPoint(world);
  Rect r = pixelRect();
  return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  Rect r = pixelRect();
  return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
  float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
  Vector3 view;
  if (orthographic) {
    view = {nx * orthographicSize * aspect(), ny * orthographicSize, vp.z};
  } else {
    // Half the view's height at distance 1; at 60 degrees it is about 0.577, so at z 10 the top
    // edge lies 5.77 up.
    float t = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    view = {nx * t * aspect() * vp.z, ny * t * vp.z, vp.z};
  }
  return worldToCameraMatrix().Inverse().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ScreenPointToRay(Vector3 s) const {
  Vector3 a = ScreenToWorldPoint({s.x, s.y, nearClipPlane});
  // A second point one unit deeper under the same pixel gives the direction for both projections;
  // orthographic rays come out parallel.
  Vector3 b = ScreenToWorldPoint({s.x, s.y, nearClipPlane + 1});
  return {a, (b - a).Normalized()};
}

}  // namespace lb
