#pragma once
// Behaviour attached to a GameObject. Hooks run in the frame order documented in engine.h.
#include "engine/core/object.h"
#include "engine/core/routine.h"

#include <type_traits>
#include <vector>

namespace lb {

class GameObject;
class Transform;
class Collider;

// Which of the per-frame hooks a component type overrides (a bit each): the frame loop calls
// only those, and passes over objects that have none.
enum FrameHook : unsigned char { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kAllFrameHooks = 7 };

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
  unsigned char frameHooks_ = kAllFrameHooks;
};

namespace detail {
// True only when T's hook is Component's own (not overridden anywhere between). A hook that
// cannot be named from here (private, overloaded) counts as overridden.
template <typename T>
concept KeepsUpdate = requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
template <typename T>
concept KeepsLateUpdate = requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; };
template <typename T>
concept KeepsFixedUpdate = requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; };

template <typename T> constexpr unsigned char FrameHooksOf() {
  return static_cast<unsigned char>((KeepsFixedUpdate<T> ? 0 : kFixedUpdateHook) | (KeepsUpdate<T> ? 0 : kUpdateHook) |
                                    (KeepsLateUpdate<T> ? 0 : kLateUpdateHook));
}
}  // namespace detail

}  // namespace lb
