#pragma once
// Trigger volumes. A collider whose object (or an ancestor) has a Rigidbody receives
// contacts: after each physics step, OnTriggerEnter/OnTriggerExit go to the components of
// both objects when at least one of the two volumes is a trigger.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace lb {

class Rigidbody;

// An axis-aligned box in world space (the meshes' Bounds are their own, in object space).
struct Aabb {
  Vector3 center{};
  Vector3 extents{};
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  bool Intersects(const Aabb& o) const;
};

class Collider : public Component {
public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool on) { isTrigger_ = on; }
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c) { center_ = c; }
  // The world box that holds the volume (rotated boxes are held by their outer box).
  virtual Aabb bounds() const = 0;
  // Nearest world point of the volume to p (p itself when inside).
  virtual Vector3 ClosestPoint(Vector3 p) const = 0;
  Rigidbody* attachedRigidbody() const;
  // After a jump (placing a pooled object, a revive): the next step does not sweep the path between.
  void Teleported() { teleported_ = true; }

private:
  friend class Physics;
  bool isTrigger_ = false;
  Vector3 center_{};
  bool teleported_ = false;
  bool hadStep_ = false;    // was active at the last step
  Aabb prev_{};           // bounds at the last step
  // The body found by the last lookup, good while no body came or went and no ancestor changed.
  mutable Rigidbody* body_ = nullptr;
  mutable unsigned long long bodyHierarchy_ = 0;
  mutable unsigned long long bodySet_ = 0;
};

class BoxCollider : public Collider {
public:
  Vector3 size() const { return size_; }
  void SetSize(Vector3 s) { size_ = s; }
  Aabb bounds() const override;
  Vector3 ClosestPoint(Vector3 p) const override;

private:
  Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }
  Aabb bounds() const override;
  Vector3 ClosestPoint(Vector3 p) const override;
  Vector3 worldCenter() const;
  float worldRadius() const;

private:
  float radius_ = 0.5f;
};

// Marks an object (and the colliders below it) as one that receives contacts. Bodies are
// kinematic: they go where their transforms are put, nothing pushes them.
class Rigidbody : public Component {
public:
  Rigidbody();
  ~Rigidbody() override;
  // Changes whenever a body is made or deleted anywhere.
  static unsigned long long SetVersion() { return setVersion_; }
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool on) { isKinematic_ = on; }
  bool useGravity() const { return false; }

private:
  bool isKinematic_ = true;
  static inline unsigned long long setVersion_ = 1;
};

}  // namespace lb
