/*
 * Changes one coordinate of a transform's position, pins a rectangle to one of nine anchor points,
 * and tests whether a rectangle's corners reach the screen. The per-axis setters share two helpers
 * that take the axis as a pointer to member; no state is kept between calls.
 */
#include "game/core/extensions.h"

#include "engine/core/application.h"
#include "engine/core/rect_transform.h"
#include "engine/render/camera.h"

#include <cmath>

namespace {
// One axis of a position set, the others kept.
void SetLocalAxis(lb::Transform* t, float lb::Vector3::*axis, float v) {
  // The whole vector is read, changed and written back through the setter, so the other axes keep
  // their current values. t must not be null.
  lb::Vector3 p = t->localPosition();
  p.*axis = v;
  t->SetLocalPosition(p);
}
void SetAnchoredAxis(lb::RectTransform* r, float lb::Vector2::*axis, float v) {
  lb::Vector2 p = r->anchoredPosition();
  p.*axis = v;
  r->SetAnchoredPosition(p);
}
}  // namespace

void TransformExtension::SetLocalPositionX(lb::Transform* t, float x) { SetLocalAxis(t, &lb::Vector3::x, x); }
void TransformExtension::SetLocalPositionY(lb::Transform* t, float y) { SetLocalAxis(t, &lb::Vector3::y, y); }
void TransformExtension::SetLocalPositionZ(lb::Transform* t, float z) { SetLocalAxis(t, &lb::Vector3::z, z); }

void RectTransformExtension::SetAnchoredPositionX(lb::RectTransform* r, float x) { SetAnchoredAxis(r, &lb::Vector2::x, x); }
void RectTransformExtension::SetAnchoredPositionY(lb::RectTransform* r, float y) { SetAnchoredAxis(r, &lb::Vector2::y, y); }

lb::Vector2 RectTransformExtensions::AnchorPoint(AnchorPresets preset) {
  int i = static_cast<int>(preset);
  // The presets run row by row from the top left, three to a row: MiddleRight is 5, so 5 % 3 = 2
  // gives x = 1 and 5 / 3 = 1 gives y = 0.5.
  float x = static_cast<float>(i % 3) * 0.5f;
  float y = 1.f - static_cast<float>(i / 3) * 0.5f;
  return {x, y};
}

void RectTransformExtensions::SetAnchor(lb::RectTransform* r, AnchorPresets preset, float offsetX, float offsetY) {
  r->SetAnchoredPosition({offsetX, offsetY});
  lb::Vector2 p = AnchorPoint(preset);
  r->SetAnchors(p, p);
}

bool RendererExtension::IsVisibleFrom(const lb::RectTransform* rectTransform, const lb::Camera* camera) {
  if (!rectTransform || !camera) return false;
  lb::Vector3 corners[4];
  rectTransform->GetWorldCorners(corners);
  const float w = static_cast<float>(lb::Screen::width()), h = static_cast<float>(lb::Screen::height());
  for (const lb::Vector3& corner : corners) {
    lb::Vector3 p = camera->WorldToScreenPoint(corner);
    // Zero counts as inside, the full width or height does not: at width 1080, x = 1079.5 passes
    // and 1080 fails.
    if (p.x >= 0 && p.x < w && p.y >= 0 && p.y < h) return true;
  }
  return false;
}
