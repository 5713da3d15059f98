/*
 * Gives game code one interface to a channel's services, from login, ads and sharing to analytics,
 * HTTP, cloud saves and host features. A concrete channel must supply OnCreate and InitSdk and may
 * replace the other virtual methods. Simple queries return their answer directly, while operations
 * that may take time report through Action or Callback arguments. An implementation may run those
 * callbacks before the call itself returns, as the fake channels in demo_sdk.cpp do, so callers
 * must have their state ready first. The only state held here is the HTTP client reference.
 */
#pragma once
// Base of every channel implementation. Each operation has a default that logs (in debug mode)
// and answers "not supported", so a channel overrides only what it offers.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/sdk/kv_items.h"
#include "game/sdk/sdk_enums.h"
#include "game/sdk/sdk_types.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tandri {

using HeaderMap = std::map<std::string, std::string>;
// A forward declaration is enough because this header uses the client only through a pointer and
// an lb::Ref; code that calls its methods needs the full definition.
class XHttpClient;

// Callbacks arrive by value, so an implementation can keep or move them for a later answer.
// Strings, vectors and maps arrive by const reference and may be temporaries of the caller, so
// whatever an asynchronous override needs after it returns must be copied first.
class BaseSdk {
public:
  BaseSdk() = default;
  // Virtual, so deleting a channel through a BaseSdk pointer also runs the channel's own
  // destructor.
  virtual ~BaseSdk() = default;
  // With copying barred, two channel objects cannot end up sharing one httpClient_ reference by
  // accident.
  BaseSdk(const BaseSdk&) = delete;
  BaseSdk& operator=(const BaseSdk&) = delete;

  // Pure virtual, so even a channel with nothing to set up must define it; DemoSdk does so with an
  // empty body.
  virtual void OnCreate() = 0;
  // The outcome comes through a callback and not a return value, so the return of this call does
  // not prove that the SDK is ready.
  virtual void InitSdk(Action success, Action fail) = 0;
  // The success strings are a user id followed by a user name, the order in which both fake
  // channels pass them. They share one type, so the compiler will not notice a swap.
  virtual void LoginGoogle(Callback<std::string, std::string> success, Action fail);
  virtual void Login(Action success, Action fail);

  // Ads.
  virtual void ShowVideo(const std::string& sceneName, Action success, Action fail);
  // The query and the action are separate virtuals and must be overridden as a pair: a channel
  // that returns true here but leaves ShowVideo at its default would offer a video and then answer
  // "not supported". The same holds for the other Has, Get...Flag, Can and IsSupport queries.
  virtual bool HasVideo();
  virtual bool HasInters();
  // There is no fail callback here or in ShowInterstitial, so onClose is the one signal by which
  // this call can tell the game to go on.
  virtual void ShowInters(const std::string& sceneName, Action onClose);
  virtual void ShowInterstitial(const std::string& sceneName, Action onShow, Action onClose);
  virtual void ShowBanner(BannerType bannerType);
  virtual void HideBanner();
  virtual bool HasBigNative();
  virtual void HideBigNative();
  virtual void ShowBigNative(const std::string& scene);
  virtual bool HasNative();
  virtual void ShowNativeAd(const std::string& scene);
  virtual void HideNative();
  virtual void ShowFloatIconAd(float posX, float posY);
  virtual void HideFloatIcon();
  virtual void ShowCustomAd(int32_t type, float x, float y);
  // Custom ads are addressed by type here and by sceneId in the Pos pair, so a hide call must
  // repeat the key given to its matching show call.
  virtual void HideCustomAd(int32_t type);
  virtual void ShowCustomAdPos(const std::string& sceneId, float pivotX, float pivotY, float x, float y);
  virtual void HideCustomAdPos(const std::string& sceneId);
  virtual bool GetTemplateAdFlag();
  virtual void ShowTemplateAd(const std::string& scene);
  virtual void HideTemplateAd();
  virtual bool GetNativeIconFlag();
  virtual void ShowNativeIcon(const std::string& scene, float spx, float spy);
  virtual void HideNativeIcon();
  virtual bool GetBlockFlag();
  virtual void ShowBlock(const std::string& scene);
  virtual void HideBlock();
  virtual bool GetNavigateBoxBannerFlag();
  virtual void ShowNavigateBoxBanner(const std::string& scene);
  virtual void HideNavigateBoxBanner();
  virtual bool GetPatchAdFlag();
  virtual void ShowPatchAd(const std::string& scene, PatchAdType type, float xNormalize, float yNormalize,
                           float widthNormalize, float heightNormalize);
  virtual void HidePatchAd();
  virtual void SetADLoadingState(bool isOn);

  // Exit.
  virtual bool IsSupportExitRetention();
  virtual void PopUpExitRetention();
  virtual bool HasExit();
  virtual void Exit();

  // Channel, store and device.
  virtual int32_t GetChannelName();
  virtual bool HasGameCounsel();
  virtual void OpenReview();
  virtual void OpenNativeReview();
  virtual void OpenStore(const std::string& pkm);
  // An empty optional means that no value is available, which callers can tell apart from a text
  // that happens to be empty. The id getters below follow the same form.
  virtual std::optional<std::string> GetNetWorkCountryIso();
  virtual DeviceType GetDeviceType();
  virtual NetworkType GetNetworkType();
  virtual std::optional<std::string> GetSDKUserID();
  virtual std::optional<std::string> GetSdkUID();
  virtual std::optional<std::string> GetDeviceUniqueID();
  virtual lb::Vector2 GetMiniGameScreenSize();

  // Screen recording.
  virtual bool CanRecord();
  virtual bool StartRecord();
  virtual bool StopRecord();
  virtual float GetRecordDuration();
  virtual bool CanShareRecord();
  // Cancel is separate from fail and carries no text, so a caller that must resume the game
  // whatever happens has to handle all three callbacks.
  virtual void ShareRecord(Action success, Callback<std::string> fail, Action cancel, const std::string& title,
                           const std::vector<std::string>& topics);
  virtual void ClearRecord();

  virtual void OpenCustomerService(Action success, Action fail);
  virtual bool HasCustomerService();
  virtual bool IsSupportShortcut();
  virtual void CreateShortcut(Action success, Action fail);
  virtual bool IsSupportCommonUse();
  virtual void AddCommonUse(Action success, Action fail);

  // Analytics.
  virtual void DotEvent(const std::string& eventName, const std::string& field, const std::string& value,
                        EventLevel level);
  // The value overloads are chosen by argument type. An int32_t or a float matches exactly, but a
  // double such as 0.5 converts equally well to either and does not compile; write 0.5f or cast.
  virtual void DotEvent(const std::string& eventName, const std::string& field, int32_t value, EventLevel level);
  virtual void DotEvent(const std::string& eventName, const std::string& field, float value, EventLevel level);
  // The level comes before the values here, but last in the KVItems overload of DoEventMultiple.
  virtual void DoEventMultipleWithLevel(const std::string& eventName, EventLevel level,
                                        const std::vector<SdkValue>& keyValues);
  virtual void DoEventMultiple(const std::string& eventName, const std::vector<SdkValue>& keyValues);
  virtual void DoEventMultiple(const std::string& eventName, const KVItems& items, EventLevel level);
  virtual void SetUserProperty(const std::vector<SdkValue>& data);
  virtual void SetUserProperty(const KVItems& items);
  virtual void TrackUserProperty(const KVItems& items);
  virtual void Track(const std::string& eventName, const KVItems& items, EventLevel level);

  // Sharing.
  virtual void ShareApp(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId,
                        Action success);
  virtual void SetShareStyle(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId);
  virtual void ShareAppWithQuery(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId,
                                 const std::string& query, Action success);
  virtual void ShareAppWithTask(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId,
                                const std::string& taskId, Action success);
  // Ownership of the button is shared with the caller. A shared_ptr can be null, so test it before
  // use.
  virtual std::shared_ptr<WeChatClubButton> CreateWeChatClubButton(float left, float top, float width, float height,
                                                                   const std::string& imageUrl);
  // Success may carry nullopt as well as an empty vector, so a callback must test the optional
  // before it reads the entries.
  virtual void GetWeChatClubData(const std::vector<int32_t>& dataTypes,
                                 Callback<std::optional<std::vector<WeChatClubData>>> success,
                                 Callback<std::string> fail);
  virtual void UploadShareTask(const std::string& taskId, const std::string& fromUid,
                               const std::optional<std::string>& ext, Action success, Callback<std::string> fail);
  virtual void GetShareTaskDetail(const std::string& taskId, Callback<std::string> success,
                                  Callback<std::string> fail);
  virtual void GetRankData(const std::string& rankId, Callback<std::vector<RankInfo>> success,
                           Callback<std::string> fail);
  virtual void UploadUserRankData(const std::vector<RankData>& data, Action success, Callback<std::string> fail);

  // One callback serves for every outcome, so the text must be checked before it is used as
  // configuration; there is no separate failure path.
  virtual void RequestRemoteConfig(Callback<std::string> complete);
  virtual void PlayMiniGameBgm(const std::string& url);
  virtual void StopMiniGameBgm();
  virtual void UmaTrackEvent(const std::string& eventId);
  // A channel that overrides only one overload of a name hides the others in its own scope. Calls
  // through BaseSdk still find them all, while calls through the derived type need a using
  // declaration. DotEvent, DoEventMultiple and SetUserProperty are affected in the same way.
  virtual void UmaTrackEvent(const std::string& eventId, const std::vector<SdkValue>& keyValues);

  // HTTP and network.
  virtual void HttpPost(const std::string& url, const std::string& data, Callback<HttpPostSuccessResult> success,
                        Callback<std::string> fail, const std::optional<HeaderMap>& header, int32_t timeOut);
  // HeaderMap compares names by case, although HTTP does not: "Accept" and "accept" would be two
  // entries. Passing nullopt says that no headers were given, which differs in type from an empty
  // map.
  virtual void HttpGet(const std::string& url, Callback<HttpGetSuccessResult> success, Callback<std::string> fail,
                       const std::optional<HeaderMap>& header, int32_t timeOut);
  virtual int32_t ShowToast(const std::string& text, bool blocksRaycasts, float duration);

  // Cloud archive.
  virtual void CloudArchive_Initialize(Action success, Callback<std::string> fail);
  virtual void CloudArchive_GetKeys(Callback<CloudArchiveGetKeysResult> success, Callback<std::string> fail);
  // A key that was never stored need not be a failure: LocalHostCloudArchiveServer answers it
  // through success with version 0.
  virtual void CloudArchive_GetData(const std::string& key, Callback<CloudArchiveGetDateResult> success,
                                    Callback<std::string> fail);
  // There is no callback, so the caller is not told whether the write was taken.
  // LumoCloudArchiveLoader::SetArchiveData, for one, drops writes made before its archive has
  // loaded.
  virtual void CloudArchive_SetData(const std::string& key, int64_t version, const std::string& content);
  virtual void CloudArchive_UploadSync();

  virtual bool IsSeaApp();
  virtual void GetNTP(Callback<int64_t> success, Callback<std::string> fail);
  virtual void GetIp(Callback<std::string> success, Callback<std::string> fail);
  virtual void GetArea(Callback<AreaData> success, Callback<std::string> fail);

  // Mini-game host features.
  virtual bool HasMoreGame();
  virtual void OpenMoreGame();
  virtual void MPush_ReqItems(Callback<std::vector<MPushItem>> success, Callback<std::string> fail);
  virtual void MPush_ClickItem(const MPushItem& item, Action success, Callback<std::string> fail);
  virtual void VellApi_User(const std::string& route, const std::string& body, Callback<std::string> response,
                            Callback<std::string> fail);
  virtual bool GetSpecialGameSwitch();
  virtual bool IsEnterFromSidebar();
  virtual bool IsSupportSidebar();
  virtual void NavigateToSidebar(Action success, Callback<std::string> fail);
  virtual bool CanShareVideoToRank();
  virtual void ShareVideoToRank(Action success, Callback<std::string> fail);
  virtual void RequestVideoLikeRank(Callback<std::string> success, Callback<std::string> fail);
  virtual void RequestVideoTimeRank(Callback<std::string> success, Callback<std::string> fail);
  // The complete callback carries no result, so code that depends on the outcome belongs in
  // success or fail.
  virtual void NavigateToVideoView(const std::string& videoId, Action success, Callback<std::string> fail,
                                   Action complete);

  // Packaged assets and asset packs.
  virtual std::vector<std::string> GetAAAndroidBundleFiles();
  virtual std::vector<std::string> GetAndroidAssetsFiles(const std::string& dir);

  // Privacy and settings.
  virtual void ShowPrivacy();
  virtual bool IsEURegion();
  virtual void GetGameJson(const std::string& matchVersion, Callback<std::string> onDataReceived);
  virtual bool IsSupportPrivacyBtn();
  virtual void OpenWifiSettings();
  virtual void OpenPhoneSettings();
  virtual void PhoneVibrate(const std::string& type);
  virtual void GetFeatureWhitelist(Callback<std::vector<std::string>> success, Action fail);
  // Both outcomes share this one callback, with a bool and a text, unlike the success and fail
  // pairs used elsewhere.
  virtual void SetImRankData(const std::string& data, Callback<bool, std::string> action);
  virtual void ShowImRankList(const std::string& data, Callback<bool, std::string> action);
  virtual void RequestAssetDelivery(const std::string& packName, Callback<std::string, std::string> action);
  virtual std::string GetAssetPath(const std::string& packName);
  virtual void RemovePack(const std::string& packName);
  virtual void CancelPack(const std::string& packName);

protected:
  // This implementation's own HTTP client, made on first use.
  XHttpClient* HttpClient();

private:
  // Private, so derived channels reach the client through HttpClient(), which creates it when
  // needed; reading the reference directly could find nothing there yet.
  lb::Ref<XHttpClient> httpClient_;
};

// Shared by the facade and the default: the distinct ".bundle" names in "aa/Android".
std::vector<std::string> PackagedAndroidBundleFiles();
// The sea-app rule, with its "[CommonTool] " log line.
bool ChannelIsSeaApp();

}  // namespace Tandri
