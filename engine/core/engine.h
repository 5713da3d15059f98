#pragma once
// The frame loop. One frame, in this order:
//
//   1. FrameStart hooks     time has advanced; the simulated audio clock mixes this frame
//   2. Input hooks          pointer, drag and key events are delivered
//   3. fixed steps          0.02 s of scaled time each: FixedUpdate, then FixedStep hooks
//                           (trigger contacts), then routines waiting for the physics step
//   4. Start, Update        Start runs once before a component's first Update
//   5. routines             waits on seconds, next frame, predicates, child routines
//   6. tasks                Net hooks (transfers polled), then main-thread continuations
//   7. Tween hooks
//   8. LateUpdate
//   9. end-of-frame waits
//  10. Visibility hooks     became-visible/invisible
//  11. Render hooks
//  12. deferred destroys, EndOfFrame hooks (stored settings commit), scene load
//
// Two clocks: real time (window and audio device) and simulated (fixed step, no device,
// deterministic for a seed).
#include <functional>
#include <string>
#include <vector>

namespace lb {

enum class FramePhase { FrameStart, Input, FixedStep, Net, Tweens, Visibility, Render, EndOfFrame, Shutdown };

struct EngineConfig {
  bool simulated = true;
  double frameDt = 1.0 / 60.0;       // the simulated clock's step
  double maxDeltaTime = 1.0 / 3.0;   // a long stall does not become one huge step
  unsigned long long seed = 1;
};

class Engine {
public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine alive now (exactly one at a time).
  static Engine& Current();
  static bool HasCurrent();

  const EngineConfig& config() const { return config_; }
  // The simulated clock's next steps (a run that models an uneven machine changes it).
  void SetFrameDt(double seconds) { config_.frameDt = seconds; }
  bool simulated() const { return config_.simulated; }

  void RunFrame();
  void RunFrames(int n);
  // Runs until pred() is true after a frame or maxFrames have run; true when pred held.
  bool RunUntil(const std::function<bool()>& pred, int maxFrames);
  // Runs simulated seconds of frames.
  void RunSeconds(double seconds);
  // Runs until Application::Quit (real clock paces frames to the target rate). Returns the exit code.
  int Run();

  // A system's per-frame work. Lower order runs first within a phase.
  int AddHook(FramePhase phase, std::function<void()> fn, int order = 0);
  void RemoveHook(int id);
  // Adds the hook once per engine under key; systems call it whenever they get work.
  void EnsureHook(const std::string& key, FramePhase phase, std::function<void()> fn, int order = 0);

  // Calls fn after delay seconds (scaled, or real time), in the routine phase.
  void Invoke(double delaySeconds, bool realtime, std::function<void()> fn);

  // Sends OnApplicationPause to every component (the host calls it when the app goes to background).
  void SendApplicationPause(bool paused);
  // Sends OnApplicationQuit to every component (Run does it when the loop ends).
  void SendApplicationQuit();

private:
  struct Hook { int id; FramePhase phase; int order; std::function<void()> fn; };
  struct Timer { double at; bool realtime; std::function<void()> fn; };
  void RunHooks(FramePhase phase);
  void RunTimers();

  EngineConfig config_;
  std::vector<Hook> hooks_;
  std::vector<std::string> ensured_;
  std::vector<Timer> timers_;
  int nextHook_ = 1;
  double lastReal_ = 0;
  bool firstFrame_ = true;
  bool shutdown_ = false;
};

}  // namespace lb
