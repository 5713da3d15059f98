#pragma once
// UI placement: anchors in the parent's rectangle, a pivot, an anchored position and a size
// delta. Units are canvas units (the canvas root's rect is set by its scaler).
#include "engine/core/transform.h"

namespace lb {

class RectTransform : public Transform {
public:
  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v) { anchorMin_ = v; Touch(); }
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v) { anchorMax_ = v; Touch(); }
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v) { pivot_ = v; Touch(); }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; Touch(); }
  Vector3 anchoredPosition3D() const { return {anchoredPosition_.x, anchoredPosition_.y, localPosition_.z}; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v) { sizeDelta_ = v; Touch(); }
  // Edges relative to the anchors (lower-left and upper-right).
  Vector2 offsetMin() const;
  void SetOffsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void SetOffsetMax(Vector2 v);
  // Sets size along one axis (0 = x, 1 = y) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Anchors all at one point, size and position kept as given.
  void SetAnchors(Vector2 min, Vector2 max) { anchorMin_ = min; anchorMax_ = max; Touch(); }
  // Stretches to fill the parent.
  void Stretch();

  // In local space, relative to the pivot.
  Rect rect() const;
  // Lower-left, upper-left, upper-right, lower-right in world (canvas root) space.
  void GetWorldCorners(Vector3 out[4]) const;
  Rect worldRect() const;

  // Keeps the position but in anchored terms (the transform's localPosition follows the layout).
  void SetLocalPosition(Vector3 p) override;

protected:
  Matrix4x4 LocalMatrix() const override;

private:
  Rect ParentRect() const;
  Vector2 AnchorReference(const Rect& parentRect) const;
  Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{}, sizeDelta_{100, 100};
};

}  // namespace lb
