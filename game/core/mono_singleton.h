#pragma once
// The base of every long-lived manager that lives on an engine object. Instance() finds the
// one object of the type in the loaded scenes, or makes it, and keeps it across scene loads.
// The names kept from the design (and the Chinese ones) are glossed in game/NAMES.md.
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/static_reset.h"

#include <atomic>
#include <cxxabi.h>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>

namespace core_detail {
// The type's full name as a reader writes it ("Tandri.TandriSdk", "ObjectPool").
template <typename T> std::string FullTypeName() {
  int status = 0;
  char* raw = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  std::string_view full = status == 0 && raw ? raw : typeid(T).name();
  std::string name;
  for (size_t i = 0; i < full.size(); ++i) {
    if (full[i] == ':' && i + 1 < full.size() && full[i + 1] == ':') {
      name += '.';
      ++i;
    } else {
      name += full[i];
    }
  }
  std::free(raw);
  return name;
}
}  // namespace core_detail

template <typename T>
class MonoSingleton : public lb::Component {
public:
  // None once an object of T has been destroyed, until a new one is made.
  static T* Instance() {
    if (bAppQuitting.load()) {
      instance.Reset();
      return nullptr;
    }
    // Only creation is serialised; a manager made in its own Awake re-enters here.
    std::lock_guard<std::recursive_mutex> lock(locker);
    if (!instance) {
      std::vector<T*> found = lb::FindObjectsOfType<T>();
      if (found.size() > 1) {
        lb::Log::Error("不应该存在多个单例！");
        instance = found.front();
        return found.front();
      }
      if (found.empty()) {
        lb::GameObject* go = lb::GameObject::Create(core_detail::FullTypeName<T>());
        T* made = go->AddComponent<T>();
        instance = made;
        lb::DontDestroyOnLoad(go);
      } else {
        instance = found.front();
        // Only a root object can outlive its scene; one inside a hierarchy stays with it.
        lb::GameObject* go = found.front()->gameObject();
        if (!go->transform()->parent()) lb::DontDestroyOnLoad(go);
      }
    }
    return instance.Get();
  }

  // Tests that build a fresh world start from no instance.
  static void ResetForTests() {
    instance.Reset();
    bAppQuitting = false;
  }

protected:
  MonoSingleton() {
    bAppQuitting = false;
    // A new engine is a new run of the application: it starts with no instance.
    static const bool resetAtShutdown = (lb::ResetAtShutdown([] { ResetForTests(); }), true);
    (void)resetAtShutdown;
  }
  ~MonoSingleton() override { bAppQuitting = true; }

private:
  static inline lb::Ref<T> instance;
  static inline std::recursive_mutex locker;
  // Despite its name, set whenever an instance is destroyed (quitting or not) and cleared when
  // one is made: a destroyed manager is not silently remade by a late caller.
  static inline std::atomic<bool> bAppQuitting{false};
};

// The base of plain long-lived objects: made on first access.
template <typename T>
class Singleton {
public:
  static T* Instance() {
    T* p = _instance.load(std::memory_order_acquire);
    if (!p) {
      std::lock_guard<std::mutex> lock(objlock);
      p = _instance.load(std::memory_order_relaxed);
      if (!p) {
        p = new T();  // lives for the run
        _instance.store(p, std::memory_order_release);
      }
    }
    return p;
  }

protected:
  Singleton() = default;

private:
  static inline std::atomic<T*> _instance{nullptr};
  static inline std::mutex objlock;
};
