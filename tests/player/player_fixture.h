/*
 * Sets up the process-wide state that player code depends on, and takes it down again, so that one
 * test's paths, preferences, cipher key and SDK instance do not reach the next. Analytics calls
 * pass through the SDK singleton to a recording implementation, which encodes them as JSON text
 * for tests to inspect.
 */
#pragma once
// A simulated engine over a fresh data folder and content folder, with an SDK implementation
// that records the analytics the game sends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/file_io.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"
#include "game/sdk/analytics_json.h"
#include "game/sdk/app_config.h"
#include "game/sdk/demo_sdk.h"
#include "game/sdk/sdk_platform.h"
#include "game/sdk/tandri_sdk.h"
#include "tests/storage/temp_folder.h"

namespace player_test {

// Entries are kept in call order, so back() is the latest one sent.
class RecordingSdk : public Tandri::DemoSdk {
public:
  std::vector<std::string> tracked;
  std::vector<std::string> userProps;
  void Track(const std::string& eventName, const Tandri::KVItems& items, Tandri::EventLevel level) override {
    tracked.push_back(Tandri::EncodeEventJson(eventName, items, level));
  }
  void TrackUserProperty(const Tandri::KVItems& items) override {
    userProps.push_back(Tandri::EncodeUserPropertyJson(items));
  }
};

using Folder = lb::test::TempFolder;

struct PlayerFixture : ::testing::Test {
  // The folders are declared first and so destroyed last, after the destructor body has closed the
  // store that lives in them.
  Folder data{"player-data"};
  Folder content{"player-content"};
  lb::Engine engine{lb::EngineConfig{.simulated = true, .frameDt = 0.1}};
  lb::LogCapture log;
  // Not owned: the SDK instance holds the object, so this pointer is good only while that
  // implementation stays installed.
  RecordingSdk* sdk = nullptr;

  PlayerFixture() {
    ::unsetenv(lb::EncryptedPrefs::kKeyEnv);
    lb::EncryptedPrefs::ForgetKey();
    lb::SetPersistentDataPath(data.path());
    lb::PlayerPrefs::Open(data.path());
    lb::Resources::SetContentDir(content.path());
    Tandri::SdkPlatform::ClearTestOverrides();
    // Only the app config path gets an answer; other paths read as missing. This must follow
    // ClearTestOverrides, which would wipe it.
    Tandri::SdkPlatform::TestOverrides().loadResourceText = [](const std::string& path) -> std::optional<std::string> {
      if (path == Tandri::AppConfigAsset::kResourcePath) return R"({"CHANNEL":"Test"})";
      return std::nullopt;
    };
    Tandri::SdkPlatform::TestOverrides().androidPlayer = false;
    Tandri::SdkPlatform::TestOverrides().iPhonePlayer = false;
    Tandri::TandriSdk::SetInstanceNull();
    auto rec = std::make_unique<RecordingSdk>();
    // Taken before the move below, which leaves rec empty.
    sdk = rec.get();
    Tandri::TandriSdk::Instance()->ReplaceImplementationForTesting(std::move(rec));
  }
  ~PlayerFixture() override {
    Tandri::TandriSdk::SetInstanceNull();
    Tandri::SdkPlatform::ClearTestOverrides();
    lb::PlayerPrefs::Close();
    lb::EncryptedPrefs::ForgetKey();
    lb::SetPersistentDataPath({});
    lb::Resources::SetContentDir({});
  }

  // A later run: the store and its key are read again from disk.
  void Restart() {
    lb::PlayerPrefs::Close();
    lb::EncryptedPrefs::ForgetKey();
    lb::PlayerPrefs::Open(data.path());
  }
  // The path is relative to Resources, so "Json/AllPoint.json" lands in Resources/Json under the
  // content folder.
  void WriteResource(const std::string& relative, const std::string& text) {
    lb::WriteFileAtomic(content.path() / "Resources" / relative, text);
  }
};

}  // namespace player_test
