/*
 * Holds the clock values that game code reads during a frame. BeginFrame sets them once per frame,
 * and the getters read them from the shared gT. While the fixed-step flag is on, deltaTime and
 * time switch to the fixed clock; the unscaled values do not.
 */
#include "engine/core/time.h"

namespace lb {
namespace {
struct TimeState {
  double delta = 0, unscaledDelta = 0, time = 0, unscaledTime = 0, real = 0;
  double fixedDelta = 0.02, fixedTime = 0;
  double scale = 1;
  long long frame = 0;
  bool inFixed = false;
};
TimeState gT;
}  // namespace

float Time::deltaTime() { return static_cast<float>(gT.inFixed ? gT.fixedDelta : gT.delta); }
float Time::unscaledDeltaTime() { return static_cast<float>(gT.unscaledDelta); }
float Time::time() { return static_cast<float>(gT.inFixed ? gT.fixedTime : gT.time); }
double Time::timeAsDouble() { return gT.inFixed ? gT.fixedTime : gT.time; }
float Time::unscaledTime() { return static_cast<float>(gT.unscaledTime); }
double Time::unscaledTimeAsDouble() { return gT.unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(gT.real); }
double Time::realtimeSinceStartupAsDouble() { return gT.real; }
float Time::fixedDeltaTime() { return static_cast<float>(gT.fixedDelta); }
// Zero or negative steps are ignored and the old step stays.
void Time::SetFixedDeltaTime(float v) { if (v > 0) gT.fixedDelta = v; }
float Time::fixedTime() { return static_cast<float>(gT.fixedTime); }
float Time::timeScale() { return static_cast<float>(gT.scale); }
void Time::SetTimeScale(float v) { gT.scale = v < 0 ? 0 : v; }
long long Time::frameCount() { return gT.frame; }
bool Time::inFixedTimeStep() { return gT.inFixed; }

void Time::Reset() { gT = TimeState{}; }

void Time::BeginFrame(double unscaledDt, double realNow) {
  ++gT.frame;
  gT.unscaledDelta = unscaledDt;
  // With scale 0.5 a frame of 0.02 s gives a delta of 0.01; scale 0 halts time while unscaledTime
  // runs on.
  gT.delta = unscaledDt * gT.scale;
  gT.unscaledTime += unscaledDt;
  gT.time += gT.delta;
  // Assigned from the caller's clock, not summed.
  gT.real = realNow;
}

void Time::SetInFixedStep(bool on) { gT.inFixed = on; }
void Time::AdvanceFixed() { gT.fixedTime += gT.fixedDelta; }

}  // namespace lb
