#pragma once
// The implementation of channels this program has no class for: the defaults, plus an init
// and a login that succeed at once so the game can start.
#include "game/sdk/base_sdk.h"

namespace Tandri {

class DemoSdk : public BaseSdk {
public:
  static constexpr const char* kLogPrefix = "[DEMO_SDK] ";

  void OnCreate() override;
  void InitSdk(Action success, Action fail) override;
  void Login(Action success, Action fail) override;
  void LoginGoogle(Callback<std::string, std::string> success, Action fail) override;
};

// The test channel: every request it can fake succeeds at once.
class TandriTestSdk : public BaseSdk {
public:
  static constexpr const char* kLogPrefix = "[TandriTestSdk] ";

  void OnCreate() override;
  void InitSdk(Action success, Action fail) override;
  void Login(Action success, Action fail) override;
  void LoginGoogle(Callback<std::string, std::string> success, Action fail) override;
  void ShowVideo(const std::string& sceneName, Action success, Action fail) override;
  bool HasVideo() override;
  bool CanShareRecord() override;
  void ShareRecord(Action success, Callback<std::string> fail, Action cancel, const std::string& title,
                   const std::vector<std::string>& topics) override;
  void ShareApp(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId,
                Action success) override;
};

// The fixed account both fake channels log in with.
inline constexpr const char* kFakeGoogleUserId = "39791196f5";
inline constexpr const char* kFakeGoogleUserName = "ctviryfi";

}  // namespace Tandri
