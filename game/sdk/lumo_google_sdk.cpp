/*
 * Carries the game's SDK requests to native code over two bridges: PlexaPlayerJava for login,
 * store, analytics, device, asset packs and snapshots, and an ad bridge made on first use. A
 * request that is answered later stores its callback in a member; the native reply reaches it
 * through the callback object, whose handlers OnCreate points at this instance. Each callback has
 * a single slot, so a newer request replaces the older one's callback. OnCreate has to run first,
 * since it makes the bridge that even lifecycle events are sent through. Cloud archive requests go
 * through a loader, which a successful login initializes with the user id.
 */
#include "game/sdk/lumo_google_sdk.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/sdk/analytics_json.h"
#include "game/sdk/named_object.h"
#include "game/sdk/tandri_sdk.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace Tandri {
namespace {

const char* kTag = "[LumoGoogleSdk] ";
const char* kNoLogin = "no login,please login";

void L(const std::string& text) { TandriSdk::Log(kTag + text); }
// Tests LOG_MODE before formatting, so a disabled log costs no formatting here; arguments are
// still evaluated by the caller. The format string is checked only at run time, and one that does
// not fit its arguments makes fmt throw.
template <typename... A>
void LF(std::string_view f, const A&... a) {
  if (TandriSdk::LOG_MODE) L(fmt::format(fmt::runtime(f), a...));
}
// Capitalized words for the log texts, where fmt would print a bool as true or false.
std::string B(bool b) { return b ? "True" : "False"; }

// Invokes a callback only if one is set. Callers may pass an empty function, and calling an empty
// std::function directly would throw.
template <typename F, typename... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

// For log lines only: a missing value shows as the word null, which looks the same as a value that
// is the text "null".
std::string Show(const std::optional<std::string>& s) { return s ? *s : "null"; }

// Logs a request and hands it to the ad bridge.
void AdCall(LumoAdBridge& bridge, const std::string& line, const char* method, const std::vector<std::string>& params = {}) {
  L(line);
  bridge.Call(method, params);
}

// Asks the ad bridge for a flag and logs the answer in the format given.
bool AdFlag(LumoAdBridge& bridge, const char* method, std::string_view answerFormat) {
  const bool flag = bridge.CallReturnBool(method);
  LF(answerFormat, B(flag));
  return flag;
}

}  // namespace

// ---- creation and login ----

void LumoGoogleSdk::OnCreate() {
  lb::Log::Info("[LumoGoogleSdk] OnCreate");
  // Made before anything else, because SendLifecycle at the end of this method already sends
  // through it, as do the loader's two functions.
  PlexaPlayerJava = std::make_unique<AndroidPlexaPlayerInstance>();
  L("create (unsdk_callback)");
  // Takes over the object left by an earlier facade if there is one, so the native side keeps
  // addressing a single object of that name.
  LumoGoogleCallback* cb = SurvivingComponent<LumoGoogleCallback>(LumoGoogleCallback::kObjectName);
  _callback = cb;
  // Marks the handlers set below as belonging to this instance; the destructor compares this
  // pointer before it clears them.
  cb->owner = this;
  cb->_loginResult = [this](std::optional<LumoLoginResult> r) { OnLoginResult(r); };
  cb->_loginGoogleResult = [this](std::optional<LumoLoginResult> r) { OnSilentlyLoginResult(r); };
  cb->_adResult = [this](const LumoAdResult& r) { OnAdResult(r); };
  cb->_archiveResult = [this](const LumoGameResult& r) { OnArchiveResult(r); };
  // The lambda reads the member when the reply arrives, not now, so it finds the callback that the
  // latest RequestRemoteConfig stored.
  cb->_remoteConfigResult = [this](const std::string& text) {
    L("OnRemoteConfigResult:" + text);
    Call(_remoteConfigResult, text);
  };
  cb->_requestAssetDeliveryResult = [this](const std::string& code, const std::string& data) {
    L("OnFetchPadResult code=" + code + ", data=" + data);
    Call(_requestAssetDeliveryResult, code, data);
  };
  // These handlers belong to TandriADListener; only their addresses are kept, and OnAdResult picks
  // one by ad type.
  _bannerInvoker = &TandriADListener::BannerHandler();
  _intersInvoker = &TandriADListener::InterHandler();
  _videoInvoker = &TandriADListener::VideoHandler();
  _bigNativeInvoker = &TandriADListener::BigNativeHandler();
  // The loader gets its native calls as two functions and never sees the bridge. Their results do
  // not return through these calls but arrive as messages in OnArchiveResult, which passes them on
  // to the loader.
  _archiveLoader = LumoCloudArchiveLoader::Create([this] { PlexaPlayerJava->Call("loadSnapshot"); },
                                                  [this](const std::string& json) { PlexaPlayerJava->Call("saveSnapshot", json); });
  lb::Log::Info("[LumoGoogleSdk] OnCreate Done!");
  SendLifecycle("tandri_sdk_on_create_done");
}

// The wired lambdas hold a plain this pointer, so they must be gone before the members are. When a
// rebuilt facade has already run OnCreate, owner points at the new one, and the test below keeps
// this destructor from removing the new handlers.
LumoGoogleSdk::~LumoGoogleSdk() {
  // The callback object and the loader outlive a forgotten facade; nothing may call back
  // into this one.
  if (auto* cb = _callback.Get(); cb && cb->owner == this) {
    cb->owner = nullptr;
    cb->_loginResult = nullptr;
    cb->_loginGoogleResult = nullptr;
    cb->_adResult = nullptr;
    cb->_archiveResult = nullptr;
    cb->_remoteConfigResult = nullptr;
    cb->_requestAssetDeliveryResult = nullptr;
  }
  if (auto* loader = _archiveLoader.Get()) {
    loader->loadMethod = nullptr;
    loader->uploadMethod = nullptr;
  }
}

void LumoGoogleSdk::SendLifecycle(const std::string& eventName) {
  using namespace std::chrono;
  // Milliseconds since the Unix epoch, kept as a double. Present values have 13 digits, far below
  // 2^53, so no millisecond is lost in the conversion.
  double ms = static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  KVItems items;
  items.Add(NAME_ENGINE_TIME, lb::Time::realtimeSinceStartup());
  items.Add(NAME_TIME_STAMP_MS, ms);
  Track(eventName, items, EventLevel::Level_10);
}

// Nothing is awaited here: success runs before the method returns, and the unnamed failure
// callback is never used.
void LumoGoogleSdk::InitSdk(Action success, Action) {
  SendLifecycle("tandri_sdk_init_sdk");
  L("InitSdk");
  Call(success);
}

// Both callbacks are stored before the native call, so they are in place even if the reply comes
// before that call returns. The outcome arrives in OnLoginResult.
void LumoGoogleSdk::Login(Action success, Action fail) {
  SendLifecycle("tandri_sdk_login");
  _loginSuccess = std::move(success);
  _loginFail = std::move(fail);
  L("Login...");
  PlexaPlayerJava->Call("login");
}

// Sends the same native request as Login; which callback runs depends on whether the reply comes
// to OnLoginResult or OnSilentlyLoginResult. The failure slot is shared with Login, so the later
// of the two requests decides who hears a failure.
void LumoGoogleSdk::LoginGoogle(Callback<std::string, std::string> success, Action fail) {
  SendLifecycle("tandri_sdk_login");
  _loginGoogleSuccess = std::move(success);
  _loginFail = std::move(fail);
  L("Login...");
  PlexaPlayerJava->Call("login");
}

// Handles the reply for Login. The archive loader is given the user id before the success callback
// runs, so a game that asks for its archive inside that callback comes after Initialize. A reply
// that did not parse arrives as nullopt and ends in the failure callback.
void LumoGoogleSdk::OnLoginResult(const std::optional<LumoLoginResult>& result) {
  SendLifecycle("tandri_sdk_on_login_result");
  LF("OnLoginResult...{0}", result ? "uid:" + Show(result->uid) + ",name:" + Show(result->name) : "null");
  if (!result) {
    SendLifecycle("tandri_sdk_on_login_error");
    Call(_loginFail);
    return;
  }
  SendLifecycle("tandri_sdk_on_login_success");
  _userId = result->uid.value_or("");
  // The user id "test" leaves the loader uninitialized here, so unless it was initialized earlier,
  // archive requests are answered with the kNoLogin text.
  if (_userId != "test") {
    SendLifecycle("tandri_sdk_init_archive");
    if (auto* loader = _archiveLoader.Get()) loader->Initialize(_userId);
  } else {
    SendLifecycle("tandri_sdk_skip_archive");
  }
  SendLifecycle("tandri_sdk_on_login_done");
  Call(_loginSuccess);
}

// Handles the reply for LoginGoogle. It only reports the id and name: neither _userId nor the
// archive loader is touched.
void LumoGoogleSdk::OnSilentlyLoginResult(const std::optional<LumoLoginResult>& result) {
  LF("OnSilentlyLoginResult  result...{0}", result ? "uid:" + Show(result->uid) + ",name:" + Show(result->name) : "null");
  // The literal text "null" in either member counts as a failed login. A member that is missing
  // altogether does not match it, so that login succeeds and the callback gets an empty string in
  // its place.
  if (!result || result->uid == "null" || result->name == "null") {
    Call(_loginFail);
    return;
  }
  L("OnSilentlyLoginResult..." + result->uid.value_or("") + "," + result->name.value_or(""));
  Call(_loginGoogleSuccess, result->uid.value_or(""), result->name.value_or(""));
}

// ---- ads ----

LumoAdBridge& LumoGoogleSdk::AdBridge() {
  if (!_lumoAdBridge) _lumoAdBridge = std::make_unique<LumoAdBridge>();
  return *_lumoAdBridge;
}

// Folds both callbacks into one that takes the outcome. OnAdResult calls it with true on the
// reward event, or with false when the ad closes unrewarded.
void LumoGoogleSdk::ShowVideo(const std::string& sceneName, Action success, Action fail) {
  _onVideoDelegate = [success = std::move(success), fail = std::move(fail)](bool ok) {
    if (ok) {
      Call(success);
    } else {
      Call(fail);
    }
  };
  AdCall(AdBridge(), "ShowVideo sceneName：" + sceneName, "showRewardAd", {sceneName});
}

bool LumoGoogleSdk::HasVideo() { return AdFlag(AdBridge(), "isRewardFlag", "HasVideo flag:{0}"); }

bool LumoGoogleSdk::HasInters() {
  L("GetIntersFlag：always true");
  return true;
}

// Clears the show callback so that one left from an earlier ShowInterstitial does not run for this
// ad.
void LumoGoogleSdk::ShowInters(const std::string& sceneName, Action onClose) {
  _intersShowDelegate = nullptr;
  _intersCloseDelegate = std::move(onClose);
  AdCall(AdBridge(), "ShowInters：" + sceneName, "showInterstitialAd", {sceneName});
}

void LumoGoogleSdk::ShowInterstitial(const std::string& sceneName, Action onShow, Action onClose) {
  L("ShowInterstitial");
  _intersShowDelegate = std::move(onShow);
  _intersCloseDelegate = std::move(onClose);
  AdBridge().Call("showInterstitialAd", {sceneName});
}

// The banner type is only logged; the native call takes no parameter for it.
void LumoGoogleSdk::ShowBanner(BannerType bannerType) {
  LF("ShowBanner...{0}", ToString(bannerType));
  AdBridge().Call("showBannerAd");
}

void LumoGoogleSdk::HideBanner() { AdCall(AdBridge(), "HideBanner", "hideBannerAd"); }

bool LumoGoogleSdk::GetTemplateAdFlag() {
  L("GetTemplateAdFlag...");
  return AdFlag(AdBridge(), "isTemplateFlag", "GetTemplateAdFlag：{0}");
}
void LumoGoogleSdk::ShowTemplateAd(const std::string& scene) {
  AdCall(AdBridge(), "ShowTemplateAd：" + scene, "showTemplateAd", {scene});
}
void LumoGoogleSdk::HideTemplateAd() { AdCall(AdBridge(), "HideTemplateAd", "hideTemplateAd"); }

// HasNative, ShowNativeAd and HideNative reach the same native methods as their BigNative
// counterparts. Both names therefore control one kind of ad, and hiding either hides what the
// other showed.
bool LumoGoogleSdk::HasBigNative() { return AdFlag(AdBridge(), "isNativeFlag", "HasBigNative flag:{0}"); }
bool LumoGoogleSdk::HasNative() { return HasBigNative(); }
void LumoGoogleSdk::ShowBigNative(const std::string& scene) {
  AdCall(AdBridge(), "ShowBigNative scene:" + scene, "showNativeAd", {scene});
}
void LumoGoogleSdk::ShowNativeAd(const std::string& scene) {
  AdCall(AdBridge(), "ShowNative scene:" + scene, "showNativeAd", {scene});
}
void LumoGoogleSdk::HideBigNative() { AdCall(AdBridge(), "HideBigNative", "hideNativeAd"); }
void LumoGoogleSdk::HideNative() { AdCall(AdBridge(), "HideNative", "hideNativeAd"); }

bool LumoGoogleSdk::GetPatchAdFlag() {
  L("GetPatchAdFlag...");
  return AdFlag(AdBridge(), "getPatchFlag", "GetPatchAdFlag flag:{0}");
}

// Converts the game's rectangle, given as fractions from the top left corner, to percentages
// measured from the bottom left. With x 0.25, y 0.1 and height 0.3, posx is 25 and posy is (1 -
// 0.4) * 100, about 60. The two positions are clamped to 0 to 100, while width and height pass
// through unclamped.
void LumoGoogleSdk::ShowPatchAd(const std::string& scene, PatchAdType type, float xNormalize, float yNormalize,
                                float widthNormalize, float heightNormalize) {
  float posx = std::clamp(xNormalize, 0.f, 1.f) * 100.f;
  float posy = std::clamp(1.f - (yNormalize + heightNormalize), 0.f, 1.f) * 100.f;
  float width = widthNormalize * 100.f;
  float height = heightNormalize * 100.f;
  LF("ShowPatchAd 游戏端左上角位置：({0},{1}) --> SDK端左下角位置({2}%,{3}%)", xNormalize, yNormalize, posx, posy);
  // Each number as the float it is (30, not 30.000001907).
  auto num = [](float f) { return std::stod(fmt::format("{}", f)); };
  nlohmann::ordered_json j{{"sceneId", scene},     {"type", static_cast<int>(type)}, {"width", num(width)},
                           {"height", num(height)}, {"posx", num(posx)},             {"posy", num(posy)}};
  // Compact output with non-ASCII text left as it is. The replace handler substitutes invalid
  // UTF-8 in the scene name, where the default handler would throw.
  std::string json = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  AdCall(AdBridge(), "ShowPatchAd " + json + " ", "showPatchAd", {json});
}

void LumoGoogleSdk::HidePatchAd() { AdCall(AdBridge(), "HidePatchAd", "hidePatchAd"); }

// Routes one ad event. For a rewarded video, show clears the reward flag, reward sets it and
// reports true, and close reports false only if the flag is still clear. So show, reward, close
// gives a single true, and show, close gives a single false.
void LumoGoogleSdk::OnAdResult(const LumoAdResult& r) {
  const std::string adType = r.adType.value_or("");
  L("OnAdResult：adtype:" + Show(r.adType) + ",eventType:" + Show(r.eventType) + ",scene:" + Show(r.adId));
  if (adType == LumoAdResult::AD_TYPE_REWARD && r.eventType == LumoAdResult::EVENT_REWARD) {
    _videoRewardFag = true;
    Call(_onVideoDelegate, true);
  }
  // Other ad types, and a reply without a type, get no handler.
  ADResultHandler* handler = adType == LumoAdResult::AD_TYPE_BANNER   ? _bannerInvoker
                             : adType == LumoAdResult::AD_TYPE_INTERS ? _intersInvoker
                             : adType == LumoAdResult::AD_TYPE_REWARD ? _videoInvoker
                             : adType == LumoAdResult::AD_TYPE_NATIVE ? _bigNativeInvoker
                                                                      : nullptr;
  if (!r.eventType) return;
  const std::string& event = *r.eventType;
  if (event == LumoAdResult::EVENT_SHOW) {
    if (adType == LumoAdResult::AD_TYPE_REWARD) _videoRewardFag = false;
    if (adType == LumoAdResult::AD_TYPE_INTERS) {
      // Emptied before it is called, so it runs once per request, and a callback that asks for
      // another interstitial can store a new one without losing it.
      Action show = std::exchange(_intersShowDelegate, nullptr);
      Call(show);
    }
    if (handler) handler->InvokeOnShowSuccess();
  } else if (event == LumoAdResult::EVENT_CLOSE) {
    if (handler && handler == _videoInvoker && !_videoRewardFag) Call(_onVideoDelegate, false);
    if (handler && handler == _intersInvoker) {
      bool none = !_intersCloseDelegate;
      // Calling a copy keeps the function alive even if the callback replaces the stored one by
      // requesting the next ad.
      Action close = _intersCloseDelegate;  // stays stored: a repeated close calls it again
      Call(close);
      LF("插页关闭回调{0}", B(none));
    }
    if (handler) handler->InvokeOnAdClosed();
  }
}

// ---- store, review, analytics, device ----

void LumoGoogleSdk::OpenReview() { OpenStore(""); }
void LumoGoogleSdk::OpenNativeReview() {
  L("OpenNativeReview");
  PlexaPlayerJava->Call("showReviewAlert");
}
void LumoGoogleSdk::OpenStore(const std::string& pkm) {
  L("OpenStore,pkm:" + pkm);
  PlexaPlayerJava->Call("startAppStore", pkm);
}

void LumoGoogleSdk::Track(const std::string& eventName, const KVItems& items, EventLevel level) {
  LF("Track，eventName:{0},items:{1},level:{2}", eventName, ItemsToLogJson(items), ToString(level));
  PlexaPlayerJava->Call("track", EncodeEventJson(eventName, items, level));
}

// Checks LOG_MODE itself so that the log text is not built when logging is off.
void LumoGoogleSdk::TrackUserProperty(const KVItems& items) {
  if (TandriSdk::LOG_MODE) L("TrackUserProperty，items:" + ItemsToLogJson(items));
  PlexaPlayerJava->Call("trackUserSet", EncodeUserPropertyJson(items));
}

// Compares in upper case, so "wifi" and "WiFi" both give WIFI. A missing or unlisted answer gives
// UnKnown.
NetworkType LumoGoogleSdk::GetNetworkType() {
  std::optional<std::string> answer = PlexaPlayerJava->CallReturnText("getNetworkType");
  std::string s = answer.value_or("");
  // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
  // plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  NetworkType t = s == "WIFI" ? NetworkType::WIFI
                  : s == "5G" ? NetworkType::_5G
                  : s == "4G" ? NetworkType::_4G
                  : s == "3G" ? NetworkType::_3G
                  : s == "2G" ? NetworkType::_2G
                  : s == "NO" ? NetworkType::NO
                              : NetworkType::UnKnown;
  LF("GetNetworkType:{0}", ToString(t));
  return t;
}

void LumoGoogleSdk::RequestRemoteConfig(Callback<std::string> complete) {
  _remoteConfigResult = std::move(complete);
  L("RequestRemoteConfig");
  PlexaPlayerJava->Call("reqRemoteConfig");
}

void LumoGoogleSdk::OpenWifiSettings() {
  TandriSdk::Log("openWifiSettings is true");
  PlexaPlayerJava->Call("openWifiSettings");
}
void LumoGoogleSdk::OpenPhoneSettings() {
  TandriSdk::Log("openPhoneSettings is true");
  PlexaPlayerJava->Call("openPhoneSettings");
}

void LumoGoogleSdk::ShowPrivacy() {
  L("ShowPrivacy");
  PlexaPlayerJava->Call("showPrivacyOptions");
}
bool LumoGoogleSdk::IsEURegion() {
  bool flag = PlexaPlayerJava->CallReturnBool("isEURegion");
  LF("GetEURegionFlag flag:{0}", B(flag));
  return flag;
}
// The privacy button is offered exactly where the native side reports the EU region.
bool LumoGoogleSdk::IsSupportPrivacyBtn() { return IsEURegion(); }
void LumoGoogleSdk::PhoneVibrate(const std::string& type) {
  L("PhoneVibrate type:" + type);
  PlexaPlayerJava->Call("phoneVibrate", type);
}

// The reply carries a code and data but no pack name, and one slot serves all packs, so the latest
// action receives every reply.
void LumoGoogleSdk::RequestAssetDelivery(const std::string& packName, Callback<std::string, std::string> action) {
  _requestAssetDeliveryResult = std::move(action);
  L("RequestAssetDelivery packName=" + packName);
  PlexaPlayerJava->Call("requestAssetDelivery", packName);
}
// Answers synchronously; an empty string means the native side returned no text.
std::string LumoGoogleSdk::GetAssetPath(const std::string& packName) {
  L("GetAssetPath packName=" + packName);
  return PlexaPlayerJava->CallReturnText("getAssetPath", packName).value_or("");
}
void LumoGoogleSdk::RemovePack(const std::string& packName) {
  L("RemovePack packName=" + packName);
  PlexaPlayerJava->Call("removePack", packName);
}
void LumoGoogleSdk::CancelPack(const std::string& packName) {
  L("CancelPack packName=" + packName);
  PlexaPlayerJava->Call("cancelPack", packName);
}

// ---- cloud archive ----

namespace {
// Answers with the archive once its loader has it; a player not logged in, or an archive
// that did not load, hears fail.
template <typename Then>
void WithArchive(LumoCloudArchiveLoader* loader, const Callback<std::string>& fail, Then then) {
  // Answered at once, without starting a load.
  if (!loader || !loader->Initialized()) {
    Call(fail, std::string(kNoLogin));
    return;
  }
  // The completion may run later, so it holds a Ref and checks it again instead of keeping the raw
  // pointer.
  lb::Ref<LumoCloudArchiveLoader> ref = loader;
  loader->LoadingAsync(
      [ref, fail, then] {
        LumoCloudArchiveLoader* l = ref.Get();
        if (!l || !l->ArchiveData) return Call(fail, l ? l->Error : std::string("load error"));
        then(*l->ArchiveData);
      },
      fail);
}
}  // namespace

void LumoGoogleSdk::CloudArchive_GetKeys(Callback<CloudArchiveGetKeysResult> success, Callback<std::string> fail) {
  L("GetArchiveKeys");
  WithArchive(_archiveLoader.Get(), fail, [success](const auto& archive) {
    CloudArchiveGetKeysResult r;
    for (const auto& item : archive.items) r.KeyVersion.push_back(ArchiveKeyInfo{item.key, item.version});
    Call(success, r);
  });
}

// An unknown key is not a failure: success receives the requested key with version -1 and empty
// data. The fail callback is left for a missing login or a failed load.
void LumoGoogleSdk::CloudArchive_GetData(const std::string& key, Callback<CloudArchiveGetDateResult> success,
                                         Callback<std::string> fail) {
  L("GetArchiveData,key:" + key);
  WithArchive(_archiveLoader.Get(), fail, [key, success](auto& archive) {
    if (ArchiveDataItem* item = archive.Find(key)) {
      Call(success, CloudArchiveGetDateResult{item->key, item->version, item->data});
    } else {
      Call(success, CloudArchiveGetDateResult{key, -1, ""});
    }
  });
}

// Has no callbacks, so a missing login shows up only in the error log. The value is written after
// the archive has loaded.
void LumoGoogleSdk::CloudArchive_SetData(const std::string& key, int64_t version, const std::string& content) {
  LF("SetArchiveData,key:{0},version:{1},content:{2}", key, version, content);
  LumoCloudArchiveLoader* loader = _archiveLoader.Get();
  if (!loader || !loader->Initialized()) {
    lb::Log::Error("{0}", kNoLogin);
    return;
  }
  lb::Ref<LumoCloudArchiveLoader> ref = loader;
  loader->LoadingAsync(
      [ref, key, version, content] {
        if (LumoCloudArchiveLoader* l = ref.Get()) l->SetArchiveData(key, version, content);
      },
      nullptr);
}

void LumoGoogleSdk::CloudArchive_UploadSync() {
  L("UploadSyncArchive");
  if (auto* loader = _archiveLoader.Get()) loader->Upload();
}

// Type "2" is the answer to a load and carries the archive text; everything else, a missing type
// included, is taken as the result of a save.
void LumoGoogleSdk::OnArchiveResult(const LumoGameResult& r) {
  LF("OnArchiveResult type:{0},state:{1},data:{2}", Show(r.type), B(r.state), Show(r.data));
  LumoCloudArchiveLoader* loader = _archiveLoader.Get();
  if (!loader) return;
  if (r.type == "2") {
    loader->LoadComplete(r.state, r.data.value_or(""));
  } else {
    loader->OnSaveResult(r.state);
  }
}

}  // namespace Tandri
