/*
 * Checks the engine loop: the order of the phases in a frame, fixed steps against scaled time,
 * tasks and delays, quitting, and which component hooks are called in which order. For the order
 * checks, components, routines, engine hooks and posted work write their names into one global
 * list. A test runs a first frame to get things started, clears the list, runs another frame and
 * compares the whole list. Simulated engines advance by a set frame length, so the step counts do
 * not depend on the speed of the machine.
 */
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/main_thread.h"
#include "engine/core/task.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <thread>

using namespace lb;

namespace {

// Shared by the order tests and not emptied between them, so it has to be cleared before the frame
// that is to be checked.
std::vector<std::string> gOrder;

// Writes down each callback it gets. Its three routines run without end and wait before each
// entry, so an entry marks the point in the frame where that kind of wait is resumed.
struct Phases : Component {
  void FixedUpdate() override { gOrder.push_back("FixedUpdate"); }
  void Update() override { gOrder.push_back("Update"); }
  void LateUpdate() override { gOrder.push_back("LateUpdate"); }
  void Start() override {
    StartCoroutine(Frames());
    StartCoroutine(EndFrames());
    StartCoroutine(Physics());
  }
  Routine Frames() { for (;;) { co_await NextFrame{}; gOrder.push_back("routine"); } }
  Routine EndFrames() { for (;;) { co_await WaitForEndOfFrame{}; gOrder.push_back("endOfFrame"); } }
  Routine Physics() { for (;;) { co_await WaitForFixedUpdate{}; gOrder.push_back("afterFixed"); } }
};

TEST(FrameOrderTest, OneFrameRunsEveryPhaseInTheDocumentedOrder) {
  // A frame of 0.02 s is exactly one physics step long, so the fixed phases show up once in the
  // expected list.
  Engine engine(EngineConfig{.simulated = true, .frameDt = 0.02});
  auto hook = [&](FramePhase p, const char* name) { engine.AddHook(p, [name] { gOrder.push_back(name); }); };
  hook(FramePhase::FrameStart, "FrameStart");
  hook(FramePhase::Input, "Input");
  hook(FramePhase::FixedStep, "FixedStep");
  hook(FramePhase::Net, "Net");
  hook(FramePhase::Tweens, "Tweens");
  hook(FramePhase::Visibility, "Visibility");
  hook(FramePhase::Render, "Render");
  hook(FramePhase::EndOfFrame, "EndOfFrame");
  GameObject::Create("p")->AddComponent<Phases>();
  engine.RunFrame();  // starts the routines
  gOrder.clear();
  // Posted after the list is cleared, so it runs at the task point of the next frame, between the
  // network phase and the tweens.
  MainThread::Post([] { gOrder.push_back("task"); });
  engine.RunFrame();
  EXPECT_EQ(gOrder, (std::vector<std::string>{"FrameStart", "Input", "FixedUpdate", "FixedStep", "afterFixed",
                                              "Update", "routine", "Net", "task", "Tweens", "LateUpdate",
                                              "endOfFrame", "Visibility", "Render", "EndOfFrame"}));
}

TEST(FrameOrderTest, FixedStepsFollowScaledTime) {
  Engine engine(EngineConfig{.simulated = true, .frameDt = 0.01});
  int steps = 0;
  engine.AddHook(FramePhase::FixedStep, [&] { ++steps; });
  engine.RunFrames(100);  // one simulated second
  // One second holds 50 steps of 0.02 s, one for every second frame. With the time scale at 0 no
  // step is added, while unscaled time goes on to 2 s.
  EXPECT_EQ(steps, 50);
  Time::SetTimeScale(0);
  engine.RunFrames(100);
  EXPECT_EQ(steps, 50);
  EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-6);
  EXPECT_NEAR(Time::time(), 1.0, 1e-6);
}

Task<int> Twice(Task<int> in) { co_return 2 * co_await in; }

TEST(TaskTest, ContinuationsResumeOnTheMainThreadAfterWorkerCompletion) {
  Engine engine;
  TaskCompletionSource<int> tcs;
  Task<int> doubled = Twice(tcs.GetTask());
  std::thread::id resumedOn;
  doubled.ContinueWith([&](const Task<int>&) { resumedOn = std::this_thread::get_id(); });
  // The worker holds a copy of the source that shares its state with the original, so the result
  // set there reaches the task taken above.
  std::thread worker([tcs] { tcs.SetResult(21); });
  // Joining first makes sure that the result is set, so the check below proves that completion
  // waits for the frame and not for the worker.
  worker.join();
  EXPECT_FALSE(doubled.IsCompleted());  // nothing runs until the frame's task point
  engine.RunFrame();
  ASSERT_TRUE(doubled.IsCompleted());
  EXPECT_EQ(doubled.Result(), 42);
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

// The flag is held by reference across the wait, so the caller's variable has to outlive the task.
Task<void> Waits(bool& done) {
  co_await Delay(0.5f);
  done = true;
}

TEST(TaskTest, DelayCountsRealTimeEvenWhenGameTimeIsStopped) {
  Engine engine(EngineConfig{.simulated = true, .frameDt = 0.1});
  Time::SetTimeScale(0);
  bool done = false;
  Waits(done);
  // Four frames make 0.4 s, short of the 0.5 s delay; two more make 0.6 s and pass it.
  engine.RunFrames(4);
  EXPECT_FALSE(done);
  engine.RunFrames(2);
  EXPECT_TRUE(done);
}

TEST(ApplicationTest, QuitStopsTheLoopAndOverridesWin) {
  Application::ResetForTests();
  Application::SetReachabilityProvider([] { return NetworkReachability::ReachableViaLocalAreaNetwork; });
  // The override wins over the provider for as long as it is set. Passing nullopt lifts it, and
  // the provider answers again.
  Application::OverrideReachability(NetworkReachability::NotReachable);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  Application::OverrideReachability(std::nullopt);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);

  Engine engine;
  int frames = 0;
  // Quit is called at the end of the third frame. Run then returns the code 7 and no fourth frame
  // is begun.
  engine.AddHook(FramePhase::EndOfFrame, [&] { if (++frames == 3) Application::Quit(7); });
  EXPECT_EQ(engine.Run(), 7);
  EXPECT_EQ(frames, 3);
  Application::ResetForTests();
  Application::SetReachabilityProvider(nullptr);
}


// The loop calls only the hooks a component type overrides; these are the ways a type can
// override one.
struct Says : Component {
  explicit Says(std::string id) : id(std::move(id)) {}
  std::string id;
  void Update() override { gOrder.push_back(id + ".Update"); }
};
// Update comes from the base type and LateUpdate from this one, so the loop has to find inherited
// overrides as well as the type's own.
struct InheritsUpdate : Says {
  using Says::Says;
  void LateUpdate() override { gOrder.push_back(id + ".LateUpdate"); }
};
// The override is private, as members of a class are by default, but a call through the base's
// virtual function still reaches it.
class HidesUpdate : public Component {
  void FixedUpdate() override { gOrder.push_back("hidden.FixedUpdate"); }
};
// Overrides nothing. It sits ahead of other components to show that a type without hooks does not
// disturb their order.
struct Quiet : Component {};

TEST(FrameOrderTest, EveryOverriddenHookRunsInObjectAndComponentOrder) {
  Engine engine(EngineConfig{.simulated = true, .frameDt = 0.02});
  GameObject* a = GameObject::Create("a");
  a->AddComponent<Quiet>();
  a->AddComponent<Says>("a1");
  GameObject* b = GameObject::Create("b");
  b->AddComponent<Quiet>();
  GameObject* c = GameObject::Create("c");
  c->AddComponent<InheritsUpdate>("c1");
  c->AddComponent<HidesUpdate>();
  Says* late = a->AddComponent<Says>("a2");  // added later to an earlier object: still after a1
  b->AddComponent<Says>("b1");
  engine.RunFrame();
  gOrder.clear();
  engine.RunFrame();
  // Each phase goes through all objects before the next one begins, so c1's LateUpdate comes last,
  // and the fixed hook comes first although it was added late.
  EXPECT_EQ(gOrder, (std::vector<std::string>{"hidden.FixedUpdate", "a1.Update", "a2.Update", "b1.Update", "c1.Update",
                                              "c1.LateUpdate"}));
  DestroyImmediate(late);
  // With a2 already gone, the lookup finds a1, so object a has no updating component left and
  // drops out of the next list.
  DestroyImmediate(a->GetComponent<Says>());
  c->AddComponent<Says>("c2");
  gOrder.clear();
  engine.RunFrame();  // c2 starts at the top of the frame
  EXPECT_EQ(gOrder, (std::vector<std::string>{"hidden.FixedUpdate", "b1.Update", "c1.Update", "c2.Update", "c1.LateUpdate"}));
}

}  // namespace
