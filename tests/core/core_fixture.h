#pragma once
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

#include <gtest/gtest.h>

// A simulated engine with 0.1 s frames and a scene to put objects in.
class CoreFixture : public ::testing::Test {
protected:
  CoreFixture() : engine(lb::EngineConfig{.simulated = true, .frameDt = 0.1}) {
    lb::Time::SetTimeScale(1);
    lb::SceneManager::ResetForTests();
    lb::SceneManager::Register("Level", [] { lb::GameObject::Create("level-thing"); });
    lb::SceneManager::Register("Other", [] {});
    lb::SceneManager::LoadSceneImmediate("Level");
  }
  ~CoreFixture() override { lb::Time::SetTimeScale(1); }

  lb::Engine engine;
};
