#pragma once
// A viewport over larger content, moved by dragging, with inertia after the release and
// elastic (or hard) edges. Lists read the content's position; nothing here knows rows.
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/input/event_system.h"
#include "engine/ui/ui_event.h"

namespace lb {

class ScrollRect : public Component, public IInitializePotentialDragHandler, public IBeginDragHandler, public IDragHandler,
                   public IEndDragHandler, public IScrollHandler {
public:
  enum class MovementType { Unrestricted, Elastic, Clamped };
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // none: this object's own rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;  // fraction of speed kept per second
  float scrollSensitivity = 60.f;
  Vector2 velocity;
  UIEvent<Vector2> onValueChanged;

  // 0..1 per axis: 0 is the left / bottom end of the content, 1 the right / top end.
  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 0); }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPositionAxis(v, 1); }
  void StopMovement() { velocity = {}; }
  bool isDragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& e) override { velocity = {}; (void)e; }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  // A wheel step moves the content by scrollSensitivity canvas units.
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;

private:
  RectTransform* ViewRect() const;
  struct Box { Vector2 min, max; Vector2 size() const { return max - min; } };
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentPosition(Vector2 p);
  void SetNormalizedPositionAxis(float v, int axis);
  Box view_{}, content_{};
  Box prevView_{}, prevContent_{};
  Vector2 pointerStart_, contentStart_, prevPosition_;
  bool dragging_ = false;
  bool hasPrev_ = false;
};

}  // namespace lb
