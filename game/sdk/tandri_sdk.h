/*
 * Gives game code one object for ads, analytics, login, sharing, cloud archives, HTTP and other
 * channel services, so callers need not name a concrete channel class. Init comes before calls
 * that need the implementation, since _sdk is empty until then; InitSdk and Login then report
 * through callbacks. Answers come back as return values, through callbacks passed with the
 * request, or through static events that are not tied to the life of the facade object. Rewarded
 * videos and interstitials use a few stored callback slots, and cloud archives can be served by a
 * local CloudArchiveServer obtained from a provider.
 */
#pragma once
// The one way the game reaches its distribution channel. At start-up the facade picks the
// channel's implementation from the binding table and forwards every call to it.
// The names kept from the design (and the Chinese ones) are glossed in game/NAMES.md.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/sdk/action_handler.h"
#include "game/sdk/base_sdk.h"
#include "game/sdk/sdk_binding.h"
#include "game/sdk/sdk_event.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tandri {

// The archive kept on the device for channels without cloud archives.
class CloudArchiveServer {
public:
  // Lets an implementation be destroyed through this interface. The facade's own pointer to it is
  // raw, so clearing that pointer frees nothing.
  virtual ~CloudArchiveServer() = default;
  virtual void StartServer(float autoSyncTime) = 0;
  // This and the calls below have the same parameters as the facade's CloudArchive_ methods, so a
  // caller's callbacks can be handed straight on.
  virtual void GetKeys(Callback<CloudArchiveGetKeysResult> success, Callback<std::string> fail) = 0;
  virtual void GetData(const std::string& key, Callback<CloudArchiveGetDateResult> success,
                       Callback<std::string> fail) = 0;
  // No callback and no return value, so the caller cannot learn from this call whether the content
  // was stored.
  virtual void SetData(const std::string& key, int64_t version, const std::string& content) = 0;
  virtual void UploadSync() = 0;
};

// Being a component, it lives on a game object and is told of its end through OnDestroy. It cannot
// be copied, because it owns _sdk through a unique_ptr.
class TandriSdk : public lb::Component {
public:
  // Verbose SDK logging; turned on for the rest of the run by the debug marker file.
  static inline std::atomic<bool> LOG_MODE{false};
  // Atomic like LOG_MODE, so different threads can read and switch it without a data race; it
  // starts switched on.
  static inline std::atomic<bool> UserPropertyIsEnable{true};

  // The events belong to the class, not to an instance, so destroying the facade does not by
  // itself drop their handlers. A listener with a shorter life has to unsubscribe.
  static inline SdkEvent<> OnVideoRewardSuccessEvent;
  static inline SdkEvent<bool> OnIOSPauseGameEvent;
  static inline SdkEvent<> OnRecordCompleteEvent;
  static inline SdkEvent<> OnCloudArchiveSyncBeginEvent;
  // Carries no result: a listener learns that a sync is over, but not whether it succeeded.
  static inline SdkEvent<> OnCloudArchiveSyncEndEvent;

  static constexpr const char* kObjectName = "TandriSdk";
  static constexpr const char* kDebugMarkerFile = "/tandrisdk_debug.bin";
  static constexpr float kLocalArchiveAutoSyncSeconds = 30.f;

  // Creates the facade (an object that survives scene loads) on first use.
  static TandriSdk* Instance();
  // Asks without creating anything. Use it during teardown, where calling Instance() could bring
  // up a new facade.
  static bool HasInstance();
  static void SetInstanceNull();

  // "[TANDRI_FORGE] " + text to the engine log, only in debug mode.
  static void Log(const std::string& text);
  static int64_t TimeStampNow();

  // Where the local archive server comes from (the cloud-save module sets it).
  static void SetLocalHostCloudArchiveServerProvider(std::function<CloudArchiveServer*()> provider);

  AppChannel Channel() const;
  // Fixed at false, so code that branches on it takes the non-development path on every channel.
  bool IsDevelopment() const { return false; }
  void Build() {}
  // The implementation in use; null before Init.
  BaseSdk* Implementation() const { return _sdk.get(); }
  // Tests drive the facade over a recording implementation; the game never swaps it.
  void ReplaceImplementationForTesting(std::unique_ptr<BaseSdk> sdk) { _sdk = std::move(sdk); }

  // Makes the implementation ready. InitSdk is a separate step that can fail, which is why that
  // one takes callbacks and this one does not.
  void Init();

  // ---- start and login ----
  void InitSdk(Action success, Action fail);
  void Login(Action success, Action fail);
  void LoginGoogle(Callback<std::string, std::string> success, Action fail);

  // ---- rewarded video ----
  void ShowVideo(const std::string& sceneName, Action success, Action fail);
  bool HasVideo();
  bool GetVideoFlag();
  // Brings just the outcome and no request id, so a result can only be matched to the video whose
  // callbacks are held in _videoSuccess and _videoFail.
  void OnRewardVideoCallBack(bool success);
  void InvokeVideoSuccess();
  void InvokeVideoFail();

  // ---- interstitial ----
  bool HasInters();
  bool GetIntersFlag();
  void ShowInters(const std::string& sceneName, Action onClose);
  // Adds a callback for the ad appearing, which ShowInters lacks. Mind the order: onShow and
  // onClose have the same type, so swapped arguments still compile.
  void ShowInterstitial(const std::string& sceneName, Action onShow, Action onClose);
  void OnExtraCallBack(int32_t code, const std::string& data);

  // ---- banner and other formats ----
  void ShowBanner(BannerType bannerType);
  void HideBanner();
  bool GetNativeFlag();
  void ShowNativeAd(const std::string& scene);
  void HideNative();
  bool HasBigNative();
  bool GetBigNativeFlag();
  void ShowBigNative();
  void ShowBigNative(const std::string& scene);
  void HideBigNative();
  void ShowFloatIconAd(float posX, float posY);
  void HideFloatIcon();
  void ShowCustomAd(int32_t type, float x, float y);
  void HideCustomAd(int32_t type);
  void ShowCustomAdPos(const std::string& sceneId, PivotType pivot, float x, float y);
  // Takes the pivot as two numbers in place of a PivotType value. The overloads differ in argument
  // count, five here against four above, so the compiler cannot confuse them.
  void ShowCustomAdPos(const std::string& sceneId, float pivotX, float pivotY, float x, float y);
  // Needs the sceneId used in the show call, because that text is all that tells one placed ad
  // from another here.
  void HideCustomAdPos(const std::string& sceneId);
  bool GetTemplateAdFlag();
  void ShowTemplateAd(const std::string& scene);
  void HideTemplateAd();
  bool GetNativeIconFlag();
  void ShowNativeIcon(const std::string& scene, float spx, float spy);
  void HideNativeIcon();
  bool GetBlockFlag();
  void ShowBlock(const std::string& scene);
  void HideBlock();
  bool GetNavigateBoxBannerFlag();
  void ShowNavigateBoxBanner(const std::string& scene);
  void HideNavigateBoxBanner();
  bool GetPatchAdFlag();
  void ShowPatchAd(const std::string& scene, PatchAdType type, float xNormalize, float yNormalize,
                   float widthNormalize, float heightNormalize);
  void HidePatchAd();
  void SetADLoadingState(bool isOn);

  // ---- analytics ----
  void DotEvent(const std::string& eventName, const std::string& field, const std::string& value, EventLevel level);
  // An exact match for string literals, which reach this overload without a std::string being
  // built first.
  void DotEvent(const std::string& eventName, const std::string& field, const char* value, EventLevel level);
  void DotEvent(const std::string& eventName, const std::string& field, int32_t value, EventLevel level);
  // The value has to be a real float. 1.5f lands here, but a plain 1.5 is a double that converts
  // equally well to int32_t and float, so the call is ambiguous and does not compile. A bool goes
  // to the int32_t overload by promotion.
  void DotEvent(const std::string& eventName, const std::string& field, float value, EventLevel level);
  // The level sits second here but last in the KVItems form of DoEventMultiple; the vector form of
  // DoEventMultiple takes no level at all.
  void DoEventMultipleWithLevel(const std::string& eventName, EventLevel level, const std::vector<SdkValue>& keyValues);
  void DoEventMultiple(const std::string& eventName, const std::vector<SdkValue>& keyValues);
  void DoEventMultiple(const std::string& eventName, const KVItems& items, EventLevel level);
  void Track(const std::string& eventName, const std::string& field, const SdkValue& value, EventLevel level);
  void Track(const std::string& eventName, const KVItems& items, EventLevel level);
  void SetUserProperty(const std::vector<SdkValue>& keyValues);
  void SetUserProperty(const KVItems& items);
  void TrackUserProperty(const KVItems& items);
  void TrackUserProperty(const std::string& property, const SdkValue& value);
  // Bridges the two ways of passing parameters, from a plain list of values to the KVItems other
  // overloads take. It is static, so it can be used without a facade.
  static KVItems ObjectsToKvItems(const std::vector<SdkValue>& keyValues);
  void UmaTrackEvent(const std::string& eventId);
  void UmaTrackEvent(const std::string& eventId, const std::vector<SdkValue>& keyValues);

  // ---- exit ----
  bool HasExit();
  void Exit();
  bool IsSupportExitRetention();
  void PopUpExitRetention();

  // ---- store, review, privacy, settings ----
  void OpenReview();
  void OpenNativeReview();
  void OpenStore(const std::string& pkm);
  void ShowPrivacy();
  bool IsEURegion();
  bool IsSupportPrivacyBtn();
  void OpenWifiSettings();
  void OpenPhoneSettings();
  void PhoneVibrate(const std::string& type);
  bool HasGameCounsel();
  void OpenCustomerService(Action success, Action fail);
  bool HasCustomerService();
  bool IsSupportShortcut();
  void CreateShortcut(Action success, Action fail);
  bool IsSupportCommonUse();
  void AddCommonUse(Action success, Action fail);
  bool HasMoreGame();
  void OpenMoreGame();

  // ---- device and channel ----
  int32_t GetChannelName();
  std::string GetVersionCode();
  std::string GetNetWorkCountryIso();
  DeviceType GetDeviceType();
  NetworkType GetNetworkType();
  std::string GetSDKUserID();
  std::string GetSdkUID();
  std::string GetDeviceUniqueID();
  lb::Vector2 GetMiniGameScreenSize();
  bool IsSeaApp();
  bool GetSpecialGameSwitch();
  void GetFeatureWhitelist(Callback<std::vector<std::string>> success, Action fail);

  // ---- remote configuration and content ----
  // `complete` runs exactly once: with the channel's answer, or with an empty text once
  // timeOut seconds of game time have passed, whichever comes first.
  void RequestRemoteConfig(Callback<std::string> complete, float timeOut);
  // This callback is the only way the outcome is reported, so the receiver should check the text
  // before parsing it.
  void GetGameJson(const std::string& matchVersion, Callback<std::string> onDataReceived);
  // timeOut is a whole number here but a float in RequestRemoteConfig; passing 0.5 would be cut to
  // 0.
  void LoadCdnConfig(const std::string& url, Callback<nlohmann::json> complete, int32_t timeOut);

  // ---- asset packs ----
  void RequestAssetDelivery(const std::string& packName, Callback<std::string, std::string> action);
  // The pack name is the only handle on a pack, since RequestAssetDelivery returns nothing.
  // RemovePack and CancelPack work by the same name.
  std::string GetAssetPath(const std::string& packName);
  void RemovePack(const std::string& packName);
  void CancelPack(const std::string& packName);
  std::vector<std::string> GetAAAndroidBundleFiles();
  std::vector<std::string> GetAndroidAssetsFiles(const std::string& dir);

  // ---- mini-game host features ----
  bool CanRecord();
  bool StartRecord();
  bool StopRecord();
  float GetRecordDuration();
  bool CanShareRecord();
  // Cancel is kept apart from fail, so the caller can tell a player backing out from an error;
  // only fail brings a text.
  void ShareRecord(Action success, Callback<std::string> fail, Action cancel, const std::string& title,
                   const std::vector<std::string>& topics);
  void ClearRecord();
  void ShareApp(const std::string& title, const std::string& imageUrl, Action success);
  void ShareApp(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId, Action success);
  void SetShareStyle(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId);
  void ShareAppWithQuery(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId,
                         const std::string& query, Action success);
  // Has the same parameter types as ShareAppWithQuery, so the compiler does not notice a query
  // passed as a taskId or the reverse.
  void ShareAppWithTask(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId,
                        const std::string& taskId, Action success);
  // ext is optional, so "not given" (std::nullopt) stays distinct from an empty text.
  void UploadShareTask(const std::string& taskId, const std::string& fromUid, const std::optional<std::string>& ext,
                       Action success, Callback<std::string> fail);
  void GetShareTaskDetail(const std::string& taskId, Callback<std::string> success, Callback<std::string> fail);
  // Keep the returned pointer for as long as the button object is needed: if nothing else holds
  // it, a discarded result is destroyed at the end of the statement.
  std::shared_ptr<WeChatClubButton> CreateWeChatClubButton(float left, float top, float width, float height,
                                                           const std::string& imageUrl);
  // The list given to success is itself optional, so test that it is there before reading it; a
  // missing list is not the same as an empty one.
  void GetWeChatClubData(const std::vector<int32_t>& dataTypes,
                         Callback<std::optional<std::vector<WeChatClubData>>> success, Callback<std::string> fail);
  void GetWeChatClubJoinTime(Callback<int64_t> success, Callback<std::string> fail);
  void GetWeChatClubPostLikeNumber(Callback<int64_t> success, Callback<std::string> fail);
  void GetWeChatClubPostPublishNumber(Callback<int64_t> success, Callback<std::string> fail);
  bool IsEnterFromSidebar();
  bool IsSupportSidebar();
  void NavigateToSidebar(Action success, Callback<std::string> fail);
  bool CanShareVideoToRank();
  void ShareVideoToRank(Action success, Callback<std::string> fail);
  void RequestVideoLikeRank(Callback<std::string> success, Callback<std::string> fail);
  void RequestVideoTimeRank(Callback<std::string> success, Callback<std::string> fail);
  void NavigateToVideoView(const std::string& videoId, Action success, Callback<std::string> fail, Action complete);
  void GetRankData(const std::string& rankId, Callback<std::vector<RankInfo>> success, Callback<std::string> fail);
  // Needed between download and upload: GetRankData delivers RankInfo, while UploadUserRankData
  // accepts only RankData.
  static std::vector<RankData> ConvertToRankData(const std::vector<RankInfo>& infos);
  void UploadUserRankData(const std::vector<RankData>& data, Action success, Callback<std::string> fail);
  // One callback serves both outcomes, so look at the bool before using the text.
  void SetImRankData(const std::string& data, Callback<bool, std::string> action);
  void ShowImRankList(const std::string& data, Callback<bool, std::string> action);
  void MPush_ReqItems(Callback<std::vector<MPushItem>> success, Callback<std::string> fail);
  void MPush_ClickItem(const MPushItem& item, Action success, Callback<std::string> fail);
  void PlayMiniGameBgm(const std::string& url);
  void StopMiniGameBgm();
  void VellApi_User(const std::string& route, const std::string& body, Callback<std::string> response,
                    Callback<std::string> fail);
  int32_t ShowToast(const std::string& text, bool blocksRaycasts, float duration);

  // ---- cloud archive ----
  bool UseLocalHostCloudArchiveServer() const;
  void InitializeLocalHostCloudArchiveServer();
  void CloudArchive_Initialize(Action success, Callback<std::string> fail);
  void CloudArchive_GetKeys(Callback<CloudArchiveGetKeysResult> success, Callback<std::string> fail);
  void CloudArchive_GetData(const std::string& key, Callback<CloudArchiveGetDateResult> success,
                            Callback<std::string> fail);
  void CloudArchive_SetData(const std::string& key, int64_t version, const std::string& content);
  void CloudArchive_UploadSync();

  // ---- HTTP and network ----
  void HttpGet(const std::string& url, Callback<HttpGetSuccessResult> success, Callback<std::string> fail,
               const std::optional<HeaderMap>& header = std::nullopt, int32_t timeOut = 0);
  // The headers come by reference, and the default std::nullopt is a temporary that is gone once
  // the call's statement ends. A request that runs on after that needs its own copy, as it does
  // for url and data.
  void HttpPost(const std::string& url, const std::string& data, Callback<HttpPostSuccessResult> success,
                Callback<std::string> fail, const std::optional<HeaderMap>& header = std::nullopt,
                int32_t timeOut = 0);
  void GetNTP(Callback<int64_t> success, Callback<std::string> fail);
  void GetIp(Callback<std::string> success, Callback<std::string> fail);
  void GetArea(Callback<AreaData> success, Callback<std::string> fail);
  static std::string GetUrl(const std::string& url);
  // Calls callback once after `seconds` of game time.
  void WaitTo(float seconds, Action callback);

  // ---- events ----
  static void InvokeIOSPauseEvent(bool paused);
  // Static, as are the other two Invoke methods here, so code that reports a sync or a pause needs
  // no facade object.
  static void InvokeOnCloudArchiveSyncBegin();
  static void InvokeOnCloudArchiveSyncEnd();

  void OnDestroy() override;

private:
  void TryOpenDebugMode();
  void BuildImplementation();
  CloudArchiveServer* LocalServer() const;
  XHttpClient* HttpClient();

  // Sole owner, so a pointer from Implementation() dangles once this is replaced or the facade is
  // destroyed. Members are destroyed in reverse order, so the stored callbacks and the client
  // handle below go first.
  std::unique_ptr<BaseSdk> _sdk;
  // Null until a local server is in use, so check it before calling through it.
  CloudArchiveServer* _localHostCloudArchiveServer = nullptr;
  lb::Ref<XHttpClient> _httpClient;
  // One slot per outcome, so the callbacks of only one rewarded video can be held at a time;
  // storing a new pair overwrites the old one.
  Action _videoSuccess, _videoFail;
  // The same limit holds for interstitials. ShowInters brings no show callback, so the show slot
  // can be empty while the close slot is in use.
  Action _intersClose, _interOnShow;
};

}  // namespace Tandri
