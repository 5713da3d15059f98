/*
 * Gives each test a fresh engine, a helper that makes named transforms and a vector comparison
 * with a tolerance, while resetting the static time scale and tween list around it.
 */
#pragma once
// A simulated engine with 0.1 s frames, so that tween times read as whole frames.
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

class TweenFixture : public ::testing::Test {
protected:
  TweenFixture() : engine(lb::EngineConfig{.simulated = true, .frameDt = 0.1}) { lb::Time::SetTimeScale(1); }
  ~TweenFixture() override {
    // Runs before the engine member is destroyed, so tweens end while it still exists.
    lb::Tweens::KillAll();
    lb::Time::SetTimeScale(1);
  }

  lb::Transform* Make(const char* name = "t") { return lb::GameObject::Create(name)->transform(); }

  lb::Engine engine;
};

inline void ExpectVec(lb::Vector3 got, lb::Vector3 want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}
