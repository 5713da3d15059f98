/*
 * Passes the engine's update, fixed update, late update and quit callbacks on to the registered
 * hooks, and counts delayed one-time actions down after the update hooks have run.
 */
#include "game/core/mono_assist.h"

#include "engine/core/time.h"

void MonoAssist::AddOneTimeAction(float time, std::function<void()> action) {
  OneTimeActionList.push_back({std::move(action), time});
}

void MonoAssist::Update() {
  if (!EventUpdate.Empty()) EventUpdate.Invoke();
  if (!EventUpdateSpecialForCharacter.Empty()) EventUpdateSpecialForCharacter.Invoke();
  if (!EventUpdateSpecialForEnemy.Empty()) EventUpdateSpecialForEnemy.Invoke();
  if (!EventUpdate_After.Empty()) EventUpdate_After.Invoke();

  float dt = lb::Time::deltaTime();
  // Entries added by an action during this pass are reached in the same pass.
  for (size_t i = 0; i < OneTimeActionList.size();) {
    OneTimeActionList[i].time -= dt;
    if (OneTimeActionList[i].time <= 0) {
      // The action is moved out and its entry erased before the call, because the action may add
      // entries and so make the vector reallocate.
      std::function<void()> action = std::move(OneTimeActionList[i].action);
      OneTimeActionList.erase(OneTimeActionList.begin() + static_cast<std::ptrdiff_t>(i));
      if (action) action();
    } else {
      ++i;
    }
  }
}

void MonoAssist::FixedUpdate() { EventFixedUpdate.Invoke(); }
void MonoAssist::LateUpdate() { EventLateUpdate.Invoke(); }
void MonoAssist::OnApplicationQuit() { EventAppQuit.Invoke(); }
