/*
 * Runs the game frame by frame: each frame advances the clock, then calls hooks, World steps,
 * timers and posted work in a fixed order. AddHook, EnsureHook and Invoke only store a function,
 * which RunHooks or RunTimers calls later. RunFrames, RunUntil and Run differ in when they stop
 * calling RunFrame. The hook and timer lists have no lock, so other threads must hand work over
 * through MainThread::Post.
 */
#include "engine/core/engine.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/static_reset.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace lb {

void ProcessPendingSceneLoad();

namespace {
Engine* gCurrent = nullptr;

constexpr int kMaxFixedSteps = 16;

double WallSeconds() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}
}  // namespace

Engine::Engine(EngineConfig config) : config_(config) {
  if (gCurrent) throw std::logic_error("only one lb::Engine may exist at a time");
  gCurrent = this;
  MainThread::BindToCurrentThread();
  Time::Reset();
  Random::InitState(config_.seed);
  lastReal_ = WallSeconds();
}

Engine::~Engine() {
  // Objects go first and gCurrent is cleared last, so destroy handlers and Shutdown hooks can
  // still call Engine::Current. Timers not yet due are dropped without running.
  World::DestroyAll();
  RunHooks(FramePhase::Shutdown);
  RunShutdownResets();
  MainThread::Clear();
  SceneManager::ResetForTests();
  Time::SetTimeScale(1);
  gCurrent = nullptr;
}

Engine& Engine::Current() {
  if (!gCurrent) throw std::logic_error("no lb::Engine exists");
  return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

int Engine::AddHook(FramePhase phase, std::function<void()> fn, int order) {
  int id = nextHook_++;
  Hook h{id, phase, order, std::move(fn)};
  // upper_bound puts a new hook after those of equal phase and order, so ties run in the order
  // they were added: a new 0 joining 0, 0, 5 becomes the third.
  auto pos = std::upper_bound(hooks_.begin(), hooks_.end(), h,
      [](const Hook& a, const Hook& b) { return a.phase != b.phase ? a.phase < b.phase : a.order < b.order; });
  hooks_.insert(pos, std::move(h));
  return id;
}

void Engine::RemoveHook(int id) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }), hooks_.end());
}

void Engine::EnsureHook(const std::string& key, FramePhase phase, std::function<void()> fn, int order) {
  if (std::find(ensured_.begin(), ensured_.end(), key) != ensured_.end()) return;
  ensured_.push_back(key);
  AddHook(phase, std::move(fn), order);
}

void Engine::RunHooks(FramePhase phase) {
  // Ids first: a hook may add or remove hooks.
  std::vector<int> ids;
  for (auto& h : hooks_)
    if (h.phase == phase) ids.push_back(h.id);
  for (int id : ids) {
    auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; });
    if (it == hooks_.end()) continue;
    // Runs a copy, because the hook may remove itself or add others, which would destroy or move
    // the stored function during the call. A hook added meanwhile waits until its phase next runs.
    auto fn = it->fn;
    fn();
  }
}

void Engine::Invoke(double delay, bool realtime, std::function<void()> fn) {
  double base = realtime ? Time::realtimeSinceStartupAsDouble() : Time::timeAsDouble();
  timers_.push_back({base + delay, realtime, std::move(fn)});
}

void Engine::RunTimers() {
  if (timers_.empty()) return;
  double now = Time::timeAsDouble(), real = Time::realtimeSinceStartupAsDouble();
  std::vector<std::function<void()>> due;
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->at <= (it->realtime ? real : now) + 1e-6) {
      due.push_back(std::move(it->fn));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  // Called only after the scan, since fn may call Invoke and grow timers_. Such a new timer waits
  // for the next frame even with zero delay. Due timers run in the order they were added, not by
  // due time.
  for (auto& fn : due) fn();
}

void Engine::RunFrame() {
  double dt;
  double realNow;
  if (config_.simulated) {
    dt = config_.frameDt;
    realNow = Time::realtimeSinceStartupAsDouble() + dt;
  } else {
    double now = WallSeconds();
    // The first frame has no earlier one to measure from. With the default limit a 2 s stall gives
    // dt = 1/3 s, and realNow grows by the same clamped dt, so real-time timers do not see the
    // full stall.
    dt = firstFrame_ ? config_.frameDt : std::clamp(now - lastReal_, 0.0, config_.maxDeltaTime);
    lastReal_ = now;
    realNow = Time::realtimeSinceStartupAsDouble() + dt;
  }
  firstFrame_ = false;
  Time::BeginFrame(dt, realNow);
  // A signal ends the run after this whole frame, so its writes commit as usual.
  Application::PollQuitSignals();

  RunHooks(FramePhase::FrameStart);
  RunHooks(FramePhase::Input);

  World::RunStarts();
  // Fixed steps catch the physics clock up with scaled time; after a long stall a frame runs
  // at most kMaxFixedSteps of them, so the frame after a stall is not a second stall.
  int steps = 0;
  // With steps of 0.02 s and unscaled frames of 1/60 s, counting from zero, frame 1 (0.0167) runs
  // no step and frame 2 (0.0333) runs one. The 1e-9 keeps rounding from delaying a step that is
  // exactly due.
  while (Time::fixedTime() + Time::fixedDeltaTime() <= Time::timeAsDouble() + 1e-9 && steps < kMaxFixedSteps) {
    Time::AdvanceFixed();
    Time::SetInFixedStep(true);
    World::FixedUpdate();
    RunHooks(FramePhase::FixedStep);
    World::ResumeRoutines(World::ResumePoint::Fixed);
    Time::SetInFixedStep(false);
    ++steps;
  }
  if (steps == kMaxFixedSteps && Time::fixedTime() + Time::fixedDeltaTime() <= Time::timeAsDouble() + 1e-9) {
    static EarlyStop stop("fixed steps of one frame");
    stop.Hit(fmt::format("physics {0:.3f} s behind game time, caught up on later frames", Time::timeAsDouble() - Time::fixedTime()));
  }

  // Repeated for components added during the fixed steps, so their Start still comes before
  // Update.
  World::RunStarts();
  World::Update();
  RunTimers();
  World::ResumeRoutines(World::ResumePoint::Frame);
  RunHooks(FramePhase::Net);
  MainThread::RunPending();
  RunHooks(FramePhase::Tweens);
  World::LateUpdate();
  World::ResumeRoutines(World::ResumePoint::EndOfFrame);
  RunHooks(FramePhase::Visibility);
  RunHooks(FramePhase::Render);
  World::ProcessDestroys();
  RunHooks(FramePhase::EndOfFrame);
  ProcessPendingSceneLoad();
}

void Engine::RunFrames(int n) {
  for (int i = 0; i < n && !Application::isQuitting(); ++i) RunFrame();
}

// pred is first tested after a frame, so one runs even if pred already holds. Once a quit is
// pending, pred alone decides the result and no frame runs.
bool Engine::RunUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (Application::isQuitting()) return pred();
    RunFrame();
    if (pred()) return true;
  }
  return false;
}

void Engine::RunSeconds(double seconds) {
  // Adding 0.5 rounds to the nearest frame: a quotient of 5.9999 gives 6, where the cast alone
  // would give 5.
  int frames = static_cast<int>(seconds / config_.frameDt + 0.5);
  RunFrames(frames);
}

int Engine::Run() {
  // Frames are paced to a running deadline, not a sleep after each: a sleep's overshoot and
  // a late frame are made up by the next one, so the rate is the target, not a little under.
  double due = WallSeconds();
  while (!Application::isQuitting()) {
    RunFrame();
    if (!config_.simulated && Application::targetFrameRate() > 0) {
      double budget = 1.0 / Application::targetFrameRate();
      double now = WallSeconds();
      due += budget;
      // More than a frame behind (a stall, a load): start afresh instead of rushing to catch up.
      if (now - due > budget) due = now;
      if (due > now) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
    } else {
      // Keeps the deadline current while pacing is off, so a target rate set later starts from
      // now.
      due = WallSeconds();
    }
  }
  SendApplicationQuit();
  return Application::exitCode();
}

void Engine::SendApplicationQuit() {
  for (GameObject* go : std::vector<GameObject*>(AllGameObjects()))
    if (!go->IsDestroying()) go->ForEachComponent([](Component* c) { c->OnApplicationQuit(); });
}

void Engine::SendApplicationPause(bool paused) {
  for (GameObject* go : std::vector<GameObject*>(AllGameObjects()))
    if (!go->IsDestroying()) go->ForEachComponent([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Destroy(Object* obj, float delaySeconds) {
  if (!obj) return;
  if (delaySeconds <= 0) {
    Destroy(obj);
    return;
  }
  // Holds a Ref, not the raw pointer, since the object may be destroyed before the timer fires.
  // The delay runs in scaled time.
  Ref<Object> ref(obj);
  Engine::Current().Invoke(delaySeconds, false, [ref] { Destroy(ref.Get()); });
}

Task<void> Delay(float seconds) {
  TaskCompletionSource<void> tcs;
  // Uses real time, so the wait still ends while the time scale is 0.
  Engine::Current().Invoke(seconds, true, [tcs] { tcs.SetResult(); });
  return tcs.GetTask();
}

}  // namespace lb
