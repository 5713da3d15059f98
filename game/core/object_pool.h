#pragma once
// Reuse of engine objects by name: tiles, coins, effects and rows are parked here instead of
// being destroyed, and taken again before a new one is made.
#include "game/core/mono_singleton.h"

#include <deque>
#include <map>
#include <string>

// Marks whether its object sits in the pool.
class ObjPoolCheck : public lb::Component {
public:
  bool IsPut() const { return isPut; }
  void SetIsPut(bool on) { isPut = on; }
  bool isPut = false;
};

class ObjectPool : public MonoSingleton<ObjectPool> {
public:
  // Deactivates obj and files it under its name; an object already in the pool stays once.
  void PutInPool(lb::GameObject* obj);
  // The earliest parked object of that name, still inactive, or none.
  lb::GameObject* GetInPool(const std::string& key);
  // Destroys every parked object of that name.
  void DeleteInPool(const std::string& key);
  // Forgets everything and destroys every child of the pool's own object.
  void ClearPool();

  std::map<std::string, std::deque<lb::Ref<lb::GameObject>>> pool;
};
