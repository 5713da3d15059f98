#pragma once
// Behaviour attached to a GameObject. Hooks run in the frame order documented in engine.h.
#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <vector>

namespace lb {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool hasStarted() const { return started_; }

  template <typename T> T* GetComponent() const;
  template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T> T* GetComponentInParent(bool includeInactive = false) const;
  template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Routines belong to this component: they stop when its object is deactivated or destroyed.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(const RoutineHandle& handle);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}

private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not
};

}  // namespace lb
