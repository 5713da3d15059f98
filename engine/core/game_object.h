#pragma once
// A thing in a scene: a transform, components, a name, a tag and an active flag.
#include "engine/core/component.h"
#include "engine/core/object.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lb {

class Transform;
class RectTransform;

class GameObject : public Object {
public:
  // In the active scene; under parent when given. A child of a RectTransform gets a
  // RectTransform too.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  static GameObject* CreateUI(std::string name, Transform* parent = nullptr);
  // First active object of that name in any loaded scene; a path "a/b" starts at a root.
  static GameObject* Find(std::string_view nameOrPath);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  static GameObject* FindWithTag(std::string_view tag);

  ~GameObject() override;

  Transform* transform() const { return transform_; }
  RectTransform* rectTransform() const;

  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  // Which scene it belongs to (-1: survives scene loads).
  int sceneHandle() const { return scene_; }

  template <typename T, typename... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c), detail::FrameHooksOf<T>());
    return raw;
  }

  template <typename T> T* GetComponent() const {
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T> T* GetComponentInParent(bool includeInactive = false) const;
  template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Sends OnApplicationPause / quit style calls to every component (used by the engine).
  template <typename Fn> void ForEachComponent(Fn&& fn) const {
    for (auto& c : components_) fn(c.get());
  }

private:
  friend class World;
  friend class Transform;
  friend void DontDestroyOnLoad(GameObject* obj);
  explicit GameObject(std::string name);
  static GameObject* Make(std::string name, Transform* parent, bool rect);
  void Attach(std::unique_ptr<Component> c, unsigned char frameHooks);
  void UpdateActiveInHierarchy(bool parentActive);

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  int scene_ = 0;
  // Components that override each per-frame hook (bits of FrameHook), so the loop can pass by.
  int frameHookUsers_[3] = {0, 0, 0};
};

// Keeps obj (a root object; a child is moved to the root first) alive across scene loads.
void DontDestroyOnLoad(GameObject* obj);

// Every live GameObject in creation order (loaded scenes and survivors).
const std::vector<GameObject*>& AllGameObjects();

template <typename T> T* FindObjectOfType(bool includeInactive = false) {
  for (GameObject* go : AllGameObjects()) {
    if (go->IsDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
    if (T* t = go->GetComponent<T>()) {
      if (!includeInactive && !t->enabled()) continue;
      return t;
    }
  }
  return nullptr;
}

template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (GameObject* go : AllGameObjects()) {
    if (go->IsDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
    for (T* t : go->GetComponents<T>())
      if (includeInactive || t->enabled()) out.push_back(t);
  }
  return out;
}

}  // namespace lb

#include "engine/core/transform.h"

namespace lb {

template <typename T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children())
    if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <typename T> T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <typename T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::vector<const GameObject*> stack{this};
  // Depth first, in sibling order, as a reader of the hierarchy expects.
  while (!stack.empty()) {
    const GameObject* go = stack.back();
    stack.pop_back();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (T* t : go->GetComponents<T>()) out.push_back(t);
    auto& ch = go->transform_->children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  return out;
}

template <typename T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool inc) const { return gameObject_->GetComponentInChildren<T>(inc); }
template <typename T> T* Component::GetComponentInParent(bool inc) const { return gameObject_->GetComponentInParent<T>(inc); }
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const { return gameObject_->GetComponentsInChildren<T>(inc); }

}  // namespace lb
