#include "game/core/extensions.h"

#include "engine/core/rect_transform.h"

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

bool StaticUtlis::FloatIsZero(float num) { return std::fabs(num) < 0.001f; }
