#pragma once
// Frame time. Values are set by the engine at the start of every frame; inside FixedUpdate
// deltaTime reads as fixedDeltaTime.
namespace lb {

class Time {
public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();                // scaled seconds since start
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float realtimeSinceStartup();  // the simulated clock's unscaled time in simulated runs
  static double realtimeSinceStartupAsDouble();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float v);
  static float fixedTime();
  static float timeScale();
  static void SetTimeScale(float v);
  static long long frameCount();
  static bool inFixedTimeStep();

private:
  friend class Engine;
  static void Reset();
  static void BeginFrame(double unscaledDt, double realNow);
  static void SetInFixedStep(bool on);
  static void AdvanceFixed();
};

}  // namespace lb
