#pragma once
// Trigger volumes for the level's objects (kept apart from the drawing code).
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace level_triggers {
// A box trigger; answers the collider.
lb::Component* Box(lb::GameObject* go, lb::Vector3 center, lb::Vector3 size);
// The ball's sphere trigger and the body that makes it receive contacts.
lb::Component* Ball(lb::GameObject* go, float radius);
// Switches every trigger volume at or below go.
void SetEnabledBelow(lb::GameObject* go, bool on);
}  // namespace level_triggers
