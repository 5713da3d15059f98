/*
 * Gives game objects collider components that act as triggers, and switches those colliders on or
 * off for a whole subtree.
 */
#include "game/scenes/scene_triggers.h"

#include "engine/physics/collider.h"

namespace level_triggers {

lb::Component* Box(lb::GameObject* go, lb::Vector3 center, lb::Vector3 size) {
  auto* c = go->AddComponent<lb::BoxCollider>();
  c->SetIsTrigger(true);
  c->SetCenter(center);
  c->SetSize(size);
  return c;
}

lb::Component* Ball(lb::GameObject* go, float radius) {
  auto* c = go->AddComponent<lb::SphereCollider>();
  c->SetIsTrigger(true);
  c->SetRadius(radius);
  go->AddComponent<lb::Rigidbody>();
  return c;
}

void SetEnabledBelow(lb::GameObject* go, bool on) {
  // Acts on each collider found, whether or not it is a trigger.
  for (auto* c : go->GetComponentsInChildren<lb::Collider>(true)) c->SetEnabled(on);
}

}  // namespace level_triggers
