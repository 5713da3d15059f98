/*
 * Keeps the caller's callbacks of the iOS channel and fires them when the host's messages arrive.
 * ReceiveMessage maps a message name to a handler of the callback object, which runs the function
 * OnCreate put there; that function calls whatever InitSdk, Login or ShowVideo stored last. So
 * OnCreate has to run before such messages can reach the instance. Pause and resume messages
 * instead change the sound volume and time scale directly.
 */
#include "game/sdk/ios_sdk_instance.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/sdk/analytics_json.h"
#include "game/sdk/named_object.h"
#include "game/sdk/tandri_sdk.h"

#include <fmt/format.h>

namespace Tandri {
namespace {
void L(const std::string& text) { TandriSdk::Log("[IOSSdkInstance] " + text); }
template <typename F, typename... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}
}  // namespace

// ---- callback object ----

void IOSSdkCallBack::VideoPlaybackComplete(const std::string&) { Call(_videoSuccessCallBack); }
void IOSSdkCallBack::IntersPlaybackComplete(const std::string&) { Call(_interSuccessCallBack); }
// Only the exact text "1" means success; everything else, an empty text included, reports failure.
void IOSSdkCallBack::OnLoginIn(const std::string& arg) { Call(_loginCallBack, arg == "1"); }
void IOSSdkCallBack::SDKInitSuccess(const std::string& arg) { Call(_initSdkCallBack, arg == "1"); }

void IOSSdkCallBack::StopGame(const std::string&) {
  lb::Log::Info("##Tandri StopGame");
  // A repeated stop must not run the lines below: it would cache the time scale 0 set by the first
  // one, and the game would stay frozen after resuming. A scale of 1.5 is kept as 1.5 until
  // ResumeGame puts it back.
  if (_isPauseByIOS) return;
  lb::AudioListener::SetVolume(0);
  _cacheTimeScale = lb::Time::timeScale();
  lb::Time::SetTimeScale(0);
  _isPauseByIOS = true;
  lb::Log::Info("##Tandri IOS端暂停游戏");
  TandriSdk::InvokeIOSPauseEvent(true);
}

void IOSSdkCallBack::ResumeGame(const std::string&) {
  lb::Log::Info("##Tandri ResumeGame");
  if (!_isPauseByIOS) return;
  lb::AudioListener::SetVolume(1);
  _isPauseByIOS = false;
  lb::Time::SetTimeScale(_cacheTimeScale);
  lb::Log::Info("##Tandri IOS端恢复游戏");
  TandriSdk::InvokeIOSPauseEvent(false);
}

bool IOSSdkCallBack::ReceiveMessage(const std::string& method, const std::string& argument) {
  using Handler = void (IOSSdkCallBack::*)(const std::string&);
  static const std::pair<const char*, Handler> kMethods[] = {
      {"VideoPlaybackComplete", &IOSSdkCallBack::VideoPlaybackComplete},
      {"IntersPlaybackComplete", &IOSSdkCallBack::IntersPlaybackComplete},
      {"OnLoginIn", &IOSSdkCallBack::OnLoginIn},
      {"SDKInitSuccess", &IOSSdkCallBack::SDKInitSuccess},
      {"StopGame", &IOSSdkCallBack::StopGame},
      {"ResumeGame", &IOSSdkCallBack::ResumeGame},
  };
  for (const auto& [name, handler] : kMethods) {
    if (method == name) {
      (this->*handler)(argument);
      return true;
    }
  }
  return false;
}

// ---- implementation ----

void IOSSdkInstance::OnCreate() {
  IOSSdkCallBack* cb = SurvivingComponent<IOSSdkCallBack>(IOSSdkCallBack::kObjectName);
  _callback = cb;
  // These functions capture this but read the stored callback only when a message arrives, so a
  // request made after OnCreate is still found.
  cb->_videoSuccessCallBack = [this] { Call(_videoResult, true); };
  cb->_loginCallBack = [this](bool ok) { ok ? Call(_loginSuccess) : Call(_loginFail); };
  cb->_initSdkCallBack = [this](bool ok) { ok ? Call(_initSuccess) : Call(_initFail); };
}

// The callback object can outlive this instance, so the functions that hold this are removed; a
// message for them arriving later then does nothing in Call.
IOSSdkInstance::~IOSSdkInstance() {
  if (auto* cb = _callback.Get()) {
    cb->_videoSuccessCallBack = nullptr;
    cb->_loginCallBack = nullptr;
    cb->_initSdkCallBack = nullptr;
  }
}

// Nothing is answered here; success or fail runs when SDKInitSuccess arrives, and a second call
// replaces the pair.
void IOSSdkInstance::InitSdk(Action success, Action fail) {
  _initSuccess = std::move(success);
  _initFail = std::move(fail);
  L("InitSdk");
}
void IOSSdkInstance::Login(Action success, Action fail) {
  _loginSuccess = std::move(success);
  _loginFail = std::move(fail);
  L("Login");
}
void IOSSdkInstance::OpenReview() { L("OpenReview"); }
void IOSSdkInstance::ShowBanner(BannerType bannerType) {
  if (TandriSdk::LOG_MODE) L(fmt::format("ShowBanner bannerType:{0}", ToString(bannerType)));
}
void IOSSdkInstance::HideBanner() { L("HideBanner"); }
bool IOSSdkInstance::HasInters() {
  L("HasInters false");
  return false;
}
void IOSSdkInstance::ShowInters(const std::string& sceneName, Action) { L("ShowInters sceneName:" + sceneName); }
bool IOSSdkInstance::HasVideo() {
  L("HasVideo false");
  return false;
}
void IOSSdkInstance::ShowVideo(const std::string& sceneName, Action success, Action fail) {
  _videoResult = [success = std::move(success), fail = std::move(fail)](bool ok) { ok ? Call(success) : Call(fail); };
  L("ShowVideo sceneName:" + sceneName);
}
std::optional<std::string> IOSSdkInstance::GetNetWorkCountryIso() { return std::string(); }
void IOSSdkInstance::Track(const std::string& eventName, const KVItems& items, EventLevel level) {
  // Leaving early saves building the JSON text when logging is off.
  if (!TandriSdk::LOG_MODE) return;
  TandriSdk::Log(fmt::format("[IOSSdk] Track eventName:{0} items:{1} level:{2} ", eventName, ItemsToLogJson(items),
                             ToString(level)));
}

}  // namespace Tandri
