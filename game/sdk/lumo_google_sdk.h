/*
 * Declares the channel facade that the game drives through the BaseSdk interface. Requests go out
 * through two owned bridges, and the reply handlers, public so that the callback object's
 * functions can be aimed at them, finish the requests using callbacks kept in the private members.
 * The callback object and the archive loader are not owned: they live on in the engine and are
 * reached through Refs that may turn up empty. An instance is usable once OnCreate has run.
 */
#pragma once
// The channel implementation of "LumoGoogle": the native SDK built into the hosting activity
// and its ad bridge, reached through the engine's native call bridge; replies come back as
// messages to "(unsdk_callback)". On desktop the engine's native host answers in-process.
#include "engine/core/object.h"
#include "game/sdk/ad_result_handler.h"
#include "game/sdk/android_bridge.h"
#include "game/sdk/base_sdk.h"
#include "game/sdk/cloud_archive.h"
#include "game/sdk/lumo_google_callback.h"
#include "game/sdk/lumo_results.h"

#include <memory>
#include <optional>
#include <string>

namespace Tandri {


class LumoGoogleSdk : public BaseSdk {
public:
  // Has to match the name in the binding table and the factory registry, by which this class is
  // looked up and created.
  static constexpr const char* kClassFullName = "Tandri.LumoGoogleSdk";
  static constexpr const char* NAME_ACTION = "action";
  static constexpr const char* NAME_TIME_STAMP_MS = "time_stamp_ms";
  static constexpr const char* NAME_ENGINE_TIME = "engine_time_since_start";

  ~LumoGoogleSdk() override;
  void OnCreate() override;
  void InitSdk(Action success, Action fail) override;
  void LoginGoogle(Callback<std::string, std::string> success, Action fail) override;
  void Login(Action success, Action fail) override;

  void ShowBanner(BannerType bannerType) override;
  void HideBanner() override;
  bool HasInters() override;
  void ShowInters(const std::string& sceneName, Action onClose) override;
  void ShowInterstitial(const std::string& sceneName, Action onShow, Action onClose) override;
  bool HasVideo() override;
  void ShowVideo(const std::string& sceneName, Action success, Action fail) override;
  bool GetTemplateAdFlag() override;
  void ShowTemplateAd(const std::string& scene) override;
  void HideTemplateAd() override;
  bool HasBigNative() override;
  void ShowBigNative(const std::string& scene) override;
  void HideBigNative() override;
  bool HasNative() override;
  void ShowNativeAd(const std::string& scene) override;
  void HideNative() override;
  bool GetPatchAdFlag() override;
  void ShowPatchAd(const std::string& scene, PatchAdType type, float xNormalize, float yNormalize,
                   float widthNormalize, float heightNormalize) override;
  void HidePatchAd() override;

  void OpenReview() override;
  void OpenNativeReview() override;
  void OpenStore(const std::string& pkm) override;
  void Track(const std::string& eventName, const KVItems& items, EventLevel level) override;
  void TrackUserProperty(const KVItems& items) override;
  NetworkType GetNetworkType() override;
  void RequestRemoteConfig(Callback<std::string> complete) override;
  void OpenWifiSettings() override;
  void OpenPhoneSettings() override;

  void CloudArchive_GetKeys(Callback<CloudArchiveGetKeysResult> success, Callback<std::string> fail) override;
  void CloudArchive_GetData(const std::string& key, Callback<CloudArchiveGetDateResult> success,
                            Callback<std::string> fail) override;
  void CloudArchive_SetData(const std::string& key, int64_t version, const std::string& content) override;
  void CloudArchive_UploadSync() override;

  void ShowPrivacy() override;
  bool IsEURegion() override;
  bool IsSupportPrivacyBtn() override;
  void PhoneVibrate(const std::string& type) override;
  void RequestAssetDelivery(const std::string& packName, Callback<std::string, std::string> action) override;
  std::string GetAssetPath(const std::string& packName) override;
  void RemovePack(const std::string& packName) override;
  void CancelPack(const std::string& packName) override;

  // The reply handlers the callback object is wired to.
  void OnLoginResult(const std::optional<LumoLoginResult>& result);
  void OnSilentlyLoginResult(const std::optional<LumoLoginResult>& result);
  void OnAdResult(const LumoAdResult& result);
  void OnArchiveResult(const LumoGameResult& result);

  // Empty until OnLoginResult has accepted a login; LoginGoogle's own reply handler does not fill
  // it.
  const std::string& UserId() const { return _userId; }
  // This and CallbackObject can return null, before OnCreate or once the object is gone, so
  // callers check the pointer.
  LumoCloudArchiveLoader* ArchiveLoader() const { return _archiveLoader.Get(); }
  LumoGoogleCallback* CallbackObject() const { return _callback.Get(); }

private:
  // Makes the ad bridge on first use, so a session that requests no ads never creates one.
  LumoAdBridge& AdBridge();
  // Lifecycle events: engine time and a UTC stamp, through this channel's own Track.
  void SendLifecycle(const std::string& eventName);

  // Created in OnCreate and null before it; the methods use it without a check.
  std::unique_ptr<AndroidPlexaPlayerInstance> PlexaPlayerJava;
  lb::Ref<LumoGoogleCallback> _callback;
  Callback<std::string, std::string> _loginGoogleSuccess;
  // The failure callback serves both Login and LoginGoogle, while each has its own success
  // callback.
  Action _loginSuccess, _loginFail;
  // Holds the success and failure callbacks of the latest ShowVideo as one function; true means
  // rewarded.
  Callback<bool> _onVideoDelegate;
  std::unique_ptr<LumoAdBridge> _lumoAdBridge;
  Callback<std::string> _remoteConfigResult;
  // The four handlers are borrowed from TandriADListener in OnCreate and must not be deleted here.
  ADResultHandler* _bannerInvoker = nullptr;
  ADResultHandler* _intersInvoker = nullptr;
  ADResultHandler* _videoInvoker = nullptr;
  ADResultHandler* _bigNativeInvoker = nullptr;
  // True from a reward event until the next rewarded video is shown; it tells a close after a
  // reward from an early one.
  bool _videoRewardFag = false;
  // The show callback is used up by the first show event, but the close callback stays until the
  // next interstitial request.
  Action _intersShowDelegate, _intersCloseDelegate;
  std::string _userId;
  lb::Ref<LumoCloudArchiveLoader> _archiveLoader;
  // Called with the code and data of each asset pack reply, until another request replaces it.
  Callback<std::string, std::string> _requestAssetDeliveryResult;
};

}  // namespace Tandri
