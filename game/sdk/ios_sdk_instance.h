#pragma once
// The iOS channel of this program: the native layer is not part of it, so the calls answer
// with stub results. Its callback object takes the host's messages, including the pause and
// resume requests of the iOS host.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/platform/native_bridge.h"
#include "game/sdk/base_sdk.h"

#include <functional>
#include <string>

namespace Tandri {

class IOSSdkCallBack : public lb::Component, public lb::MessageReceiver {
public:
  static constexpr const char* kObjectName = "TANDRI_SDK_IOS_CALLBACK";

  std::function<void()> _videoSuccessCallBack;
  std::function<void()> _interSuccessCallBack;
  std::function<void(bool)> _loginCallBack;
  std::function<void(bool)> _initSdkCallBack;
  bool _isPauseByIOS = false;
  float _cacheTimeScale = 1;

  void VideoPlaybackComplete(const std::string& arg);
  void IntersPlaybackComplete(const std::string& arg);
  void OnLoginIn(const std::string& arg);
  void SDKInitSuccess(const std::string& arg);
  void StopGame(const std::string& arg);
  void ResumeGame(const std::string& arg);

  bool ReceiveMessage(const std::string& method, const std::string& argument) override;
};

class IOSSdkInstance : public BaseSdk {
public:
  static constexpr const char* kClassFullName = "Tandri.IOSSdkInstance";
  ~IOSSdkInstance() override;

  void OnCreate() override;
  void InitSdk(Action success, Action fail) override;
  void Login(Action success, Action fail) override;
  void OpenReview() override;
  void ShowBanner(BannerType bannerType) override;
  void HideBanner() override;
  bool HasInters() override;
  void ShowInters(const std::string& sceneName, Action onClose) override;
  bool HasVideo() override;
  void ShowVideo(const std::string& sceneName, Action success, Action fail) override;
  std::optional<std::string> GetNetWorkCountryIso() override;
  void Track(const std::string& eventName, const KVItems& items, EventLevel level) override;

  IOSSdkCallBack* CallbackObject() const { return _callback.Get(); }

private:
  lb::Ref<IOSSdkCallBack> _callback;
  Callback<bool> _videoResult;
  Action _loginSuccess, _loginFail, _initSuccess, _initFail;
};

}  // namespace Tandri
