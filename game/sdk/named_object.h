#pragma once
// The component on the one object of a name that the native side addresses; a rebuilt
// channel takes the existing object over instead of making a second of the same name.
#include "engine/core/game_object.h"

namespace Tandri {

template <typename T>
T* SurvivingComponent(const char* objectName) {
  lb::GameObject* go = lb::GameObject::Find(objectName);
  T* c = go ? go->GetComponent<T>() : nullptr;
  if (c) return c;
  go = lb::GameObject::Create(objectName);
  lb::DontDestroyOnLoad(go);
  return go->AddComponent<T>();
}

}  // namespace Tandri
