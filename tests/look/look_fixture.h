#pragma once
// An engine over this build's packaged content with a fresh stored-settings folder that
// survives "restarts" (a new engine over the same folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"

class LookTest : public ::testing::Test {
protected:
  explicit LookTest(const char* folder = "look") {
    data_ = std::filesystem::path(LB_BINARY_DIR) / "test-tmp" / folder /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    Start();
  }
  ~LookTest() override { Stop(); }
  // A new run of the game over the same stored settings.
  void Restart(const std::string& systemLanguage = "English") {
    Stop();
    Start();
    lb::Application::SetSystemLanguage(systemLanguage);
  }
  void Start() {
    engine_ = std::make_unique<lb::Engine>(lb::EngineConfig{.simulated = true, .frameDt = 1.0 / 60.0});
    lb::SetPersistentDataPath(data_);
    lb::Application::SetPersistentDataPath(data_.string());
    lb::PlayerPrefs::Open(data_);
    lb::Resources::SetContentDir(std::filesystem::path(LB_BINARY_DIR) / "content");
    lb::Audio::Init({});
  }
  void Stop() {
    if (!engine_) return;
    lb::Audio::Shutdown();
    lb::PlayerPrefs::Close();
    engine_.reset();
    lb::Application::ResetForTests();
  }
  std::unique_ptr<lb::Engine> engine_;
  std::filesystem::path data_;
};
