#include "game/core/extensions.h"

#include "engine/core/application.h"
#include "engine/core/rect_transform.h"
#include "engine/render/camera.h"

#include <cmath>

void TransformExtension::SetLocalPositionX(lb::Transform* t, float x) {
  lb::Vector3 p = t->localPosition();
  p.x = x;
  t->SetLocalPosition(p);
}
void TransformExtension::SetLocalPositionY(lb::Transform* t, float y) {
  lb::Vector3 p = t->localPosition();
  p.y = y;
  t->SetLocalPosition(p);
}
void TransformExtension::SetLocalPositionZ(lb::Transform* t, float z) {
  lb::Vector3 p = t->localPosition();
  p.z = z;
  t->SetLocalPosition(p);
}

void RectTransformExtension::SetAnchoredPositionX(lb::RectTransform* r, float x) {
  lb::Vector2 p = r->anchoredPosition();
  p.x = x;
  r->SetAnchoredPosition(p);
}
void RectTransformExtension::SetAnchoredPositionY(lb::RectTransform* r, float y) {
  lb::Vector2 p = r->anchoredPosition();
  p.y = y;
  r->SetAnchoredPosition(p);
}

lb::Vector2 RectTransformExtensions::AnchorPoint(AnchorPresets preset) {
  int i = static_cast<int>(preset);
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
    if (p.x >= 0 && p.x < w && p.y >= 0 && p.y < h) return true;
  }
  return false;
}
