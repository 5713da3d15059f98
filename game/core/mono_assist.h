/*
 * Lets code without a component hook into the engine's callbacks or put off a single action. An
 * Add and Remove pair works on one private multicast delegate, which the matching callback
 * invokes. One Update call runs four of them in a fixed order, plain, character, enemy, then
 * after, and a hook that relies on another's result must be placed accordingly.
 */
#pragma once
// Runs the per-frame work of plain objects that have no engine object of their own.
#include "game/core/delegate.h"
#include "game/core/mono_singleton.h"

#include <functional>
#include <vector>

struct OneTimeAction {
  std::function<void()> action;
  float time = 0;  // seconds still to wait
};

class MonoAssist : public MonoSingleton<MonoAssist> {
public:
  using Hook = Delegate<>;

  void AddEventUpdate(Hook h) { EventUpdate.Add(std::move(h)); }
  // Removal does not need the Hook object that was added: DAQTimer removes its hooks with new ones
  // built from the same key address.
  void RemoveEventUpdate(const Hook& h) { EventUpdate.Remove(h); }
  void AddEventUpdateSpecialForCharacter(Hook h) { EventUpdateSpecialForCharacter.Add(std::move(h)); }
  void RemoveEventUpdateSpecialForCharacter(const Hook& h) { EventUpdateSpecialForCharacter.Remove(h); }
  void AddEventUpdateSpecialForEnemy(Hook h) { EventUpdateSpecialForEnemy.Add(std::move(h)); }
  void RemoveEventUpdateSpecialForEnemy(const Hook& h) { EventUpdateSpecialForEnemy.Remove(h); }
  void AddEventUpdate_After(Hook h) { EventUpdate_After.Add(std::move(h)); }
  void RemoveEventUpdate_After(const Hook& h) { EventUpdate_After.Remove(h); }
  void AddEventFixedUpdate(Hook h) { EventFixedUpdate.Add(std::move(h)); }
  void RemoveEventFixedUpdate(const Hook& h) { EventFixedUpdate.Remove(h); }
  void AddEventLateUpdate(Hook h) { EventLateUpdate.Add(std::move(h)); }
  void RemoveEventLateUpdate(const Hook& h) { EventLateUpdate.Remove(h); }
  void AddEventAppQuit(Hook h) { EventAppQuit.Add(std::move(h)); }
  void RemoveEventAppQuit(const Hook& h) { EventAppQuit.Remove(h); }

  // Runs action once, after `time` seconds of game time (0: in the next per-frame pass).
  void AddOneTimeAction(float time, std::function<void()> action);

  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnApplicationQuit() override;

  // Kept in order of adding, not by due time, so actions that fall due in the same frame run in
  // the order they were added.
  std::vector<OneTimeAction> OneTimeActionList;

private:
  AtomicMulticastDelegate<> EventUpdate, EventUpdateSpecialForCharacter, EventUpdateSpecialForEnemy,
      EventUpdate_After, EventFixedUpdate, EventLateUpdate, EventAppQuit;
};
