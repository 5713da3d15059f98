/*
 * Keeps a named animation's clock running and, on each update, swaps the drawn sprite for the
 * current skin's picture when one is registered.
 */
#include "engine/render/skeleton.h"

#include <cmath>

#include "engine/core/time.h"

namespace lb {

void SkeletonPlayer::SetAnimation(const std::string& name, bool loop) {
  animation_ = name;
  loop_ = loop;
  time_ = 0;
}

float SkeletonPlayer::duration() const {
  auto it = durations_.find(animation_);
  return it == durations_.end() ? 1.f : std::max(0.001f, it->second);
}

// Comparing completion before and after the step reports the end once; looping never reports it.
bool SkeletonPlayer::Advance(float dt) {
  if (animation_.empty()) return false;
  bool wasDone = isComplete();
  time_ += dt * timeScale;
  return !wasDone && isComplete();
}

float SkeletonPlayer::phase() const {
  // With length 2 and time 5, looping gives 0.5, a one-shot 1.
  float d = duration();
  float t = loop_ ? std::fmod(time_, d) : std::min(time_, d);
  return t / d;
}

void SkeletonAnimation::Update() {
  state.Advance(Time::deltaTime());
  if (auto it = skins.find(state.skinName()); it != skins.end()) sprite = it->second;
}

}  // namespace lb
