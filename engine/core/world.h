/*
 * Declares one static class through which objects are added, woken, stepped, resumed and
 * destroyed, so callers share one set of live objects and pass no instance around. Per-frame work
 * is split into separate calls for starts, fixed update, update and late update, and routines
 * resume at a named point. Destruction has a queued path, drained by ProcessDestroys, and an
 * immediate one.
 */
#pragma once
// Engine-internal: the set of live objects, their life-cycle calls and the routine scheduler.
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"

#include <memory>
#include <vector>

namespace lb {

// Bookkeeping for one started routine, shared between its holders. The parent link is weak, so a
// nested routine does not keep the one that started it alive.
struct RoutineState {
  Routine::Handle handle;
  Ref<Component> owner;
  std::weak_ptr<RoutineState> parent;
  bool done = false;
  bool running = false;
  bool stopRequested = false;
};

class World {
public:
  enum class ResumePoint { Fixed, Frame, EndOfFrame };

  static void AddObject(std::unique_ptr<GameObject> go);
  static const std::vector<GameObject*>& All();

  static void AwakeAndEnable(Component* c);
  static void ActivationChanged(GameObject* go, bool nowActive);
  static void EnabledChanged(Component* c, bool on);

  static void RunStarts();
  static void FixedUpdate();
  static void Update();
  static void LateUpdate();
  static void ResumeRoutines(ResumePoint point);
  static long long FixedStepCount();

  static std::shared_ptr<RoutineState> StartRoutine(Component* owner, Routine routine, std::shared_ptr<RoutineState> parent = nullptr);
  static void StopRoutine(const std::shared_ptr<RoutineState>& s);
  static void StopRoutinesOf(const Component* owner);

  static void QueueDestroy(Object* obj);
  static void DestroyNow(Object* obj);
  static void ProcessDestroys();

  static Scene& ActiveScene();
  static void DestroyForSceneLoad();
  static void DestroyAll();

private:
  template <typename Fn> static void ForEachLiveComponent(FrameHook hook, Fn&& fn);
  static void Step(const std::shared_ptr<RoutineState>& s);
  static void Finish(const std::shared_ptr<RoutineState>& s);
  static void DestroyGameObjectNow(GameObject* go);
  static void DestroyComponentNow(Component* c);
  static void Compact();
};

}  // namespace lb
