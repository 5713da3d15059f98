#pragma once
// Position, rotation and scale in a parent/child tree. Each transform caches its world
// matrix until it or an ancestor changes, so a move elsewhere costs nothing here.
#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string_view>
#include <vector>

namespace lb {

class Transform : public Component {
public:
  Vector3 localPosition() const { return localPosition_; }
  virtual void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::Forward(); }
  Vector3 up() const { return rotation() * Vector3::Up(); }
  Vector3 right() const { return rotation() * Vector3::Right(); }

  void Translate(Vector3 delta, bool worldSpace = false);
  void Rotate(Vector3 euler);
  void LookAt(Vector3 worldPoint);

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return rotation().Inverse() * d; }

  Transform* parent() const { return parent_; }
  Transform* root();
  // worldPositionStays keeps the world pose, as when dragging an object in a hierarchy.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  const std::vector<Transform*>& children() const { return children_; }
  // A direct child by name, or a path "a/b/c" below this transform; inactive ones count.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

  // Changes whenever this transform or one of its ancestors is given a new parent, so a
  // lookup up the hierarchy can be cached against it.
  unsigned long long hierarchyVersion() const { return hierarchyVersion_; }

protected:
  virtual Matrix4x4 LocalMatrix() const;
  // This transform's pose (or, for a RectTransform, its rect) changed: its world matrix and
  // those below it are stale; children's local matrices may read the parent's rect too.
  void Touch() { MarkDirty(); }
  Vector3 localPosition_{};

private:
  friend class GameObject;
  friend class World;
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  void MarkDirty();
  void NewAncestry();
  mutable Matrix4x4 world_;
  // A dirty transform has only dirty descendants, so marking can stop at the first one.
  mutable bool worldDirty_ = true;
  unsigned long long hierarchyVersion_ = 0;
  static inline unsigned long long nextHierarchyVersion_ = 1;
};

}  // namespace lb
