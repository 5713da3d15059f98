#pragma once
// A small event bus keyed by EventEnum; the argument travels as std::any.
#include "game/core/delegate.h"

#include <any>
#include <cstdint>
#include <map>

enum class EventEnum : int32_t {
  // Only the two timer events have producers and listeners; the others are kept for their values.
  SpawnChances = 0,
  OverTip = 1,
  RegisterCar = 2,
  LoadHall = 3,
  LoadSliderAnim = 4,
  Timer_Create = 5,
  Timer_Destroy = 6,
  DebugNum = 7,
};

using EventAction = Delegate<const std::any&>;

class EventCenter {
public:
  // The same listener may be added more than once; it then runs as often.
  static void AddListener(EventEnum eventEnum, EventAction action);
  // Removes the last time this listener was added.
  static void RemoveListener(EventEnum eventEnum, const EventAction& action);
  // Listeners run in the order they were added; one that throws ends the dispatch.
  static void Dispatch(EventEnum eventEnum, const std::any& obj = {});
  static void Clear();

private:
  static std::map<EventEnum, MulticastDelegate<const std::any&>>& eventDic();
};
