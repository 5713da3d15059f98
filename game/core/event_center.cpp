#include "game/core/event_center.h"

#include "engine/core/static_reset.h"

std::map<EventEnum, MulticastDelegate<const std::any&>>& EventCenter::eventDic() {
  static std::map<EventEnum, MulticastDelegate<const std::any&>> dic;
  // Listeners belong to one run's objects: the bus starts empty with every engine.
  static const bool resetAtShutdown = (lb::ResetAtShutdown([] { dic.clear(); }), true);
  (void)resetAtShutdown;
  return dic;
}

void EventCenter::AddListener(EventEnum eventEnum, EventAction action) { eventDic()[eventEnum].Add(std::move(action)); }

void EventCenter::RemoveListener(EventEnum eventEnum, const EventAction& action) {
  auto& dic = eventDic();
  auto it = dic.find(eventEnum);
  if (it != dic.end()) it->second.Remove(action);
}

void EventCenter::Dispatch(EventEnum eventEnum, const std::any& obj) {
  auto& dic = eventDic();
  auto it = dic.find(eventEnum);
  if (it == dic.end() || it->second.Empty()) return;
  // A copy: a listener may add the first listener of another identifier, which grows the map.
  MulticastDelegate<const std::any&> callback = it->second;
  callback.Invoke(obj);
}

void EventCenter::Clear() { eventDic().clear(); }
