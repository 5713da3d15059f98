/*
 * Isolates SDK tests from each other by resetting the process-wide SDK state before and after each
 * one. The configuration is served through a resource override, and the facade is built on the
 * first Instance() call after the reset. A test can then keep the configured channel, swap in a
 * recorder that stores outgoing calls, or work with a facade that has no implementation.
 */
#pragma once
// A simulated engine, a chosen app configuration and clean SDK statics for every test.
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/sdk/ad_result_handler.h"
#include "game/sdk/analytics_json.h"
#include "game/sdk/app_config.h"
#include "game/sdk/demo_sdk.h"
#include "game/sdk/sdk_platform.h"
#include "game/sdk/tandri_sdk.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sdk_test {

// Records what reaches the channel: the JSON the native side would be handed.
class RecordingSdk : public Tandri::DemoSdk {
public:
  std::vector<std::string> tracked;
  std::vector<std::string> userProps;
  // Requests are held unanswered, so a test chooses when to run a callback, and with what text.
  std::vector<Tandri::Callback<std::string>> remoteConfigRequests;
  std::vector<std::array<float, 4>> customAdPos;
  int hideBanner = 0;
  int32_t channelName = -1;
  std::optional<std::vector<Tandri::WeChatClubData>> clubData;

  int32_t GetChannelName() override { return channelName; }
  // Answers within the call and only through success; an unset clubData is passed on as an empty
  // optional, not as an error.
  void GetWeChatClubData(const std::vector<int32_t>&,
                         Tandri::Callback<std::optional<std::vector<Tandri::WeChatClubData>>> success,
                         Tandri::Callback<std::string>) override {
    success(clubData);
  }

  void Track(const std::string& eventName, const Tandri::KVItems& items, Tandri::EventLevel level) override {
    // Encoded at the moment of the call, so tests compare exact text, including key order and
    // number format.
    tracked.push_back(Tandri::EncodeEventJson(eventName, items, level));
  }
  void TrackUserProperty(const Tandri::KVItems& items) override {
    userProps.push_back(Tandri::EncodeUserPropertyJson(items));
  }
  void RequestRemoteConfig(Tandri::Callback<std::string> complete) override {
    remoteConfigRequests.push_back(std::move(complete));
  }
  void ShowCustomAdPos(const std::string&, float pivotX, float pivotY, float x, float y) override {
    customAdPos.push_back({pivotX, pivotY, x, y});
  }
  void HideBanner() override { ++hideBanner; }
};

struct SdkFixture : ::testing::Test {
  // Declared first, so it is built before the other members and destroyed after them. Ten frames
  // make one simulated second.
  lb::Engine engine{lb::EngineConfig{.simulated = true, .frameDt = 0.1}};
  std::string appConfig = R"({"CHANNEL":"Test"})";
  lb::LogCapture log;

  SdkFixture() {
    Tandri::SdkPlatform::ClearTestOverrides();
    // Reads appConfig when the resource is loaded, not now, so a derived constructor can still
    // change it before the first Instance(). Since it captures this, the destructor has to clear
    // it.
    Tandri::SdkPlatform::TestOverrides().loadResourceText = [this](const std::string& path) -> std::optional<std::string> {
      if (path == Tandri::AppConfigAsset::kResourcePath) return appConfig;
      return std::nullopt;
    };
    Tandri::SdkPlatform::TestOverrides().androidPlayer = false;
    Tandri::SdkPlatform::TestOverrides().iPhonePlayer = false;
    Tandri::TandriSdk::LOG_MODE = false;
    Tandri::TandriSdk::UserPropertyIsEnable = true;
    Tandri::TandriSdk::SetInstanceNull();
  }
  ~SdkFixture() override {
    // Done in the destructor body, while the engine and the log still exist.
    Tandri::TandriSdk::SetInstanceNull();
    Tandri::TandriSdk::LOG_MODE = false;
    Tandri::TandriSdk::UserPropertyIsEnable = true;
    Tandri::SdkPlatform::ClearTestOverrides();
  }

  // A facade over a recording implementation (Init has run on the configured channel).
  RecordingSdk* UseRecorder() {
    auto rec = std::make_unique<RecordingSdk>();
    RecordingSdk* raw = rec.get();
    // Instance() first builds the configured channel, which is then replaced. The facade owns the
    // recorder from here, so the returned pointer is valid only until the implementation is
    // replaced or the instance dropped.
    Tandri::TandriSdk::Instance()->ReplaceImplementationForTesting(std::move(rec));
    return raw;
  }

  // A facade whose Init has not run: no implementation at all.
  Tandri::TandriSdk* BareFacade() {
    // Adds the component directly instead of going through Instance(), which would run Init.
    return lb::GameObject::Create("bare facade")->AddComponent<Tandri::TandriSdk>();
  }
};

}  // namespace sdk_test
