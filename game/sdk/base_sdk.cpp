/*
 * Supplies the fallback behaviour of the SDK's features for a platform that offers nothing of its
 * own. Capability queries answer false, actions write a log line, and most requests that take a
 * failure callback invoke it before returning, so that game flow does not wait for an answer. A
 * smaller group does real work: device queries and quitting go to SdkPlatform, web requests to a
 * client created on first use, and toasts to ToastGUI. The time, address and area requests also
 * pass on whether the build is an overseas one, which ChannelIsSeaApp decides from the configured
 * channel and, for two channels, from the running SDK's channel name.
 */
#include "game/sdk/base_sdk.h"

#include "game/sdk/analytics_json.h"
#include "game/sdk/app_config.h"
#include "game/sdk/http_client.h"
#include "game/sdk/sdk_platform.h"
#include "game/sdk/tandri_sdk.h"
#include "game/sdk/toast_gui.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace Tandri {
namespace {

// Does not look at LOG_MODE itself, so the text passed in is built on each call. Where building it
// is costly, the callers below test LOG_MODE first.
void L(const std::string& text) { TandriSdk::Log(text); }

// Formats only in debug mode: the defaults are called on every frame by some screens.
template <typename... A>
void LF(std::string_view f, const A&... a) {
  // Skips the formatting only; the arguments have been evaluated by the time this runs. Callers
  // that pass a JSON dump therefore make the same test before the call.
  if (!TandriSdk::LOG_MODE) return;
  // fmt::runtime is needed because the format text is a parameter and cannot be checked at compile
  // time. A placeholder that does not match its argument shows up as an exception, and only in
  // debug mode.
  TandriSdk::Log(fmt::format(fmt::runtime(f), a...));
}

std::string B(bool b) { return b ? "True" : "False"; }
// One decimal per axis: a size of 750 by 1334 is logged as (750.0, 1334.0).
std::string V2(lb::Vector2 v) { return fmt::format("({:.1f}, {:.1f})", v.x, v.y); }

// No header gives an empty text, while a header without entries gives {}, so the log tells the two
// apart.
std::string HeaderJson(const std::optional<HeaderMap>& header) {
  if (!header) return {};
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : *header) j[k] = v;
  // Writes compact JSON on one line. The replace handler substitutes bytes that are not valid
  // UTF-8; the default handler would throw, and a log line could then abort the request.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Skips an empty callback, so a caller may leave out the ones it does not need. The callback runs
// on the caller's stack, before the SDK method returns, so it must cope with being entered that
// early.
template <typename F, typename... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

// The two reasons handed to failure callbacks. They differ in wording only, but they reach the
// caller as text, so changing one changes what a caller may compare or display.
const char* kNoSupport = "no support";
const char* kNotSupport = "not support";

}  // namespace

// Neither login method invokes a callback, so a caller must not wait for success or failure here.
void BaseSdk::LoginGoogle(Callback<std::string, std::string>, Action) { L("[BaseSdk] LoginGoogle 空实现！"); }
void BaseSdk::Login(Action, Action) { L("[BaseSdk] Login 空实现！"); }

// Reports failure at once, so a reward tied to watching the video is not granted.
void BaseSdk::ShowVideo(const std::string& sceneName, Action, Action fail) {
  L("[BaseSdk] ShowVideo 空实现！sceneName：" + sceneName + " 触发失败回调");
  Call(fail);
}
bool BaseSdk::HasVideo() { L("[BaseSdk] HasVideo 默认返回:false"); return false; }
bool BaseSdk::HasInters() { L("[BaseSdk] HasInters 默认返回:false"); return false; }
// Signals a close although nothing was shown, because callers continue the game from onClose.
// Leaving the call out would stall a flow that waits for the ad to end.
void BaseSdk::ShowInters(const std::string& sceneName, Action onClose) {
  L("[BaseSdk] ShowInters  空实现！ sceneName：" + sceneName);
  L("[BaseSdk] ShowInters  触发onclose");
  Call(onClose);
}
void BaseSdk::ShowInterstitial(const std::string& sceneName, Action onShow, Action onClose) {
  L("[BaseSdk] ShowInterstitial 空实现！sceneName：" + sceneName);
  L("[BaseSdk] ShowInterstitial  onShow");
  // onShow comes before onClose, the order a real ad would give, so code that pauses in the first
  // and resumes in the second ends up resumed.
  Call(onShow);
  L("[BaseSdk] ShowInterstitial  onClose");
  Call(onClose);
}
// From here to SetADLoadingState the ad methods hold no state: a show is only logged, the matching
// hide has nothing to undo, and the flags stay false whatever was shown before.
void BaseSdk::ShowBanner(BannerType bannerType) { LF("[BaseSdk] ShowBanner  空实现！ bannerType：{0}", ToString(bannerType)); }
void BaseSdk::HideBanner() { L("[BaseSdk] HideBanner  空实现！"); }
bool BaseSdk::HasBigNative() { L("[BaseSdk] HasBigNative  默认返回:false"); return false; }
void BaseSdk::HideBigNative() { L("[BaseSdk] HideBigNative  空实现！"); }
void BaseSdk::ShowBigNative(const std::string& scene) { L("[BaseSdk] ShowBigNative  空实现！scene:" + scene + " "); }
bool BaseSdk::HasNative() { L("[BaseSdk] HasNative  默认返回:false"); return false; }
void BaseSdk::ShowNativeAd(const std::string& scene) { L("[BaseSdk] showNative 空实现！ scene：" + scene); }
void BaseSdk::HideNative() { L("[BaseSdk] HideNative 空实现！"); }
void BaseSdk::ShowFloatIconAd(float posX, float posY) { LF("[BaseSdk] ShowFloatIconAd  空实现！posX:{0} posY:{1}", posX, posY); }
void BaseSdk::HideFloatIcon() { L("[BaseSdk] HideFloatIcon  空实现！"); }
void BaseSdk::ShowCustomAd(int32_t type, float x, float y) { LF("[BaseSdk] ShowCustomAd  空实现！ type:{0} x:{1} y:{2}", type, x, y); }
void BaseSdk::HideCustomAd(int32_t type) { LF("[BaseSdk] HideCustomAd  空实现！ type:{0} ", type); }
void BaseSdk::ShowCustomAdPos(const std::string& sceneId, float pivotX, float pivotY, float x, float y) {
  LF("[BaseSdk] ShowCustomAdPos  空实现！ sceneId:{0} pivot：{1} pivotY:{2} x:{3} y:{4}", sceneId, pivotX, pivotY, x, y);
}
void BaseSdk::HideCustomAdPos(const std::string& sceneId) { L("[BaseSdk] HideCustomAdPos  空实现！ sceneId:" + sceneId); }
bool BaseSdk::GetTemplateAdFlag() { L("[BaseSdk] GetTemplateAdFlag  不支持！返回false"); return false; }
void BaseSdk::ShowTemplateAd(const std::string& scene) { L("[BaseSdk] ShowTemplateAd  空实现！ scene:" + scene); }
void BaseSdk::HideTemplateAd() { L("[BaseSdk] HideTemplateAd  空实现！"); }
bool BaseSdk::GetNativeIconFlag() { L("[BaseSdk] GetNativeIconFlag 默认返回false"); return false; }
void BaseSdk::ShowNativeIcon(const std::string& scene, float spx, float spy) {
  LF("[BaseSdk] ShowNativeIcon 空实现！scene:{0} spx:{1}  spy:{2}", scene, spx, spy);
}
void BaseSdk::HideNativeIcon() { L("[BaseSdk] HideNativeIcon 空实现！"); }
bool BaseSdk::GetBlockFlag() { L("[BaseSdk] GetBlockFlag 默认返回:false"); return false; }
void BaseSdk::ShowBlock(const std::string& scene) { L("[BaseSdk] ShowBlock 空实现！ scene：" + scene); }
void BaseSdk::HideBlock() { L("[BaseSdk] HideBlock 空实现！"); }
bool BaseSdk::GetNavigateBoxBannerFlag() { L("[BaseSdk] GetNavigateBoxBannerFlag 默认返回:false"); return false; }
void BaseSdk::ShowNavigateBoxBanner(const std::string& scene) { L("[BaseSdk] ShowNavigateBoxBanner 空实现！ scene:" + scene); }
void BaseSdk::HideNavigateBoxBanner() { L("[BaseSdk] HideNavigateBoxBanner 空实现！"); }
bool BaseSdk::GetPatchAdFlag() { L("[BaseSdk] GetPatchAdFlag 不支持！返回false"); return false; }
void BaseSdk::ShowPatchAd(const std::string& scene, PatchAdType type, float xNormalize, float yNormalize,
                          float widthNormalize, float heightNormalize) {
  LF("[BaseSdk] ShowPatchAd 空实现！ scene：{0} type：{1} xNormalize：{2} yNormalize：{3} widthNormalize：{4} "
     "heightNormalize：{5}",
     scene, ToString(type), xNormalize, yNormalize, widthNormalize, heightNormalize);
}
void BaseSdk::HidePatchAd() { L("[BaseSdk] HidePatchAd 空实现！"); }
void BaseSdk::SetADLoadingState(bool isOn) { LF("[BaseSdk] SetADLoadingState 不支持！ isOn:{0}", B(isOn)); }

bool BaseSdk::IsSupportExitRetention() { L("[BaseSdk] IsSupportExitRetention 不支持！ 返回false"); return false; }
void BaseSdk::PopUpExitRetention() { L("[BaseSdk] PopUpExitRetention 不支持，空实现！"); }
bool BaseSdk::HasExit() { L("[BaseSdk] HasExit 默认返回：false"); return false; }
// Does real work, unlike the neighbouring exit methods: it asks the platform to quit, although
// HasExit answers false.
void BaseSdk::Exit() {
  L("[BaseSdk] Exit 退出游戏");
  SdkPlatform::Quit();
}

int32_t BaseSdk::GetChannelName() {
  L("[BaseSdk] GetChannelName 未实现！  默认返回:Unknown");
  // Returned as the number of the enumerator, since the interface passes channel names as int32_t.
  // ChannelIsSeaApp compares such a number with HuaWei_Sea.
  return static_cast<int32_t>(ChannelName::Unknown);
}
bool BaseSdk::HasGameCounsel() { L("[BaseSdk] HasGameCounsel  默认返回 false"); return false; }
void BaseSdk::OpenReview() { L("[BaseSdk] OpenReview 不支持！空实现"); }
void BaseSdk::OpenNativeReview() { L("[BaseSdk] OpenNativeReview 不支持！空实现"); }
void BaseSdk::OpenStore(const std::string&) { L("[BaseSdk] OpenStore 不支持！空实现"); }
// Gives the text "unknown" and not nullopt, so a test for a missing value does not detect the lack
// of support.
std::optional<std::string> BaseSdk::GetNetWorkCountryIso() {
  L("[BaseSdk] GetNetWorkCountryIso 不支持！返回:unknown");
  return "unknown";
}
DeviceType BaseSdk::GetDeviceType() {
  // iPhone is asked first, then Android; a player that is neither, such as a desktop one, gives
  // UnKnown.
  DeviceType t = SdkPlatform::IsIPhonePlayer()   ? DeviceType::Ios
                 : SdkPlatform::IsAndroidPlayer() ? DeviceType::Android
                                                  : DeviceType::UnKnown;
  LF("[BaseSdk] GetDeviceType result：{0}", ToString(t));
  return t;
}
NetworkType BaseSdk::GetNetworkType() {
  // Only the absence of a connection can be told here. When the network is reachable its kind is
  // not known, so the answer is UnKnown, which must not be read as offline.
  if (!SdkPlatform::InternetReachable()) return NetworkType::NO;
  LF("[BaseSdk] GetNetworkType result：{0}", ToString(NetworkType::UnKnown));
  return NetworkType::UnKnown;
}
// This method and the two after it return the same device identifier, so in this fallback a user
// id, an SDK uid and a device id cannot be told apart, and two users of one device share it.
std::optional<std::string> BaseSdk::GetSDKUserID() {
  std::string id = SdkPlatform::DeviceUniqueIdentifier();
  L("[BaseSdk] GetSDKUserID result：" + id);
  return id;
}
std::optional<std::string> BaseSdk::GetSdkUID() {
  std::string id = SdkPlatform::DeviceUniqueIdentifier();
  L("[BaseSdk] GetSdkUID result：" + id);
  return id;
}
std::optional<std::string> BaseSdk::GetDeviceUniqueID() {
  std::string id = SdkPlatform::DeviceUniqueIdentifier();
  L("[BaseSdk] GetDeviceUniqueID result：" + id);
  return id;
}
lb::Vector2 BaseSdk::GetMiniGameScreenSize() {
  lb::Vector2 size = SdkPlatform::ScreenSize();
  LF("[BaseSdk] GetMiniGameScreenSize result:{0}", V2(size));
  return size;
}

bool BaseSdk::CanRecord() { L("[BaseSdk] CanRecord 不支持！返回false"); return false; }
bool BaseSdk::StartRecord() { L("[BaseSdk] StartRecord 不支持！返回false"); return false; }
bool BaseSdk::StopRecord() { L("[BaseSdk] StopRecord 不支持！返回false"); return false; }
float BaseSdk::GetRecordDuration() { L("[BaseSdk] GetRecordDuration 不支持！返回0"); return 0.f; }
bool BaseSdk::CanShareRecord() { L("[BaseSdk] CanShareRecord 不支持！返回false"); return false; }
// The success and third callbacks are unnamed because they are not used. The LOG_MODE test avoids
// turning the topics into JSON when nothing is logged, but the failure callback runs in either
// case.
void BaseSdk::ShareRecord(Action, Callback<std::string> fail, Action, const std::string& title,
                          const std::vector<std::string>& topics) {
  if (TandriSdk::LOG_MODE) L("[BaseSdk] ShareRecord 不支持！触发失败回调，title：" + title + "  topics：" + TextsToLogJson(topics));
  Call(fail, kNoSupport);
}
void BaseSdk::ClearRecord() { L("[BaseSdk] ClearRecord 不支持！模拟空实现"); }

// The same pattern serves the shortcut and common-use requests below: the success action is
// ignored and the failure action, which takes no reason, runs at once.
void BaseSdk::OpenCustomerService(Action, Action fail) {
  L("[BaseSdk] OpenCustomerService 不支持！触发失败回调");
  Call(fail);
}
bool BaseSdk::HasCustomerService() { L("[BaseSdk] HasCustomerService 不支持！返回false"); return false; }
bool BaseSdk::IsSupportShortcut() { L("[BaseSdk] IsSupportShortcut 不支持！返回false"); return false; }
void BaseSdk::CreateShortcut(Action, Action fail) {
  L("[BaseSdk] CreateShortcut 不支持！ 触发失败回调");
  Call(fail);
}
bool BaseSdk::IsSupportCommonUse() { L("[BaseSdk] IsSupportCommonUse 不支持！返回false"); return false; }
void BaseSdk::AddCommonUse(Action, Action fail) {
  L("[BaseSdk] AddCommonUse 不支持！ 触发失败回调");
  Call(fail);
}

namespace {
// Shared by the three DotEvent overloads, which differ only in the type of the value. {2} takes a
// text, an int32_t or a float as it is, so the placeholders have to stay free of type-specific
// format options.
constexpr std::string_view kDotEventLine = "[BaseSdk] DotEvent  未实现！  eventName：{0}  field:{1} value:{2} level:{3}";
}
void BaseSdk::DotEvent(const std::string& eventName, const std::string& field, const std::string& value,
                       EventLevel level) {
  LF(kDotEventLine, eventName, field, value, ToString(level));
}
void BaseSdk::DotEvent(const std::string& eventName, const std::string& field, int32_t value, EventLevel level) {
  LF(kDotEventLine, eventName, field, value, ToString(level));
}
void BaseSdk::DotEvent(const std::string& eventName, const std::string& field, float value, EventLevel level) {
  LF(kDotEventLine, eventName, field, value, ToString(level));
}
void BaseSdk::DoEventMultipleWithLevel(const std::string& eventName, EventLevel level,
                                       const std::vector<SdkValue>& keyValues) {
  // LF would skip the formatting on its own, but the JSON of the values is an argument and would
  // be built before LF is entered. The same early return in the event and property methods below
  // serves this purpose.
  if (!TandriSdk::LOG_MODE) return;
  LF("[BaseSdk] DoEventMultipleWithLevel  未实现！  eventName：{0}  level:{1} keyValues:{2}", eventName,
     ToString(level), ValuesToLogJson(keyValues));
}
void BaseSdk::DoEventMultiple(const std::string& eventName, const std::vector<SdkValue>& keyValues) {
  if (!TandriSdk::LOG_MODE) return;
  L("[BaseSdk] DoEventMultiple  未实现！  eventName：" + eventName + " keyValues:" + ValuesToLogJson(keyValues));
}
void BaseSdk::DoEventMultiple(const std::string& eventName, const KVItems& items, EventLevel level) {
  if (!TandriSdk::LOG_MODE) return;
  LF("[BaseSdk] DoEventMultiple  未实现！  eventName：{0} items:{1} level:{2}", eventName, ItemsToLogJson(items),
     ToString(level));
}
void BaseSdk::SetUserProperty(const std::vector<SdkValue>& data) {
  if (!TandriSdk::LOG_MODE) return;
  L("[BaseSdk] SetUserProperty  未实现！  data：" + ValuesToLogJson(data) + " ");
}
// This overload takes named items where the one above takes a flat list of values, so each uses
// its own JSON helper for the log.
void BaseSdk::SetUserProperty(const KVItems& items) {
  if (!TandriSdk::LOG_MODE) return;
  L("[BaseSdk] SetUserProperty  未实现！  items：" + ItemsToLogJson(items) + " ");
}
void BaseSdk::TrackUserProperty(const KVItems& items) {
  if (!TandriSdk::LOG_MODE) return;
  L("[BaseSdk] TrackUserProperty  未实现！  items：" + ItemsToLogJson(items));
}
void BaseSdk::Track(const std::string& eventName, const KVItems& items, EventLevel level) {
  if (!TandriSdk::LOG_MODE) return;
  LF("[BaseSdk] Track  未实现！ eventName：{0} items：{1} level：{2}", eventName, ItemsToLogJson(items),
     ToString(level));
}

// The action is not invoked by this or the other share methods that take one. A caller must not
// hang a reward or the next screen on it.
void BaseSdk::ShareApp(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId, Action) {
  L("[BaseSdk] ShareApp  不支持！ title：" + title + " imageUrl：" + imageUrl + " imageUrlId:" + imageUrlId);
}
void BaseSdk::SetShareStyle(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId) {
  L("[BaseSdk] SetShareStyle  不支持！ title：" + title + " imageUrl：" + imageUrl + " imageUrlId:" + imageUrlId);
}
void BaseSdk::ShareAppWithQuery(const std::string& title, const std::string& imageUrl, const std::string& imageUrlId,
                                const std::string& query, Action) {
  L("[BaseSdk] ShareAppWithQuery  不支持！ title：" + title + " imageUrl：" + imageUrl + " imageUrlId:" + imageUrlId +
    " query:" + query);
}
void BaseSdk::ShareAppWithTask(const std::string&, const std::string&, const std::string&, const std::string&, Action) {
  L("[BaseSdk] ShareAppWithTask  不支持！");
}
std::shared_ptr<WeChatClubButton> BaseSdk::CreateWeChatClubButton(float left, float top, float width, float height,
                                                                  const std::string& imageUrl) {
  LF("[BaseSdk] CreateWeChatClubButton 不支持！ left:{0} top:{1} width:{2} height:{3} imageUrl:{4}", left, top, width,
     height, imageUrl);
  // An empty button object is returned in place of null, so callers can use the result without
  // testing it.
  return std::make_shared<WeChatClubButton>();
}
void BaseSdk::GetWeChatClubData(const std::vector<int32_t>&, Callback<std::optional<std::vector<WeChatClubData>>>,
                                Callback<std::string> fail) {
  L("[BaseSdk] GetWeChatClubData 不支持！触发失败回调");
  Call(fail, kNoSupport);
}
void BaseSdk::UploadShareTask(const std::string& taskId, const std::string& fromUid,
                              const std::optional<std::string>& ext, Action, Callback<std::string> fail) {
  // A missing ext is logged as an empty text, so the log does not tell it from one that is present
  // but empty.
  L("[BaseSdk] UploadShareTask  不支持！默认触发失败回调 taskId:" + taskId + " fromUid:" + fromUid +
    ",ext:" + ext.value_or("") + " ");
  Call(fail, kNotSupport);
}
void BaseSdk::GetShareTaskDetail(const std::string& taskId, Callback<std::string>, Callback<std::string> fail) {
  L("[BaseSdk] GetShareTaskDetail,taskId:" + taskId + "  不支持！ 默认触发失败回调");
  Call(fail, kNotSupport);
}
void BaseSdk::GetRankData(const std::string&, Callback<std::vector<RankInfo>>, Callback<std::string> fail) {
  L("[BaseSdk] GetRankData 不支持！ 默认触发失败回调");
  Call(fail, kNoSupport);
}
void BaseSdk::UploadUserRankData(const std::vector<RankData>&, Action, Callback<std::string> fail) {
  L("[BaseSdk] UploadUserRankData, 不支持！ 默认触发失败回调");
  Call(fail, kNoSupport);
}

// There is no failure path: completion comes at once with an empty text, which the caller has to
// treat as "no configuration" and not try to parse.
void BaseSdk::RequestRemoteConfig(Callback<std::string> complete) {
  L("[BaseSdk] RequestRemoteConfig  不支持！ 返回空");
  Call(complete, std::string());
}
void BaseSdk::PlayMiniGameBgm(const std::string& url) { L("[BaseSdk] PlayMiniGameBgm  不支持！ url：" + url); }
void BaseSdk::StopMiniGameBgm() { L("[BaseSdk] StopMiniGameBgm  不支持！"); }
void BaseSdk::UmaTrackEvent(const std::string& eventId) { L("[BaseSdk] UmaTrackEvent 未实现！ eventId:" + eventId); }
void BaseSdk::UmaTrackEvent(const std::string& eventId, const std::vector<SdkValue>& keyValues) {
  if (!TandriSdk::LOG_MODE) return;
  L("[BaseSdk] UmaTrackEvent 未实现！ eventId:" + eventId + " keyValues:" + ValuesToLogJson(keyValues) + "  ");
}

// The HTTP toolkit is not part of this build yet: requests fail at once, through `fail`.
void BaseSdk::HttpPost(const std::string& url, const std::string& data, Callback<HttpPostSuccessResult> success,
                       Callback<std::string> fail, const std::optional<HeaderMap>& header, int32_t timeOut) {
  // The test stands outside LF because HeaderJson would otherwise be evaluated for each request,
  // even with logging off.
  if (TandriSdk::LOG_MODE) LF("[BaseSdk] HttpPost url:{0} data:{1}  header:{2}", url, data, HeaderJson(header));
  // The callbacks are moved into the client and must not be used here afterwards. The header is
  // passed on as an optional, so the client can tell "none given" from an empty one.
  HttpClient()->Post(url, data, std::move(success), std::move(fail), header, timeOut);
}
void BaseSdk::HttpGet(const std::string& url, Callback<HttpGetSuccessResult> success, Callback<std::string> fail,
                      const std::optional<HeaderMap>& header, int32_t timeOut) {
  if (TandriSdk::LOG_MODE) LF("[BaseSdk] HttpGet url:{0} header:{1}", url, HeaderJson(header));
  HttpClient()->Get(url, std::move(success), std::move(fail), header, timeOut);
}
XHttpClient* BaseSdk::HttpClient() {
  // Created on the first request and reused for the later ones. The object owns the client and
  // hands out a plain pointer, so callers must not delete it or keep it longer than this object.
  // No lock guards the creation, so first use has to happen on one thread at a time.
  if (!httpClient_) httpClient_ = XHttpClient::Create();
  return httpClient_.Get();
}
// The unnamed bool has no effect here. The number returned comes from ToastGUI unchanged.
int32_t BaseSdk::ShowToast(const std::string& text, bool, float duration) {
  LF("[BaseSdk] ShowToast text:{0} duration:{1}", text, duration);
  return ToastGUI::ShowToast(text, duration);
}

// Reports success, unlike the other archive requests, so that start-up code waiting for it can go
// on. Success here does not mean that an archive exists: GetKeys and GetData still fail.
void BaseSdk::CloudArchive_Initialize(Action success, Callback<std::string>) {
  L("[BaseSdk] CloudArchive_Initialize  默认初始化成功！");
  Call(success);
}
void BaseSdk::CloudArchive_GetKeys(Callback<CloudArchiveGetKeysResult>, Callback<std::string> fail) {
  L("[BaseSdk] CloudArchive_GetKeys  不支持！触发失败回调");
  Call(fail, kNoSupport);
}
void BaseSdk::CloudArchive_GetData(const std::string& key, Callback<CloudArchiveGetDateResult>,
                                   Callback<std::string> fail) {
  L("[BaseSdk] CloudArchive_GetData 不支持！ key:" + key + " 触发失败回调");
  Call(fail, kNoSupport);
}
// Has no callback, so the caller gets no sign that the content was not stored.
void BaseSdk::CloudArchive_SetData(const std::string& key, int64_t version, const std::string& content) {
  LF("[BaseSdk] CloudArchive_SetData 不支持！ key:{0} version:{1} content:{2}", key, version, content);
}
void BaseSdk::CloudArchive_UploadSync() { L("[BaseSdk] CloudArchive_UploadSync 不支持！"); }

// Works the answer out again on each call, so it follows the configured channel and the running
// SDK.
bool BaseSdk::IsSeaApp() {
  bool sea = ChannelIsSeaApp();
  LF("[BaseSdk] IsSeaApp flag = {0}", B(sea));
  return sea;
}
void BaseSdk::GetNTP(Callback<int64_t> success, Callback<std::string> fail) {
  L("[BaseSdk] GetNTP");
  // The overseas flag is computed at the time of the request and passed to HttpApi with the shared
  // client. Both callbacks are moved on, so the answer comes from HttpApi and not from this
  // method.
  HttpApi::GetNTP(HttpClient(), ChannelIsSeaApp(), std::move(success), std::move(fail));
}
void BaseSdk::GetIp(Callback<std::string> success, Callback<std::string> fail) {
  L("[BaseSdk] GetIp");
  HttpApi::GetIp(
      HttpClient(), ChannelIsSeaApp(), [success](std::string ip) { Call(success, ip.empty() ? "127.0.0.1" : ip); },
      std::move(fail));
}
void BaseSdk::GetArea(Callback<AreaData> success, Callback<std::string> fail) {
  L("[BaseSdk] GetArea");
  HttpApi::GetArea(HttpClient(), ChannelIsSeaApp(), std::move(success), std::move(fail));
}

bool BaseSdk::HasMoreGame() { L("[BaseSdk] HasMoreGame 不支持，返回false"); return false; }
void BaseSdk::OpenMoreGame() { L("[BaseSdk] OpenMoreGame 默认不实现"); }
// Fails with a reason instead of reporting success with an empty list, so callers can tell "not
// supported" from "no items".
void BaseSdk::MPush_ReqItems(Callback<std::vector<MPushItem>>, Callback<std::string> fail) {
  L("[BaseSdk] MPush_ReqItems 不支持,触发失败回调");
  Call(fail, kNoSupport);
}
void BaseSdk::MPush_ClickItem(const MPushItem&, Action, Callback<std::string> fail) {
  L("[BaseSdk] MPush_ClickItem 不支持,触发失败回调");
  Call(fail, kNoSupport);
}
void BaseSdk::VellApi_User(const std::string&, const std::string&, Callback<std::string>, Callback<std::string> fail) {
  L("[BaseSdk] VellApi_User 不支持,触发失败回调");
  Call(fail, kNoSupport);
}
bool BaseSdk::GetSpecialGameSwitch() { L("[BaseSdk] GetSpecialGameSwitch 不支持,返回false"); return false; }
bool BaseSdk::IsEnterFromSidebar() { L("[BaseSdk] IsEnterFromSidebar 不支持,返回false"); return false; }
bool BaseSdk::IsSupportSidebar() { L("[BaseSdk] IsSupportSidebar 不支持,返回false"); return false; }
void BaseSdk::NavigateToSidebar(Action, Callback<std::string> fail) {
  L("[BaseSdk] NavigateToSidebar 不支持，触发失败回调");
  Call(fail, kNotSupport);
}
bool BaseSdk::CanShareVideoToRank() { L("[BaseSdk] CanShareVideoToRank return false"); return false; }
void BaseSdk::ShareVideoToRank(Action, Callback<std::string> fail) {
  L("[BaseSdk] ShareVideoToRank 不支持，返回失败");
  Call(fail, kNotSupport);
}
void BaseSdk::RequestVideoLikeRank(Callback<std::string>, Callback<std::string> fail) {
  L("[BaseSdk] RequestVideoLikeRank 不支持，返回失败");
  Call(fail, kNotSupport);
}
void BaseSdk::RequestVideoTimeRank(Callback<std::string>, Callback<std::string> fail) {
  L("[BaseSdk] RequestVideoTimeRank 不支持，返回失败");
  Call(fail, kNotSupport);
}
void BaseSdk::NavigateToVideoView(const std::string&, Action, Callback<std::string> fail, Action complete) {
  L("[BaseSdk] NavigateToVideoView 不支持，返回失败");
  // The failure comes first and `complete` follows, so code in `complete` can rely on the outcome
  // being known. It is the only request here that fires two callbacks for one failure.
  Call(fail, kNotSupport);
  Call(complete);
}

std::vector<std::string> BaseSdk::GetAAAndroidBundleFiles() { return PackagedAndroidBundleFiles(); }
std::vector<std::string> BaseSdk::GetAndroidAssetsFiles(const std::string& dir) {
  // Only an Android player has an asset manager to list; this build has no Android bridge yet.
  (void)dir;
  return {};
}

void BaseSdk::ShowPrivacy() { L("[BaseSdk] ShowPrivacy 空实现!"); }
bool BaseSdk::IsEURegion() { L("[BaseSdk] IsEURegion 不支持! 默认返回false"); return false; }
// The callback is not invoked, unlike in GetFeatureWhitelist below, so nothing may wait for this
// text.
void BaseSdk::GetGameJson(const std::string&, Callback<std::string>) { L("[BaseSdk] GetGameJson 空实现!"); }
bool BaseSdk::IsSupportPrivacyBtn() { L("[BaseSdk] IsSupportPrivacyBtn 不支持! 默认返回false"); return false; }
void BaseSdk::OpenWifiSettings() { L("[BaseSdk] OpenWifiSettings 空实现!"); }
void BaseSdk::OpenPhoneSettings() { L("[BaseSdk] OpenPhoneSettings 空实现!"); }
void BaseSdk::PhoneVibrate(const std::string&) { L("[BaseSdk] Vibrate 空实现!"); }
void BaseSdk::GetFeatureWhitelist(Callback<std::vector<std::string>>, Action fail) {
  L("[BaseSdk] GetFeatureWhitelist 空实现!");
  Call(fail);
}
void BaseSdk::SetImRankData(const std::string&, Callback<bool, std::string> action) {
  L("[BaseSdk] SetImRankData 空实现!");
  // One callback carries both outcomes: false and a reason here. Callers have to read the flag,
  // since being called does not mean success. ShowImRankList works the same way.
  Call(action, false, std::string("SetImRankData 空实现!"));
}
void BaseSdk::ShowImRankList(const std::string&, Callback<bool, std::string> action) {
  L("[BaseSdk] ShowImRankList 空实现!");
  Call(action, false, std::string("ShowImRankList 空实现!"));
}
void BaseSdk::RequestAssetDelivery(const std::string&, Callback<std::string, std::string> action) {
  L("[BaseSdk] RequestAssetDelivery 空实现!");
  // Invoked with two empty texts and no separate error, so the caller has to test the texts before
  // using them.
  Call(action, std::string(), std::string());
}
// An empty path stands for "no such asset" and must be tested before it is joined to a file name.
std::string BaseSdk::GetAssetPath(const std::string&) { L("[BaseSdk] GetAssetPath 空实现!"); return {}; }
void BaseSdk::RemovePack(const std::string&) { L("[BaseSdk] RemovePack 空实现!"); }
void BaseSdk::CancelPack(const std::string&) { L("[BaseSdk] CancelPack 空实现!"); }

// Lists the packaged entries under aa/Android that end in .bundle, each name once and in the order
// first met. For example a.bundle, b.json, a.bundle, c.bundle gives a.bundle, c.bundle.
std::vector<std::string> PackagedAndroidBundleFiles() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const auto& entry : SdkPlatform::PackagedAssetEntries("aa/Android")) {
    constexpr std::string_view ext = ".bundle";
    // The length test has to come first: for a shorter name such as "a.js" the unsigned
    // subtraction would wrap round and compare would throw for a position past the end. The match
    // is exact, so a name ending in .BUNDLE is left out. Insertion stands last so that only
    // matching names enter the set, and its result is false for a repeat.
    if (entry.size() >= ext.size() && entry.compare(entry.size() - ext.size(), ext.size(), ext) == 0 &&
        seen.insert(entry).second) {
      names.push_back(entry);
    }
  }
  return names;
}

// A free function, so it can be asked without an SDK object at hand. It reads the channel from the
// app configuration, which loads the packaged record again on each call.
bool ChannelIsSeaApp() {
  bool sea = false;
  // Three outcomes: the first group is overseas by the channel alone, the second depends on the
  // running SDK, and the rest are not overseas. A new overseas AppChannel value has to be added to
  // the first group, or it falls to the default and counts as domestic.
  switch (AppConfig::CHANNEL()) {
    case AppChannel::Google:
    case AppChannel::IOSOverseas:
    case AppChannel::LumoGoogle:
    case AppChannel::IOS_Merrow_Sea: sea = true; break;
    case AppChannel::Mar:
    case AppChannel::Android_Light:
      // These two channels do not settle the question by themselves, so the running SDK is asked
      // for its channel name, and only HuaWei_Sea counts as overseas. Mar is also the default when
      // the configuration record is missing, so this branch runs then too and needs the SDK
      // instance to exist.
      sea = TandriSdk::Instance()->GetChannelName() == static_cast<int32_t>(ChannelName::HuaWei_Sea);
      break;
    default: sea = false; break;
  }
  LF("[CommonTool] IsSeaApp flag = {0}", B(sea));
  return sea;
}

}  // namespace Tandri
