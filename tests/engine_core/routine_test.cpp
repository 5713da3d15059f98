/*
 * Checks coroutines owned by a component: how waits count time, how a child routine hands back to
 * its parent, and what ends a routine early. Routines push strings, some with the frame number,
 * into a log that the tests compare after a set number of simulated frames. Each frame lasts 0.1
 * s, so waits convert directly into frame counts.
 */
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lb;

namespace {

struct Host : Component {};

// Member order matters: the object needs a living engine, and the host needs the object.
struct RoutineTest : ::testing::Test {
  Engine engine{EngineConfig{.simulated = true, .frameDt = 0.1}};
  GameObject* go = GameObject::Create("host");
  Host* host = go->AddComponent<Host>();
  std::vector<std::string> log;
};

Routine Waiter(std::vector<std::string>& log, float s, bool realtime) {
  log.push_back("start");
  if (realtime) co_await WaitForSecondsRealtime{s};
  else co_await WaitForSeconds{s};
  log.push_back("woke@" + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, ScaledWaitsStopAtTimeScaleZeroRealtimeWaitsDoNot) {
  host->StartCoroutine(Waiter(log, 0.3f, false));
  host->StartCoroutine(Waiter(log, 0.3f, true));
  EXPECT_EQ(log, (std::vector<std::string>{"start", "start"}));  // runs to its first wait at once
  // Set after both routines have begun waiting. The realtime 0.3 s still ends at frame 3. The
  // scaled wait gains nothing in five frames, then needs three more, hence frame 8.
  Time::SetTimeScale(0);
  engine.RunFrames(5);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "start", "woke@3"}));
  Time::SetTimeScale(1);
  engine.RunFrames(3);
  EXPECT_EQ(log.back(), "woke@8");
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child");
  co_await NextFrame{};
  co_await NextFrame{};
  log.push_back("child done");
}

Routine Parent(std::vector<std::string>& log) {
  co_await Child(log);
  log.push_back("parent after child@" + std::to_string(Time::frameCount()));
  // The log stays far below eleven entries in these tests, so the parent remains suspended here
  // until something stops it.
  co_await WaitUntil{[&log] { return log.size() > 10; }};
  log.push_back("never");
}

TEST_F(RoutineTest, ChildRoutinesRunToTheirEndBeforeTheParentGoesOn) {
  host->StartCoroutine(Parent(log));
  engine.RunFrames(3);
  // Two NextFrame waits end the child in frame 2, and the parent resumes in that same frame.
  EXPECT_EQ(log, (std::vector<std::string>{"child", "child done", "parent after child@2"}));
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheOwnerStopsItsRoutines) {
  auto handle = host->StartCoroutine(Parent(log));
  EXPECT_TRUE(handle.IsRunning());
  go->SetActive(false);
  EXPECT_FALSE(handle.IsRunning());
  // Activating the object again does not revive the stopped routine: "child done" must stay absent
  // through the frames below.
  go->SetActive(true);
  auto again = host->StartCoroutine(Waiter(log, 1, false));
  Destroy(go);
  // The one-second wait would end after 10 frames, so 20 leave ample time for a routine that
  // wrongly survived to show itself.
  engine.RunFrames(20);
  EXPECT_FALSE(again.IsRunning());
  EXPECT_EQ(std::count(log.begin(), log.end(), "child done"), 0);

  LogCapture cap;
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  // Starting on an inactive object yields a handle that is not running, and a log line.
  EXPECT_FALSE(off->AddComponent<Host>()->StartCoroutine(Waiter(log, 1, false)).IsRunning());
  EXPECT_TRUE(cap.Contains("inactive"));
}

Routine Throws() {
  co_await NextFrame{};
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineWithALogLine) {
  LogCapture cap;
  auto h = host->StartCoroutine(Throws());
  // Needs five frames, so after two it must still be waiting, untouched by the exception thrown in
  // frame 1.
  auto other = host->StartCoroutine(Waiter(log, 0.5f, false));
  engine.RunFrames(2);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(other.IsRunning());
  EXPECT_TRUE(cap.Contains("boom"));
}

TEST_F(RoutineTest, StopAllCoroutinesFromInsideARoutineIsSafe) {
  struct SelfStop : Component {
    int after = 0;
    Routine Run() {
      co_await NextFrame{};
      StopAllCoroutines();
      ++after;  // runs to the next suspension, then the frame is freed
      co_await NextFrame{};
      ++after;
    }
  };
  auto* s = go->AddComponent<SelfStop>();
  auto h = s->StartCoroutine(s->Run());
  engine.RunFrames(3);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(s->after, 1);
}

}  // namespace
