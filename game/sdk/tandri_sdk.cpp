/*
 * Gives the game one object through which it reaches ads, analytics, login, cloud archive, network
 * and mini-game host features. Instance creates it once, and Init then prepares the local archive
 * server, the debug mode and the implementation bound to the channel, held in _sdk. Most calls are
 * passed straight to _sdk; without it, queries answer a neutral default and many actions do
 * nothing. The facade adds its own work where it keeps ad callbacks, packs analytics values, picks
 * the archive server, limits the wait for remote configuration or falls back to its own HTTP
 * client.
 */
#include "game/sdk/tandri_sdk.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "game/sdk/app_config.h"
#include "game/sdk/cloud_archive.h"
#include "game/sdk/demo_sdk.h"
#include "game/sdk/http_client.h"
#include "game/sdk/sdk_platform.h"
#include "game/sdk/toast_gui.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>

namespace Tandri {
namespace {

// Recursive because Instance holds it throughout Init: code run from there on the same thread may
// take it again, for example through SetInstanceNull, and a plain mutex would not allow that.
std::recursive_mutex gInstanceLock;
lb::Ref<TandriSdk> gInstance;
std::function<CloudArchiveServer*()> gLocalServerProvider;

// Callbacks are optional throughout the facade. Calling an empty std::function throws, so stored
// and passed callbacks are run through this check.
template <typename F, typename... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

// Both parameters are taken by value so that the coroutine keeps its own copies while it waits;
// references could outlive what they refer to.
lb::Routine AfterSeconds(float seconds, Action fn) {
  co_await lb::WaitForSeconds{seconds};
  if (fn) fn();
}

std::string Lower(std::string s) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // plain char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Asks for a single data type and hands back the first matching value. For type 3, an answer of
// (1, 50), (3, 7) ends in success(7). The fail callback is used twice, by the request itself and
// by the lambda, so the caller hears of a failed request, a null answer and a missing type in the
// same way. The lambda holds copies because the answer may come after this function has returned.
void ClubShortcut(TandriSdk& sdk, int32_t type, Callback<int64_t> success, Callback<std::string> fail) {
  sdk.GetWeChatClubData(
      {type},
      [type, success, fail](std::optional<std::vector<WeChatClubData>> result) {
        // A missing result and an empty list are different cases: the first is reported here, the
        // second passes through the loop and is reported as no matching data.
        if (!result) {
          Call(fail, std::string("返回数据为null"));
          return;
        }
        for (const auto& d : *result) {
          if (d.dataType == type) {
            Call(success, d.value);
            // Leaves at the first match, so success runs once and the failure after the loop is
            // not reached.
            return;
          }
        }
        Call(fail, std::string("找不到匹配数据"));
      },
      fail);
}

}  // namespace

// ---- singleton and start-up ----

TandriSdk* TandriSdk::Instance() {
  if (TandriSdk* p = gInstance.Get()) return p;
  std::lock_guard lock(gInstanceLock);
  // Asked again under the lock, because another caller may have built the facade while this one
  // waited; without it a second game object would be created.
  if (TandriSdk* p = gInstance.Get()) return p;
  lb::GameObject* go = lb::GameObject::Create(kObjectName);
  TandriSdk* sdk = go->AddComponent<TandriSdk>();
  // Stored before Init, so an implementation that asks for the facade while it is being
  // built gets this one instead of building a second.
  gInstance = sdk;
  sdk->Init();
  return sdk;
}

// Only looks. Unlike Instance it does not create the facade, so it suits code that must not start
// the SDK.
bool TandriSdk::HasInstance() { return static_cast<bool>(gInstance); }

// Only the shared reference is dropped; nothing here asks for the game object to be destroyed. The
// next Instance call builds a new facade.
void TandriSdk::SetInstanceNull() {
  std::lock_guard lock(gInstanceLock);
  gInstance.Reset();
}

// Lines written here appear only while LOG_MODE is on. Start-up and error lines that must show
// regardless go to lb::Log::Write directly.
void TandriSdk::Log(const std::string& text) {
  if (!LOG_MODE) return;
  lb::Log::Write(lb::LogLevel::Info, "[TANDRI_FORGE] " + text);
}

// Whole seconds since the Unix epoch, with the fraction cut off. It follows the system clock, so
// it can jump when the device's time is changed and is unsuitable for measuring durations.
int64_t TandriSdk::TimeStampNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Set this before the first Instance call. The provider is asked only while Init runs, so a later
// change does not reach a facade that already exists.
void TandriSdk::SetLocalHostCloudArchiveServerProvider(std::function<CloudArchiveServer*()> provider) {
  gLocalServerProvider = std::move(provider);
}

AppChannel TandriSdk::Channel() const { return AppConfig::CHANNEL(); }

// The order counts. The archive server is ready before the implementation exists, so OnCreate can
// already use archive calls. Debug mode is settled before the implementation is built, so its log
// lines can appear; lines logged by the archive step come earlier and depend on the previous value
// of LOG_MODE.
void TandriSdk::Init() {
  lb::DontDestroyOnLoad(gameObject());
  InitializeLocalHostCloudArchiveServer();
  lb::Log::Write(lb::LogLevel::Info, "[TandriSdk] Channel:" + ToString(Channel()));
  TryOpenDebugMode();
  BuildImplementation();
}

// Switches logging on when a marker file lies in the persistent data folder or four levels above
// it. It does not switch LOG_MODE off when none is found, and on other platforms it returns at
// once.
void TandriSdk::TryOpenDebugMode() {
  if (!SdkPlatform::IsAndroidPlayer()) return;
  namespace fs = std::filesystem;
  // Trailing slashes are removed before climbing: parent_path of "/a/b/" is "/a/b", so a slash
  // left at the end would use up one of the four steps.
  std::string data = SdkPlatform::PersistentDataPath();
  while (data.size() > 1 && data.back() == '/') data.pop_back();
  fs::path ancestor(data);
  // From /storage/emulated/0/Android/data/app/files four steps lead to /storage/emulated/0. A
  // shorter path stops at the root, whose parent is itself.
  for (int i = 0; i < 4; ++i) ancestor = ancestor.parent_path();
  // The marker name is appended as plain text, with no separator added here.
  bool found = SdkPlatform::FileExists(ancestor.string() + kDebugMarkerFile) ||
               SdkPlatform::FileExists(data + kDebugMarkerFile);
  if (!found) return;
  lb::Log::Write(lb::LogLevel::Info, "发现tandrisdk_debug.bin or tandrisdk_debug.txt 开启动态调试模式");
  LOG_MODE = true;
}

// There are two ways to miss: the channel has no row, or its class is not registered. Both end in
// DemoSdk, so _sdk is set once this returns. The unregistered class logs a warning first and then
// the same error as the missing row.
void TandriSdk::BuildImplementation() {
  AppChannel channel = Channel();
  if (const SDKBindingItem* row = FindSdkBinding(channel)) {
    lb::Log::Write(lb::LogLevel::Info, "[TANDRI_FORGE_TOOL] 构建sdk实例 " + row->ClassFullName);
    _sdk = SdkClassRegistry::Create(row->ClassFullName);
    if (!_sdk) {
      lb::Log::Write(lb::LogLevel::Warning,
                     "[TandriSdk] class " + row->ClassFullName + " is not part of this program");
    }
  }
  if (!_sdk) {
    lb::Log::Write(lb::LogLevel::Error, "未绑定SDK Class Channel:" + ToString(channel) + " 采用默认实现：DemoSdk");
    _sdk = std::make_unique<DemoSdk>();
  }
  // Called only after _sdk is assigned, so facade calls made from within OnCreate already reach
  // the new implementation.
  _sdk->OnCreate();
}

void TandriSdk::OnDestroy() {
  std::lock_guard lock(gInstanceLock);
  // Clears the reference only if it still names this object. After SetInstanceNull and a new
  // Instance call, the late destruction of the old facade must not drop the new one.
  if (gInstance.Get() == this) gInstance.Reset();
}

// ---- start and login ----

void TandriSdk::InitSdk(Action success, Action fail) {
  // The callbacks are moved on and the facade keeps no copy. Without an implementation neither
  // success nor fail is called, so a caller must not wait for one; the same holds for most
  // forwarding calls below.
  if (_sdk) _sdk->InitSdk(std::move(success), std::move(fail));
}
void TandriSdk::Login(Action success, Action fail) {
  if (_sdk) _sdk->Login(std::move(success), std::move(fail));
}
void TandriSdk::LoginGoogle(Callback<std::string, std::string> success, Action fail) {
  if (_sdk) _sdk->LoginGoogle(std::move(success), std::move(fail));
}

// ---- rewarded video ----

void TandriSdk::ShowVideo(const std::string& sceneName, Action success, Action fail) {
  // Copies are kept before the arguments are moved away, so that OnRewardVideoCallBack can report
  // the result later. Only one pair is held: the next ShowVideo replaces it.
  _videoSuccess = success;
  _videoFail = fail;
  if (_sdk) _sdk->ShowVideo(sceneName, std::move(success), std::move(fail));
}
bool TandriSdk::HasVideo() {
  lb::Log::Write(lb::LogLevel::Info, "[SDK调用成功] HasVideo 已过时 请改用 GetVideoFlag");
  return _sdk && _sdk->HasVideo();
}
// The && stops before the call when _sdk is null, so flags written this way read as false instead
// of following a null pointer.
bool TandriSdk::GetVideoFlag() { return _sdk && _sdk->HasVideo(); }
// Entry for a result that arrives from outside the ShowVideo call. Success goes through
// InvokeVideoSuccess so that the event is raised too; failure reaches only the stored callback.
void TandriSdk::OnRewardVideoCallBack(bool success) {
  if (success) {
    InvokeVideoSuccess();
  } else {
    Call(_videoFail);
  }
}
// The requester's own callback runs first and the general event second, so subscribers see the
// state after the reward was handled.
void TandriSdk::InvokeVideoSuccess() {
  Call(_videoSuccess);
  OnVideoRewardSuccessEvent.Invoke();
}
void TandriSdk::InvokeVideoFail() { Call(_videoFail); }

// ---- interstitial ----

bool TandriSdk::HasInters() {
  lb::Log::Write(lb::LogLevel::Info, "[SDK调用成功] HasInters 已过时 请改用 GetIntersFlag");
  return _sdk && _sdk->HasInters();
}
bool TandriSdk::GetIntersFlag() { return _sdk && _sdk->HasInters(); }
void TandriSdk::ShowInters(const std::string& sceneName, Action onClose) {
  _intersClose = onClose;
  // This form has no show callback. Clearing the stored one keeps that of an earlier
  // ShowInterstitial from being tied to this ad.
  _interOnShow = nullptr;
  if (_sdk) _sdk->ShowInters(sceneName, std::move(onClose));
}
void TandriSdk::ShowInterstitial(const std::string& sceneName, Action onShow, Action onClose) {
  // Both callbacks are copied before the moves below empty the parameters. A close reported
  // through OnExtraCallBack then finds _intersClose.
  _interOnShow = onShow;
  _intersClose = onClose;
  if (_sdk) _sdk->ShowInterstitial(sceneName, std::move(onShow), std::move(onClose));
}
// Only the close code, 0, has an effect; other codes are ignored, and the text argument is not
// used.
void TandriSdk::OnExtraCallBack(int32_t code, const std::string&) {
  if (code == static_cast<int32_t>(ExtraCallBackCode::IntersOnClose)) Call(_intersClose);
}

// ---- banner and other formats ----

void TandriSdk::ShowBanner(BannerType bannerType) { if (_sdk) _sdk->ShowBanner(bannerType); }
void TandriSdk::HideBanner() { if (_sdk) _sdk->HideBanner(); }
bool TandriSdk::GetNativeFlag() { return _sdk && _sdk->HasNative(); }
void TandriSdk::ShowNativeAd(const std::string& scene) { if (_sdk) _sdk->ShowNativeAd(scene); }
void TandriSdk::HideNative() { if (_sdk) _sdk->HideNative(); }
bool TandriSdk::HasBigNative() {
  lb::Log::Write(lb::LogLevel::Info, "[SDK调用成功] HasBigNative 已过时,请改用GetBigNativeFlag");
  return _sdk && _sdk->HasBigNative();
}
bool TandriSdk::GetBigNativeFlag() { return _sdk && _sdk->HasBigNative(); }
void TandriSdk::ShowBigNative() { ShowBigNative("unknown"); }
void TandriSdk::ShowBigNative(const std::string& scene) { if (_sdk) _sdk->ShowBigNative(scene); }
void TandriSdk::HideBigNative() { if (_sdk) _sdk->HideBigNative(); }
void TandriSdk::ShowFloatIconAd(float posX, float posY) { if (_sdk) _sdk->ShowFloatIconAd(posX, posY); }
void TandriSdk::HideFloatIcon() { if (_sdk) _sdk->HideFloatIcon(); }
void TandriSdk::ShowCustomAd(int32_t type, float x, float y) { if (_sdk) _sdk->ShowCustomAd(type, x, y); }
void TandriSdk::HideCustomAd(int32_t type) { if (_sdk) _sdk->HideCustomAd(type); }
void TandriSdk::ShowCustomAdPos(const std::string& sceneId, PivotType pivot, float x, float y) {
  // The range check also protects the table lookup below: a pivot of 9 would give row 9 / 3 = 3,
  // one past the end of kSteps.
  auto p = static_cast<int32_t>(pivot);
  if (p < 0 || p > 8) {
    // An unknown pivot is a caller's mistake: reported, and no ad is placed at a guessed spot.
    lb::Log::Write(lb::LogLevel::Error, fmt::format("未处理的类型:{0}", p));
    return;
  }
  // The pivot number is split into column and row of a 3 by 3 grid, each mapped to 0, 0.5 or 1.
  // MiddleRight is 5: 5 % 3 = 2 gives x 1, and 5 / 3 = 1 gives y 0.5. UpperLeft gives 0, 0, so y
  // grows from the upper row to the bottom one. This depends on PivotType staying numbered row by
  // row.
  static constexpr float kSteps[3] = {0.f, 0.5f, 1.f};
  float pivotX = kSteps[p % 3];
  float pivotY = kSteps[p / 3];
  ShowCustomAdPos(sceneId, pivotX, pivotY, x, y);
}
void TandriSdk::ShowCustomAdPos(const std::string& sceneId, float pivotX, float pivotY, float x, float y) {
  if (_sdk) _sdk->ShowCustomAdPos(sceneId, pivotX, pivotY, x, y);
}
void TandriSdk::HideCustomAdPos(const std::string& sceneId) { if (_sdk) _sdk->HideCustomAdPos(sceneId); }
bool TandriSdk::GetTemplateAdFlag() { return _sdk && _sdk->GetTemplateAdFlag(); }
void TandriSdk::ShowTemplateAd(const std::string& scene) { if (_sdk) _sdk->ShowTemplateAd(scene); }
void TandriSdk::HideTemplateAd() { if (_sdk) _sdk->HideTemplateAd(); }
bool TandriSdk::GetNativeIconFlag() { return _sdk && _sdk->GetNativeIconFlag(); }
void TandriSdk::ShowNativeIcon(const std::string& scene, float spx, float spy) {
  if (_sdk) _sdk->ShowNativeIcon(scene, spx, spy);
}
void TandriSdk::HideNativeIcon() { if (_sdk) _sdk->HideNativeIcon(); }
bool TandriSdk::GetBlockFlag() { return _sdk && _sdk->GetBlockFlag(); }
void TandriSdk::ShowBlock(const std::string& scene) { if (_sdk) _sdk->ShowBlock(scene); }
void TandriSdk::HideBlock() { if (_sdk) _sdk->HideBlock(); }
bool TandriSdk::GetNavigateBoxBannerFlag() { return _sdk && _sdk->GetNavigateBoxBannerFlag(); }
void TandriSdk::ShowNavigateBoxBanner(const std::string& scene) { if (_sdk) _sdk->ShowNavigateBoxBanner(scene); }
void TandriSdk::HideNavigateBoxBanner() { if (_sdk) _sdk->HideNavigateBoxBanner(); }
bool TandriSdk::GetPatchAdFlag() { return _sdk && _sdk->GetPatchAdFlag(); }
void TandriSdk::ShowPatchAd(const std::string& scene, PatchAdType type, float xNormalize, float yNormalize,
                            float widthNormalize, float heightNormalize) {
  if (_sdk) _sdk->ShowPatchAd(scene, type, xNormalize, yNormalize, widthNormalize, heightNormalize);
}
void TandriSdk::HidePatchAd() { if (_sdk) _sdk->HidePatchAd(); }
void TandriSdk::SetADLoadingState(bool isOn) { if (_sdk) _sdk->SetADLoadingState(isOn); }

// ---- analytics ----

void TandriSdk::DotEvent(const std::string& eventName, const std::string& field, const std::string& value,
                         EventLevel level) {
  // The DotEvent overloads differ only in the value type they wrap in SdkValue; they all meet in
  // the single-field Track below.
  Track(eventName, field, SdkValue(value), level);
}
void TandriSdk::DotEvent(const std::string& eventName, const std::string& field, const char* value,
                         EventLevel level) {
  Track(eventName, field, SdkValue(value), level);
}
void TandriSdk::DotEvent(const std::string& eventName, const std::string& field, int32_t value, EventLevel level) {
  Track(eventName, field, SdkValue(value), level);
}
void TandriSdk::DotEvent(const std::string& eventName, const std::string& field, float value, EventLevel level) {
  Track(eventName, field, SdkValue(value), level);
}
// The list alternates key and value; ObjectsToKvItems does the pairing.
void TandriSdk::DoEventMultipleWithLevel(const std::string& eventName, EventLevel level,
                                         const std::vector<SdkValue>& keyValues) {
  Track(eventName, ObjectsToKvItems(keyValues), level);
}
void TandriSdk::DoEventMultiple(const std::string& eventName, const std::vector<SdkValue>& keyValues) {
  DoEventMultipleWithLevel(eventName, EventLevel::Level_0, keyValues);
}
void TandriSdk::DoEventMultiple(const std::string& eventName, const KVItems& items, EventLevel level) {
  Track(eventName, items, level);
}
void TandriSdk::Track(const std::string& eventName, const std::string& field, const SdkValue& value,
                      EventLevel level) {
  KVItems items;
  // A null value is sent as the integer 1, so a call that names only a field still reports
  // something: field "button" with null becomes button = 1.
  items.Add(field, value.IsNull() ? SdkValue(int32_t{1}) : value);
  Track(eventName, items, level);
}
// The last step for every event form above; without an implementation the event is dropped, not
// queued.
void TandriSdk::Track(const std::string& eventName, const KVItems& items, EventLevel level) {
  if (_sdk) _sdk->Track(eventName, items, level);
}
void TandriSdk::SetUserProperty(const std::vector<SdkValue>& keyValues) {
  // Stops before the pairs are converted. On this path a closed switch leaves no log line, while
  // the KVItems and single-property forms reach the check in TrackUserProperty, which logs the
  // skip.
  if (!UserPropertyIsEnable) return;
  TrackUserProperty(ObjectsToKvItems(keyValues));
}
void TandriSdk::SetUserProperty(const KVItems& items) { TrackUserProperty(items); }
void TandriSdk::TrackUserProperty(const KVItems& items) {
  if (!UserPropertyIsEnable) {
    Log("[TandriSdk] 用户属性开关已关闭，略过上报");
    return;
  }
  if (_sdk) _sdk->TrackUserProperty(items);
}
void TandriSdk::TrackUserProperty(const std::string& property, const SdkValue& value) {
  KVItems items;
  // The value is added as given; the replacement of null by 1 belongs to events, not to user
  // properties.
  items.Add(property, value);
  TrackUserProperty(items);
}
KVItems TandriSdk::ObjectsToKvItems(const std::vector<SdkValue>& keyValues) {
  KVItems items;
  // Takes two entries per step and stops when no partner is left, so "a", 1, "b" gives a = 1 and
  // the lone "b" is dropped. The test adds to i rather than subtracting from size(), which would
  // wrap around for an empty list.
  for (size_t i = 0; i + 1 < keyValues.size(); i += 2) items.Add(keyValues[i], keyValues[i + 1]);
  return items;
}
void TandriSdk::UmaTrackEvent(const std::string& eventId) { if (_sdk) _sdk->UmaTrackEvent(eventId); }
void TandriSdk::UmaTrackEvent(const std::string& eventId, const std::vector<SdkValue>& keyValues) {
  // The alternating list is passed on as it is, without conversion to KVItems, so the pairing is
  // left to the implementation.
  if (_sdk) _sdk->UmaTrackEvent(eventId, keyValues);
}

// ---- exit ----

bool TandriSdk::HasExit() { return _sdk && _sdk->HasExit(); }
void TandriSdk::Exit() { if (_sdk) _sdk->Exit(); }
bool TandriSdk::IsSupportExitRetention() { return _sdk && _sdk->IsSupportExitRetention(); }
void TandriSdk::PopUpExitRetention() { if (_sdk) _sdk->PopUpExitRetention(); }

// ---- store, review, privacy, settings ----

void TandriSdk::OpenReview() { if (_sdk) _sdk->OpenReview(); }
void TandriSdk::OpenNativeReview() { if (_sdk) _sdk->OpenNativeReview(); }
void TandriSdk::OpenStore(const std::string& pkm) { if (_sdk) _sdk->OpenStore(pkm); }
void TandriSdk::ShowPrivacy() { if (_sdk) _sdk->ShowPrivacy(); }
// False can also mean that there is no implementation, not only that the user is outside the
// region.
bool TandriSdk::IsEURegion() { return _sdk && _sdk->IsEURegion(); }
bool TandriSdk::IsSupportPrivacyBtn() { return _sdk && _sdk->IsSupportPrivacyBtn(); }
void TandriSdk::OpenWifiSettings() { if (_sdk) _sdk->OpenWifiSettings(); }
void TandriSdk::OpenPhoneSettings() { if (_sdk) _sdk->OpenPhoneSettings(); }
void TandriSdk::PhoneVibrate(const std::string& type) { if (_sdk) _sdk->PhoneVibrate(type); }
bool TandriSdk::HasGameCounsel() { return _sdk && _sdk->HasGameCounsel(); }
void TandriSdk::OpenCustomerService(Action success, Action fail) {
  if (_sdk) _sdk->OpenCustomerService(std::move(success), std::move(fail));
}
bool TandriSdk::HasCustomerService() { return _sdk && _sdk->HasCustomerService(); }
bool TandriSdk::IsSupportShortcut() { return _sdk && _sdk->IsSupportShortcut(); }
void TandriSdk::CreateShortcut(Action success, Action fail) {
  if (_sdk) _sdk->CreateShortcut(std::move(success), std::move(fail));
}
bool TandriSdk::IsSupportCommonUse() { return _sdk && _sdk->IsSupportCommonUse(); }
void TandriSdk::AddCommonUse(Action success, Action fail) {
  if (_sdk) _sdk->AddCommonUse(std::move(success), std::move(fail));
}
bool TandriSdk::HasMoreGame() { return _sdk && _sdk->HasMoreGame(); }
void TandriSdk::OpenMoreGame() { if (_sdk) _sdk->OpenMoreGame(); }

// ---- device and channel ----

int32_t TandriSdk::GetChannelName() {
  // The raw number is returned, so codes that ChannelName does not list pass through unchanged; -1
  // stands for no implementation.
  return _sdk ? _sdk->GetChannelName() : static_cast<int32_t>(ChannelName::Unknown);
}
std::string TandriSdk::GetVersionCode() {
  const SDKBindingItem* row = FindSdkBinding(Channel());
  std::string abbreviation = row ? row->Abbreviation : "unknown";
  AppConfigAsset config = AppConfigAsset::Load();
  std::string code = config.VERSION + "." + config.BUILD_DATE_TIME + "_" + abbreviation + "_" +
                     Lower(ToString(config.BUILD_TYPE));
  Log("[SDK调用成功] GetVersionCode result：" + code);
  return code;
}
// Empty text covers two cases, no implementation and an implementation that has no answer.
std::string TandriSdk::GetNetWorkCountryIso() {
  if (!_sdk) return {};
  return _sdk->GetNetWorkCountryIso().value_or("");
}
DeviceType TandriSdk::GetDeviceType() { return _sdk ? _sdk->GetDeviceType() : DeviceType::UnKnown; }
NetworkType TandriSdk::GetNetworkType() { return _sdk ? _sdk->GetNetworkType() : NetworkType::UnKnown; }
std::string TandriSdk::GetSDKUserID() {
  // An implementation without an id of its own answers nullopt, and the device identifier takes
  // its place. The test is for presence, so an empty id is returned as it is. GetSdkUID and
  // GetDeviceUniqueID follow the same rule.
  auto id = _sdk ? _sdk->GetSDKUserID() : std::nullopt;
  return id ? *id : SdkPlatform::DeviceUniqueIdentifier();
}
std::string TandriSdk::GetSdkUID() {
  auto id = _sdk ? _sdk->GetSdkUID() : std::nullopt;
  return id ? *id : SdkPlatform::DeviceUniqueIdentifier();
}
std::string TandriSdk::GetDeviceUniqueID() {
  auto id = _sdk ? _sdk->GetDeviceUniqueID() : std::nullopt;
  return id ? *id : SdkPlatform::DeviceUniqueIdentifier();
}
lb::Vector2 TandriSdk::GetMiniGameScreenSize() {
  return _sdk ? _sdk->GetMiniGameScreenSize() : SdkPlatform::ScreenSize();
}
// Without an implementation the answer comes from ChannelIsSeaApp rather than defaulting to false.
bool TandriSdk::IsSeaApp() { return _sdk ? _sdk->IsSeaApp() : ChannelIsSeaApp(); }
bool TandriSdk::GetSpecialGameSwitch() { return _sdk && _sdk->GetSpecialGameSwitch(); }
void TandriSdk::GetFeatureWhitelist(Callback<std::vector<std::string>> success, Action fail) {
  if (_sdk) _sdk->GetFeatureWhitelist(std::move(success), std::move(fail));
}

// ---- remote configuration and content ----

void TandriSdk::RequestRemoteConfig(Callback<std::string> complete, float timeOut) {
  // No implementation means no answer will ever come, so the caller gets empty text at once
  // instead of waiting for the time-out.
  if (!_sdk) {
    Call(complete, std::string());
    return;
  }
  // The answer and the timer share one handler, because both lambdas can outlive this call and
  // whichever comes first must settle it. With a time-out of 5, an answer after 2 seconds leaves
  // the timer nothing to do; with no answer by then, the timer completes the request with empty
  // text.
  auto handler = std::make_shared<ActionHandler<std::string>>(std::move(complete));
  _sdk->RequestRemoteConfig([handler](std::string text) { handler->Invoke(std::move(text), true); });
  if (!handler->HasAction()) return;  // answered at once: no time-out needed
  StartCoroutine(AfterSeconds(timeOut, [handler, timeOut] {
    // The answer may have arrived during the wait; without this check the time-out would be logged
    // and reported for a request already settled.
    if (!handler->HasAction()) return;
    Log(fmt::format("[TandriSdk] RequestRemoteConfig timed out after {0}s", timeOut));
    handler->Invoke(std::string(), true);
  }));
}
void TandriSdk::GetGameJson(const std::string& matchVersion, Callback<std::string> onDataReceived) {
  if (_sdk) _sdk->GetGameJson(matchVersion, std::move(onDataReceived));
}
// Whatever happens, complete receives a JSON object: the parsed one, or an empty one when the
// request fails, the text is not JSON or the top level is something else. The caller therefore
// cannot tell a failure from a configuration that is really empty, except by the log.
void TandriSdk::LoadCdnConfig(const std::string& url, Callback<nlohmann::json> complete, int32_t timeOut) {
  HttpGet(
      GetUrl(url),
      [complete](HttpGetSuccessResult r) {
        // The false turns off exceptions; broken text gives a discarded value, which the is_object
        // test rejects together with valid but unsuitable content such as an array.
        nlohmann::json parsed = nlohmann::json::parse(r.Data, nullptr, false);
        if (!parsed.is_object()) {
          Log("load config error");
          Call(complete, nlohmann::json::object());
          return;
        }
        Log("load config done");
        Call(complete, parsed);
      },
      [complete](std::string) {
        Log("load config error");
        Call(complete, nlohmann::json::object());
      },
      std::nullopt, timeOut);
}

// ---- asset packs ----

void TandriSdk::RequestAssetDelivery(const std::string& packName, Callback<std::string, std::string> action) {
  if (_sdk) _sdk->RequestAssetDelivery(packName, std::move(action));
}
std::string TandriSdk::GetAssetPath(const std::string& packName) {
  return _sdk ? _sdk->GetAssetPath(packName) : std::string();
}
void TandriSdk::RemovePack(const std::string& packName) { if (_sdk) _sdk->RemovePack(packName); }
void TandriSdk::CancelPack(const std::string& packName) { if (_sdk) _sdk->CancelPack(packName); }
// The list of packaged bundles does not need an implementation, so the fallback here reads it
// directly instead of answering an empty list.
std::vector<std::string> TandriSdk::GetAAAndroidBundleFiles() {
  return _sdk ? _sdk->GetAAAndroidBundleFiles() : PackagedAndroidBundleFiles();
}
std::vector<std::string> TandriSdk::GetAndroidAssetsFiles(const std::string& dir) {
  return _sdk ? _sdk->GetAndroidAssetsFiles(dir) : std::vector<std::string>{};
}

// ---- mini-game host features ----

bool TandriSdk::CanRecord() { return _sdk && _sdk->CanRecord(); }
bool TandriSdk::StartRecord() { return _sdk && _sdk->StartRecord(); }
bool TandriSdk::StopRecord() { return _sdk && _sdk->StopRecord(); }
float TandriSdk::GetRecordDuration() { return _sdk ? _sdk->GetRecordDuration() : 0.f; }
bool TandriSdk::CanShareRecord() { return _sdk && _sdk->CanShareRecord(); }
void TandriSdk::ShareRecord(Action success, Callback<std::string> fail, Action cancel, const std::string& title,
                            const std::vector<std::string>& topics) {
  if (_sdk) _sdk->ShareRecord(std::move(success), std::move(fail), std::move(cancel), title, topics);
}
void TandriSdk::ClearRecord() { if (_sdk) _sdk->ClearRecord(); }
void TandriSdk::ShareApp(const std::string& title, const std::string& imageUrl, Action success) {
  ShareApp(title, imageUrl, std::string(), std::move(success));
}
void TandriSdk::ShareApp(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId,
                         Action success) {
  if (_sdk) _sdk->ShareApp(title, imageUrl, imageUrlId, std::move(success));
}
void TandriSdk::SetShareStyle(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId) {
  if (_sdk) _sdk->SetShareStyle(title, imageUrl, imageUrlId);
}
void TandriSdk::ShareAppWithQuery(const std::string& title, const std::string& imageUrl,
                                  const std::string& imageUrlId, const std::string& query, Action success) {
  if (_sdk) _sdk->ShareAppWithQuery(title, imageUrl, imageUrlId, query, std::move(success));
}
void TandriSdk::ShareAppWithTask(const std::string& title, const std::string& imageUrl,
                                 const std::string& imageUrlId, const std::string& taskId, Action success) {
  if (_sdk) _sdk->ShareAppWithTask(title, imageUrl, imageUrlId, taskId, std::move(success));
}
void TandriSdk::UploadShareTask(const std::string& taskId, const std::string& fromUid,
                                const std::optional<std::string>& ext, Action success, Callback<std::string> fail) {
  // Here the missing implementation is reported through fail, unlike the neighbouring share calls,
  // which stay silent.
  if (!_sdk) {
    Call(fail, std::string("not support"));
    return;
  }
  _sdk->UploadShareTask(taskId, fromUid, ext, std::move(success), std::move(fail));
}
void TandriSdk::GetShareTaskDetail(const std::string& taskId, Callback<std::string> success,
                                   Callback<std::string> fail) {
  if (_sdk) _sdk->GetShareTaskDetail(taskId, std::move(success), std::move(fail));
}
// The result is not null: if there is no implementation or it returns no button, the caller gets
// the base class, whose Show, Hide and Destroy do nothing.
std::shared_ptr<WeChatClubButton> TandriSdk::CreateWeChatClubButton(float left, float top, float width, float height,
                                                                    const std::string& imageUrl) {
  std::shared_ptr<WeChatClubButton> button =
      _sdk ? _sdk->CreateWeChatClubButton(left, top, width, height, imageUrl) : nullptr;
  return button ? button : std::make_shared<WeChatClubButton>();
}
void TandriSdk::GetWeChatClubData(const std::vector<int32_t>& dataTypes,
                                  Callback<std::optional<std::vector<WeChatClubData>>> success,
                                  Callback<std::string> fail) {
  // Reporting through fail also covers the three shortcuts below, since ClubShortcut passes its
  // fail callback to this call.
  if (!_sdk) {
    Call(fail, std::string("no support"));
    return;
  }
  _sdk->GetWeChatClubData(dataTypes, std::move(success), std::move(fail));
}
void TandriSdk::GetWeChatClubJoinTime(Callback<int64_t> success, Callback<std::string> fail) {
  // The number is the dataType that is both requested and searched for in the answer; the two
  // calls below differ only in it.
  ClubShortcut(*this, 1, std::move(success), std::move(fail));
}
void TandriSdk::GetWeChatClubPostLikeNumber(Callback<int64_t> success, Callback<std::string> fail) {
  ClubShortcut(*this, 3, std::move(success), std::move(fail));
}
void TandriSdk::GetWeChatClubPostPublishNumber(Callback<int64_t> success, Callback<std::string> fail) {
  ClubShortcut(*this, 4, std::move(success), std::move(fail));
}
bool TandriSdk::IsEnterFromSidebar() { return _sdk && _sdk->IsEnterFromSidebar(); }
bool TandriSdk::IsSupportSidebar() { return _sdk && _sdk->IsSupportSidebar(); }
void TandriSdk::NavigateToSidebar(Action success, Callback<std::string> fail) {
  if (_sdk) _sdk->NavigateToSidebar(std::move(success), std::move(fail));
}
bool TandriSdk::CanShareVideoToRank() { return _sdk && _sdk->CanShareVideoToRank(); }
void TandriSdk::ShareVideoToRank(Action success, Callback<std::string> fail) {
  if (_sdk) _sdk->ShareVideoToRank(std::move(success), std::move(fail));
}
void TandriSdk::RequestVideoLikeRank(Callback<std::string> success, Callback<std::string> fail) {
  if (_sdk) _sdk->RequestVideoLikeRank(std::move(success), std::move(fail));
}
void TandriSdk::RequestVideoTimeRank(Callback<std::string> success, Callback<std::string> fail) {
  if (_sdk) _sdk->RequestVideoTimeRank(std::move(success), std::move(fail));
}
void TandriSdk::NavigateToVideoView(const std::string& videoId, Action success, Callback<std::string> fail,
                                    Action complete) {
  if (_sdk) _sdk->NavigateToVideoView(videoId, std::move(success), std::move(fail), std::move(complete));
}
void TandriSdk::GetRankData(const std::string& rankId, Callback<std::vector<RankInfo>> success,
                            Callback<std::string> fail) {
  if (_sdk) _sdk->GetRankData(rankId, std::move(success), std::move(fail));
}
// Keeps the order and count of the rows but drops nickName, avatarUrl and rank, for which RankData
// has no field.
std::vector<RankData> TandriSdk::ConvertToRankData(const std::vector<RankInfo>& infos) {
  std::vector<RankData> out;
  out.reserve(infos.size());
  // The values are matched to RankData by position. Swapping two of its text fields, such as extra
  // and userId, would still compile and silently mix them up.
  for (const auto& i : infos) out.push_back(RankData{i.rankId, i.score, i.extra, i.userId});
  return out;
}
void TandriSdk::UploadUserRankData(const std::vector<RankData>& data, Action success, Callback<std::string> fail) {
  if (_sdk) _sdk->UploadUserRankData(data, std::move(success), std::move(fail));
}
void TandriSdk::SetImRankData(const std::string& data, Callback<bool, std::string> action) {
  if (_sdk) _sdk->SetImRankData(data, std::move(action));
}
void TandriSdk::ShowImRankList(const std::string& data, Callback<bool, std::string> action) {
  if (_sdk) _sdk->ShowImRankList(data, std::move(action));
}
void TandriSdk::MPush_ReqItems(Callback<std::vector<MPushItem>> success, Callback<std::string> fail) {
  if (_sdk) _sdk->MPush_ReqItems(std::move(success), std::move(fail));
}
void TandriSdk::MPush_ClickItem(const MPushItem& item, Action success, Callback<std::string> fail) {
  if (_sdk) _sdk->MPush_ClickItem(item, std::move(success), std::move(fail));
}
void TandriSdk::PlayMiniGameBgm(const std::string& url) { if (_sdk) _sdk->PlayMiniGameBgm(url); }
void TandriSdk::StopMiniGameBgm() { if (_sdk) _sdk->StopMiniGameBgm(); }
void TandriSdk::VellApi_User(const std::string& route, const std::string& body, Callback<std::string> response,
                             Callback<std::string> fail) {
  if (_sdk) _sdk->VellApi_User(route, body, std::move(response), std::move(fail));
}
int32_t TandriSdk::ShowToast(const std::string& text, bool blocksRaycasts, float duration) {
  if (_sdk) return _sdk->ShowToast(text, blocksRaycasts, duration);
  // ToastGUI takes no blocksRaycasts argument in this call, so that choice is lost when there is
  // no implementation.
  return ToastGUI::ShowToast(text, duration);
}

// ---- cloud archive ----

bool TandriSdk::UseLocalHostCloudArchiveServer() const {
  const SDKBindingItem* row = FindSdkBinding(Channel());
  // A channel without a binding row counts as having no cloud archive, so it uses the local server
  // too. The null test has to come first.
  return !row || !row->IsSupportCloudArchive;
}

// Null has two meanings: the channel has its own archive, or it needs the local server but none
// was available at start-up. In both cases the archive calls below go on to _sdk.
CloudArchiveServer* TandriSdk::LocalServer() const {
  return UseLocalHostCloudArchiveServer() ? _localHostCloudArchiveServer : nullptr;
}

void TandriSdk::InitializeLocalHostCloudArchiveServer() {
  if (!UseLocalHostCloudArchiveServer()) return;
  Log("[TandriSdk] 渠道：" + ToString(Channel()) + " 不支持云存档功能改用本地云存档服务器");
  // A provider that is set has the last word: if it returns null, the built-in server is not
  // tried.
  _localHostCloudArchiveServer = gLocalServerProvider ? gLocalServerProvider() : LocalHostCloudArchiveServer::Get();
  if (!_localHostCloudArchiveServer) {
    Log("[TandriSdk] no local archive server in this build; archive calls go to the channel defaults");
    return;
  }
  // Started once, during Init and before the implementation is built; the calls below rely on it
  // already running.
  _localHostCloudArchiveServer->StartServer(kLocalArchiveAutoSyncSeconds);
}

void TandriSdk::CloudArchive_Initialize(Action success, Callback<std::string> fail) {
  // The local server was started during Init, so nothing is left to prepare. Success is then
  // called before this method returns, and callers must be ready for that.
  if (LocalServer()) {
    Call(success);
    return;
  }
  if (_sdk) _sdk->CloudArchive_Initialize(std::move(success), std::move(fail));
}
void TandriSdk::CloudArchive_GetKeys(Callback<CloudArchiveGetKeysResult> success, Callback<std::string> fail) {
  // The choice is made anew on each call, and a call goes to one side only: the return keeps it
  // from also reaching _sdk. The other archive calls work the same way.
  if (auto* server = LocalServer()) return server->GetKeys(std::move(success), std::move(fail));
  if (_sdk) _sdk->CloudArchive_GetKeys(std::move(success), std::move(fail));
}
void TandriSdk::CloudArchive_GetData(const std::string& key, Callback<CloudArchiveGetDateResult> success,
                                     Callback<std::string> fail) {
  if (auto* server = LocalServer()) return server->GetData(key, std::move(success), std::move(fail));
  if (_sdk) _sdk->CloudArchive_GetData(key, std::move(success), std::move(fail));
}
// There is no callback, so the caller does not learn here whether the write succeeded. Key,
// version and content are passed on unchanged to either side.
void TandriSdk::CloudArchive_SetData(const std::string& key, int64_t version, const std::string& content) {
  if (auto* server = LocalServer()) return server->SetData(key, version, content);
  if (_sdk) _sdk->CloudArchive_SetData(key, version, content);
}
void TandriSdk::CloudArchive_UploadSync() {
  if (auto* server = LocalServer()) return server->UploadSync();
  if (_sdk) _sdk->CloudArchive_UploadSync();
}

// ---- HTTP and network ----
// Without an implementation the facade runs the requests on its own client.

XHttpClient* TandriSdk::HttpClient() {
  // Created at the first need and then reused; an empty reference leads to a new client.
  if (!_httpClient) _httpClient = XHttpClient::Create();
  return _httpClient.Get();
}

void TandriSdk::HttpGet(const std::string& url, Callback<HttpGetSuccessResult> success, Callback<std::string> fail,
                        const std::optional<HeaderMap>& header, int32_t timeOut) {
  // The facade's own client gets the same arguments, including header and time-out, so a caller
  // sees the same interface with or without an implementation.
  if (!_sdk) return HttpClient()->Get(url, std::move(success), std::move(fail), header, timeOut);
  _sdk->HttpGet(url, std::move(success), std::move(fail), header, timeOut);
}
void TandriSdk::HttpPost(const std::string& url, const std::string& data, Callback<HttpPostSuccessResult> success,
                         Callback<std::string> fail, const std::optional<HeaderMap>& header, int32_t timeOut) {
  if (!_sdk) return HttpClient()->Post(url, data, std::move(success), std::move(fail), header, timeOut);
  _sdk->HttpPost(url, data, std::move(success), std::move(fail), header, timeOut);
}
void TandriSdk::GetNTP(Callback<int64_t> success, Callback<std::string> fail) {
  // The region is taken from ChannelIsSeaApp and passed along, since there is no implementation
  // whose IsSeaApp could be asked.
  if (!_sdk) return HttpApi::GetNTP(HttpClient(), ChannelIsSeaApp(), std::move(success), std::move(fail));
  _sdk->GetNTP(std::move(success), std::move(fail));
}
void TandriSdk::GetIp(Callback<std::string> success, Callback<std::string> fail) {
  if (!_sdk) {
    // An empty answer is replaced by the loopback address, so on this path success does not
    // receive empty text. A failed request still goes to fail.
    return HttpApi::GetIp(
        HttpClient(), ChannelIsSeaApp(), [success](std::string ip) { Call(success, ip.empty() ? "127.0.0.1" : ip); },
        std::move(fail));
  }
  _sdk->GetIp(std::move(success), std::move(fail));
}
void TandriSdk::GetArea(Callback<AreaData> success, Callback<std::string> fail) {
  if (!_sdk) return HttpApi::GetArea(HttpClient(), ChannelIsSeaApp(), std::move(success), std::move(fail));
  _sdk->GetArea(std::move(success), std::move(fail));
}
// Adds the current second so that the address changes and a cache keyed by the full URL does not
// answer with an old copy: "cfg.json" at second 1700000000 becomes "cfg.json?=1700000000". Two
// calls within one second give the same text. Pass a URL without a query of its own, because the
// question mark is added unconditionally.
std::string TandriSdk::GetUrl(const std::string& url) { return fmt::format("{0}?={1}", url, TimeStampNow()); }
// Returns at once; the callback runs later from the coroutine, and an empty one is tolerated
// there.
void TandriSdk::WaitTo(float seconds, Action callback) { StartCoroutine(AfterSeconds(seconds, std::move(callback))); }

// ---- events ----

void TandriSdk::InvokeIOSPauseEvent(bool paused) { OnIOSPauseGameEvent.Invoke(paused); }
// Begin and end are raised separately and nothing here pairs them, so whoever raises the beginning
// of a sync must also raise its end, on failure as well, or subscribers that wait for the end stay
// waiting.
void TandriSdk::InvokeOnCloudArchiveSyncBegin() { OnCloudArchiveSyncBeginEvent.Invoke(); }
void TandriSdk::InvokeOnCloudArchiveSyncEnd() { OnCloudArchiveSyncEndEvent.Invoke(); }

}  // namespace Tandri
