/*
 * Answers on a desktop the calls the game makes to its native activity and ad bridge, with local
 * files, web requests and simulated ads in place of a phone's services. Invoke picks the handler
 * by class name; plain answers are returned at once, while callbacks go through Reply and Later
 * into one queue. Pump, hooked to the start of the frame, delivers what is due and also drives the
 * analytics uploads. Delayed work holds the host by weak pointer, so the host must be owned by a
 * shared_ptr for its callbacks to arrive.
 */
#include "engine/platform/desktop_native_host.h"

#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/device.h"
#include "engine/platform/haptics.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/file_io.h"
#include "engine/storage/persistent_data.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>

namespace lb {
namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;
namespace {

// Gives each host its own hook name, so that two hosts in one process each get a pump.
std::atomic<int> gNextHook{1};

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string RandomHex(int bytes) {
  std::random_device rd;
  static const char* kHex = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < bytes; ++i) {
    // One byte makes two digits, so RandomHex(16) returns 32 characters.
    unsigned v = rd() & 0xff;
    s += kHex[v >> 4];
    s += kHex[v & 0xf];
  }
  return s;
}

std::string Arg(const std::vector<NativeValue>& args, size_t i) {
  // A missing argument reads as an empty string, so a call with too few arguments still reaches
  // its handler.
  return i < args.size() ? args[i].ToString() : std::string();
}

std::string IsoTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  std::time_t t = system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  // strftime has no milliseconds, so they are added by hand; a rest of 7 is padded to \".007Z\".
  auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03lldZ", buf, static_cast<long long>(ms));
  return out;
}

// A pack name becomes part of a path: one plain name only.
bool IsPlainName(const std::string& s) {
  if (s.empty() || s == "." || s == ".." || s.size() > 128) return false;
  // Read as unsigned, so the bytes of UTF-8 letters are not negative and do not fall under the
  // control character test.
  for (unsigned char c : s) {
    if (c == '/' || c == '\\' || c < 0x20) return false;
  }
  return true;
}

// With exceptions off, bad JSON gives a discarded value that is neither object nor array, so
// callers only have to check the type they need.
ojson Parsed(const std::string& text) { return ojson::parse(text, nullptr, false); }

}  // namespace

DesktopNativeHost::Settings DesktopNativeHost::SettingsFromEnvironment() {
  Settings s;
  s.analyticsUrl = Env("LANEBEAT_ANALYTICS_URL");
  s.remoteConfigUrl = Env("LANEBEAT_REMOTE_CONFIG_URL");
  // Only the exact text counts here and in the next line; an unset variable means ads are filled
  // and the region is not the EU.
  s.adsNone = Env("LANEBEAT_ADS") == "none";
  s.euRegion = Env("LANEBEAT_EU") == "1";
  return s;
}

DesktopNativeHost::DesktopNativeHost(Settings settings)
    : settings_(std::move(settings)), sessionToken_(RandomHex(16)), hookKey_(gNextHook++) {}

DesktopNativeHost::~DesktopNativeHost() = default;

fs::path DesktopNativeHost::DataFolder() const {
  return settings_.dataFolder.empty() ? fs::path(PersistentDataPath()) : settings_.dataFolder;
}

AnalyticsRecorder& DesktopNativeHost::Analytics() {
  // The data folder may change between runs of one process (tests, tools).
  if (!analytics_ || analytics_->settings().folder != DataFolder() / "analytics") {
    AnalyticsRecorder::Settings s;
    s.folder = DataFolder() / "analytics";
    s.uploadUrl = settings_.analyticsUrl;
    // The new recorder is built first and reads the outbox of its own folder when uploads are on;
    // the old one is then destroyed, which aborts a send under way.
    analytics_ = std::make_unique<AnalyticsRecorder>(s);
  }
  return *analytics_;
}

NativeObject DesktopNativeHost::CurrentActivity() { return NativeObject{kActivityClass, 1}; }

NativeValue DesktopNativeHost::Invoke(const NativeObject& target, bool isStatic, const std::string& method,
                                      const std::vector<NativeValue>& args) {
  Log::Debug("[native host] {0}.{1}", target.className, method);
  if (target.className == kActivityClass) return ActivityCall(method, args);
  if (target.className == kAdBridgeClass) {
    if (isStatic && method == "getInstance") return NativeObject{kAdBridgeClass, 2};
    // Instance calls need the handle that getInstance gave out; any other handle falls through to
    // the error below.
    if (!isStatic && target.handle == 2) return AdBridgeCall(method, args);
  }
  throw NativeCallError("no method " + method + " on " + target.className);
}

NativeValue DesktopNativeHost::ActivityCall(const std::string& method, const std::vector<NativeValue>& args) {
  if (method == "login") {
    std::string uid = Device::UniqueIdentifierIn(DataFolder());
    // The token is made once per host, so repeated logins in one run get the same one. A user id
    // shorter than six characters is used whole in the name.
    ojson reply{{"userId", uid}, {"username", "Player " + uid.substr(0, 6)}, {"token", sessionToken_}};
    Reply("OnLoginSuc", reply.dump());
    Reply("OnLoginGoogleSuc", ojson{{"userId", uid}, {"username", "Player " + uid.substr(0, 6)}}.dump());
    return {};
  }
  if (method == "track" || method == "trackUserSet") {
    auto now = std::chrono::system_clock::now();
    ojson in = Parsed(Arg(args, 0));
    ojson line = ojson::object();
    if (method == "track" && in.is_object()) {
      // An event without a name is still recorded, with null in this field.
      line["event"] = in.value("eventName", ojson());
      line["properties"] = in.contains("data") ? in["data"] : ojson::object();
      if (in.contains("level")) line["level"] = in["level"];
    } else if (method == "trackUserSet" && in.is_object()) {
      line["user_properties"] = in;
    } else {
      line["raw"] = Arg(args, 0);  // kept as sent, so nothing is lost
    }
    line["time"] = IsoTime(now);
    line["time_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // The dump has no indentation and escapes line breaks, which keeps one event on one line.
    // Invalid UTF-8 is replaced, since the default would throw and lose the event.
    Analytics().Record(line.dump(-1, ' ', false, ojson::error_handler_t::replace), now);
    // Recording queues no reply, so the pump has to be asked for here, or Poll might not run.
    EnsurePump();
    return {};
  }
  if (method == "reqRemoteConfig") {
    RemoteConfig();
    return {};
  }
  if (method == "loadSnapshot") {
    auto text = ReadFile(SnapshotFile());
    // A missing snapshot is reported as a success with empty data.
    Reply("OnGameResult", ojson{{"type", "2"}, {"state", "true"}, {"data", text.value_or("")}}.dump());
    return {};
  }
  if (method == "saveSnapshot") {
    std::string data = Arg(args, 0);
    // Checked before writing, so text that is not a JSON array can't replace a good snapshot; the
    // caller hears \"false\".
    if (!Parsed(data).is_array()) {
      Log::Warning("[native host] saveSnapshot: not an archive; the stored snapshot is kept");
      Reply("OnGameResult", ojson{{"type", "1"}, {"state", "false"}, {"data", ""}}.dump());
      return {};
    }
    std::weak_ptr<DesktopNativeHost> self = weak_from_this();
    // The reply waits for the outcome of the write, and is dropped if the host is gone by then.
    WriteFileAtomicAsync(SnapshotFile(), data, [self](bool ok) {
      if (auto host = self.lock()) host->Reply("OnGameResult", ojson{{"type", "1"}, {"state", ok ? "true" : "false"}, {"data", ""}}.dump());
    });
    return {};
  }
  if (method == "showReviewAlert") {
    Log::Info("[native host] review prompt");
    if (presenter_) presenter_->ShowNotice("Thanks for playing! On a phone the store's rating prompt opens here.");
    return {};
  }
  if (method == "startAppStore") {
    std::string pkg = Arg(args, 0);
    Log::Info("[native host] store page of {0}", pkg.empty() ? "this game" : pkg);
    if (presenter_) presenter_->ShowNotice("On a phone the store page opens here.");
    return {};
  }
  if (method == "getNetworkType") {
    // There is no default case: a value outside the three leaves the switch and is answered with
    // UNKNOWN.
    switch (Application::internetReachability()) {
      case NetworkReachability::ReachableViaLocalAreaNetwork: return std::string("WIFI");
      case NetworkReachability::ReachableViaCarrierDataNetwork: return std::string("4G");
      case NetworkReachability::NotReachable: return std::string("NO");
    }
    return std::string("UNKNOWN");
  }
  if (method == "isEURegion") return settings_.euRegion;
  if (method == "showPrivacyOptions") {
    Log::Info("[native host] privacy options");
    if (presenter_) presenter_->ShowNotice("Privacy options: this desktop build sends nothing unless an analytics address is set.");
    return {};
  }
  if (method == "phoneVibrate") {
    // The strength or length asked for is not used; the argument appears only in the log.
    if (!Haptics::Vibrate(80)) Log::Info("[native host] vibrate ({0}): no haptic device", Arg(args, 0));
    return {};
  }
  if (method == "openWifiSettings" || method == "openPhoneSettings") {
    Log::Info("[native host] {0}: nothing to open on a desktop", method);
    return {};
  }
  if (method == "requestAssetDelivery") {
    std::string pack = Arg(args, 0);
    if (!IsPlainName(pack)) {
      Reply("OnPadResult", ojson{{"code", "-1"}, {"data", "bad pack name"}}.dump());
    } else {
      // Every pack with a plain name gets the same answer, the content folder itself; the name is
      // not looked up in it.
      Reply("OnPadResult", ojson{{"code", "0"}, {"data", Resources::ContentDir().string()}}.dump());
    }
    return {};
  }
  if (method == "getAssetPath") {
    if (!IsPlainName(Arg(args, 0))) return {};
    return Resources::ContentDir().string();
  }
  if (method == "removePack" || method == "cancelPack") {
    Log::Info("[native host] {0} {1}: packs are part of the content folder here", method, Arg(args, 0));
    return {};
  }
  throw NativeCallError("no method " + method + " on " + std::string(kActivityClass));
}

NativeValue DesktopNativeHost::AdBridgeCall(const std::string& method, const std::vector<NativeValue>& args) {
  bool fill = !settings_.adsNone;
  std::string scene = Arg(args, 0);
  // All the ready flags follow the one setting, so they agree with what the show calls then
  // report.
  if (method == "isRewardFlag" || method == "isTemplateFlag" || method == "isNativeFlag" || method == "getPatchFlag")
    return fill;
  if (method == "showRewardAd") {
    ShowFullScreenAd("reward", scene);
    return {};
  }
  if (method == "showInterstitialAd") {
    ShowFullScreenAd("inters", scene);
    return {};
  }
  if (method == "showBannerAd" || method == "showNativeAd" || method == "showTemplateAd" || method == "showPatchAd") {
    std::string type = method == "showBannerAd" ? "banner" : method == "showNativeAd" ? "native"
                     : method == "showTemplateAd" ? "template" : "nativebanner";
    // The patch call passes a JSON object instead of a bare scene name; text that is not an object
    // leaves the scene empty.
    if (method == "showPatchAd") scene = Parsed(scene).is_object() ? Parsed(scene).value("sceneId", "") : "";
    if (!fill) {
      AdEvent(type, "onAdFailed", scene);
      return {};
    }
    AdEvent(type, "onAdReady", scene);
    AdEvent(type, "onAdShow", scene);
    // The presenter shows the banner at once, while the two events above reach the game on a later
    // frame.
    if (type == "banner" && presenter_) presenter_->SetBannerVisible(true);
    bannerShown_ = bannerShown_ || type == "banner";
    return {};
  }
  if (method == "hideBannerAd" || method == "hideNativeAd" || method == "hideTemplateAd" || method == "hidePatchAd") {
    // A close is sent only for a banner that was shown, so hiding twice reports it once. Hiding
    // the other kinds does nothing and sends nothing.
    if (method == "hideBannerAd" && bannerShown_) {
      bannerShown_ = false;
      if (presenter_) presenter_->SetBannerVisible(false);
      AdEvent("banner", "onAdClose", "");
    }
    return {};
  }
  throw NativeCallError("no method " + method + " on " + std::string(kAdBridgeClass));
}

void DesktopNativeHost::ShowFullScreenAd(const std::string& adType, const std::string& scene) {
  if (settings_.adsNone) {
    // A show that fails still closes, so a caller waiting for the close is never left hanging.
    AdEvent(adType, "onAdFailed", scene);
    AdEvent(adType, "onAdClose", scene);
    return;
  }
  bool reward = adType == "reward";
  double seconds = reward ? settings_.rewardAdSeconds : settings_.interstitialSeconds;
  AdEvent(adType, "onAdReady", scene);
  AdEvent(adType, "onAdShow", scene);
  std::weak_ptr<DesktopNativeHost> self = weak_from_this();
  auto done = [self, adType, scene, reward](bool watched) {
    auto host = self.lock();
    if (!host) return;
    // The reward is queued before the close, so the game knows of it when it hears that the ad has
    // ended. An ad left early gets the close alone.
    if (reward && watched) host->AdEvent(adType, "onAdReward", scene);
    host->AdEvent(adType, "onAdClose", scene);
  };
  if (presenter_) {
    auto presenter = presenter_;
    // The card opens with the show event, not before it.
    Later(0, [presenter, reward, scene, seconds, done] {
      presenter->ShowAdCard(reward ? NativeHostPresenter::Card::Reward : NativeHostPresenter::Card::Interstitial,
                            scene, seconds, done);
    });
  } else {
    // With nobody to draw a card, the ad counts as watched once its seconds have passed.
    Later(seconds, [done] { done(true); });
  }
}

void DesktopNativeHost::RemoteConfig() {
  // The folder is fixed when the configuration is asked for, not when a failed request falls back
  // to the file. A missing or unusable file gives an empty string, so the game still gets its
  // reply.
  auto fromFile = [folder = DataFolder()]() -> std::string {
    auto text = ReadFile(folder / "remote_config.json");
    if (!text) return "";
    if (!Parsed(*text).is_object()) {
      Log::Warning("{0} is not a JSON object; no remote configuration", (folder / "remote_config.json").string());
      return "";
    }
    return *text;
  };
  if (settings_.remoteConfigUrl.empty()) {
    Reply("OnRemoteResult", fromFile());
    return;
  }
  auto req = WebRequest::Get(settings_.remoteConfigUrl);
  req->SetTimeout(settings_.remoteConfigTimeoutSeconds);
  // A configuration is a few kilobytes; an endless answer must not grow without bound.
  req->SetMaxBodyBytes(1 << 20);
  std::weak_ptr<DesktopNativeHost> self = weak_from_this();
  req->SendWebRequest([self, fromFile](WebRequest& r) {
    auto host = self.lock();
    if (!host) return;
    std::string body = r.result() == WebRequestResult::Success ? r.downloadHandler()->text() : "";
    // A successful answer that isn't a JSON object, such as an HTML page, is treated like a failed
    // request.
    if (!body.empty() && Parsed(body).is_object()) {
      host->Reply("OnRemoteResult", body);
      return;
    }
    Log::Warning("remote configuration from {0} failed ({1}); trying the local file", RedactedUrl(r.url()),
                 r.error().empty() ? "not a JSON object" : r.error());
    host->Reply("OnRemoteResult", fromFile());
  });
}

void DesktopNativeHost::AdEvent(const std::string& adType, const std::string& eventType, const std::string& scene,
                                double seconds) {
  Reply("OnAdResult", ojson{{"eventType", eventType}, {"adType", adType}, {"adId", scene}}.dump(), seconds);
}

void DesktopNativeHost::Reply(const std::string& method, std::string argument, double seconds) {
  // The message is never sent from within the native call itself: it is queued, so the caller has
  // returned before its callback runs.
  Later(seconds, [method, argument = std::move(argument)] {
    NativeMessages::Send(kCallbackObject, method, argument);
  });
}

void DesktopNativeHost::Later(double seconds, std::function<void()> fn) {
  double due = Time::unscaledTimeAsDouble() + seconds;
  // Nothing may be due before the entry ahead of it, which keeps replies in order and lets Pump
  // look at the front only. If an ad ends at second 15, a reply queued at second 11 without delay
  // is also due at 15.
  if (!pending_.empty()) due = std::max(due, pending_.back().due);
  pending_.push_back(Pending{Time::frameCount(), due, std::move(fn)});
  EnsurePump();
}

void DesktopNativeHost::EnsurePump() {
  // Without an engine the entries just wait in the queue; a later call made with one sets up the
  // hook.
  if (!Engine::HasCurrent()) return;
  std::weak_ptr<DesktopNativeHost> self = weak_from_this();
  Engine::Current().EnsureHook("native-host-" + std::to_string(hookKey_), FramePhase::FrameStart, [self] {
    if (auto host = self.lock()) host->Pump();
  });
}

void DesktopNativeHost::Pump() {
  double now = Time::unscaledTimeAsDouble();
  long long frame = Time::frameCount();
  // Only what is due now: a reply queued by a delivered reply waits for a later frame.
  size_t n = pending_.size();
  while (n-- > 0 && !pending_.empty()) {
    Pending& p = pending_.front();
    // An entry made in this frame waits even when its delay is zero. The first one not ready ends
    // the pass, since those behind it are no earlier.
    if (p.afterFrame >= frame || p.due > now) break;
    // Moved out and taken off the queue before the call, because fn may queue further entries
    // while it runs.
    auto fn = std::move(p.fn);
    pending_.pop_front();
    fn();
  }
  // Polled on every pass, also when no reply was due, so batches and retries keep their times.
  if (analytics_) analytics_->Poll(now);
}

}  // namespace lb
