// The LumoGoogle channel over a scripted native side: what it calls, with which log lines,
// and what it does with each reply.
#include "engine/core/time.h"
#include "engine/platform/native_bridge.h"
#include "game/sdk/cloud_archive.h"
#include "game/sdk/lumo_google_callback.h"
#include "game/sdk/lumo_google_sdk.h"
#include "sdk_fixture.h"

#include <nlohmann/json.hpp>

#include <map>

using namespace Tandri;
using sdk_test::SdkFixture;

namespace {

// A native side that writes down every call and answers from a table.
class ScriptedHost : public lb::NativeHost {
public:
  // One recorded call. Arguments are stored as the text ToString gives, so the tables below can
  // compare them with plain strings whatever type the caller passed.
  struct Made {
    std::string className, method;
    bool isStatic;
    std::vector<std::string> args;
  };
  std::vector<Made> calls;
  // Looked up by method name alone, whatever the class. A test fills it before making the call.
  std::map<std::string, lb::NativeValue> answers;

  lb::NativeObject CurrentActivity() override { return {"test.Activity", 1}; }
  lb::NativeValue Invoke(const lb::NativeObject& target, bool isStatic, const std::string& method,
                         const std::vector<lb::NativeValue>& args) override {
    Made m{target.className, method, isStatic, {}};
    for (const auto& a : args) m.args.push_back(a.ToString());
    calls.push_back(m);
    // A static getInstance is answered before the table is consulted, with an object that carries
    // the same class name. Calls made on that object are then recorded under that class, which is
    // how a test tells an ad bridge call from an activity call.
    if (isStatic && method == "getInstance") return lb::NativeObject{target.className, 7};
    if (auto it = answers.find(method); it != answers.end()) return it->second;
    // An unlisted method gets an empty value. The flag queries below turn it into false, hence the
    // "flag:False" log lines they expect.
    return {};
  }
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.method != "track") out.push_back(c.method);
    return out;
  }
  // The lifecycle and game events sent through "track", by name.
  std::vector<std::string> Tracked() const {
    // Throws, and so fails the test, when a track call has no argument, does not parse or lacks
    // eventName; a malformed event is not skipped silently.
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.method == "track") out.push_back(nlohmann::json::parse(c.args.at(0)).at("eventName"));
    return out;
  }
};

// The SDK is built in the constructor, so when a test body starts, the log and the host already
// hold what creation produced. Tests that want only their own calls clear both first.
struct LumoGoogleTest : SdkFixture {
  std::shared_ptr<ScriptedHost> host = std::make_shared<ScriptedHost>();
  LumoGoogleSdk* sdk = nullptr;

  LumoGoogleTest() {
    // The order matters here: the channel is read from appConfig and creation already tracks an
    // event through the host, so both must be in place before Instance() is called. The base
    // constructor has switched LOG_MODE off, so it is switched on here for the log lines to be
    // checked.
    appConfig = R"({"CHANNEL":"LumoGoogle"})";
    lb::NativeBridge::SetHost(host);
    TandriSdk::LOG_MODE = true;
    sdk = dynamic_cast<LumoGoogleSdk*>(TandriSdk::Instance()->Implementation());
  }
  // Runs before the base destructor, so the scripted host is already detached from the bridge when
  // the SDK instance is dropped.
  ~LumoGoogleTest() override { lb::NativeBridge::SetHost(nullptr); }

  // As the native side answers: a message to the callback object, taken on a later frame.
  void Reply(const std::string& method, const std::string& argument) {
    // Sending only queues the message; running a frame delivers it. The callbacks have therefore
    // run when Reply returns, and a test can check its counters straight away.
    lb::NativeMessages::Send(LumoGoogleCallback::kObjectName, method, argument);
    engine.RunFrame();
  }
  void AdEvent(const std::string& adType, const std::string& eventType) {
    Reply("OnAdResult", nlohmann::json{{"adType", adType}, {"eventType", eventType}, {"adId", "s"}}.dump());
  }
};

// Makes no SDK call of its own: it inspects what the fixture's constructor left behind. The absent
// log line is the one for a channel with no SDK class bound to it.
TEST_F(LumoGoogleTest, ThePackagedChannelIsBoundAndCreatesItsCallbackObject) {
  ASSERT_NE(sdk, nullptr);
  EXPECT_FALSE(log.Contains("未绑定SDK Class"));
  EXPECT_TRUE(log.Contains("[TANDRI_FORGE_TOOL] 构建sdk实例 Tandri.LumoGoogleSdk"));
  EXPECT_TRUE(log.Contains("[LumoGoogleSdk] OnCreate Done!"));
  EXPECT_NE(lb::GameObject::Find("(unsdk_callback)"), nullptr);
  EXPECT_NE(lb::GameObject::Find("LumoCloudArchiveLoader"), nullptr);
  EXPECT_EQ(host->Tracked(), (std::vector<std::string>{"tandri_sdk_on_create_done"}));
  const std::string& sent = host->calls.at(0).args.at(0);
  // rfind with position 0 is a starts-with test. The time that follows varies, so only the text
  // before it is compared. It is checked on the raw string because parsing into nlohmann::json
  // sorts the keys and would hide their order.
  EXPECT_EQ(sent.rfind(R"({"eventName":"tandri_sdk_on_create_done","data":{"engine_time_since_start":)", 0), 0u) << sent;
  auto first = nlohmann::json::parse(sent);
  EXPECT_TRUE(first["data"]["time_stamp_ms"].is_number());
  EXPECT_EQ(first["level"], 10);
}

// Table of channel calls with the native class, method, arguments and log lines each must produce.
// Null callbacks are passed on purpose: making the request must not depend on having one.
TEST_F(LumoGoogleTest, EveryCallReachesTheNativeSideWithItsLogLine) {
  struct Case {
    std::function<void()> call;
    const char* cls;  // "activity" or "ads"
    const char* method;
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  // Some rows differ only in detail. OpenReview shares startAppStore with OpenStore but sends one
  // empty string, not an empty argument list. ShowBigNative and ShowNativeAd both end in
  // showNativeAd, so only their log lines tell them apart.
  const std::vector<Case> cases = {
      {[&] { sdk->Login(nullptr, nullptr); }, "activity", "login", {},
       {"[TANDRI_FORGE] [LumoGoogleSdk] Login...", "[TANDRI_FORGE] [AndroidPlexaPlayerInstance] Call methodName:login"}},
      {[&] { sdk->OpenStore("com.x"); }, "activity", "startAppStore", {"com.x"},
       {"[TANDRI_FORGE] [LumoGoogleSdk] OpenStore,pkm:com.x"}},
      {[&] { sdk->OpenReview(); }, "activity", "startAppStore", {""}, {"[LumoGoogleSdk] OpenStore,pkm:"}},
      {[&] { sdk->OpenNativeReview(); }, "activity", "showReviewAlert", {}, {}},
      {[&] { sdk->ShowPrivacy(); }, "activity", "showPrivacyOptions", {}, {}},
      {[&] { sdk->PhoneVibrate("light"); }, "activity", "phoneVibrate", {"light"}, {}},
      {[&] { sdk->OpenWifiSettings(); }, "activity", "openWifiSettings", {}, {"[TANDRI_FORGE] openWifiSettings is true"}},
      {[&] { sdk->OpenPhoneSettings(); }, "activity", "openPhoneSettings", {}, {"[TANDRI_FORGE] openPhoneSettings is true"}},
      {[&] { sdk->RequestAssetDelivery("pack1", nullptr); }, "activity", "requestAssetDelivery", {"pack1"},
       {"[LumoGoogleSdk] RequestAssetDelivery packName=pack1"}},
      {[&] { sdk->RemovePack("p"); }, "activity", "removePack", {"p"}, {}},
      {[&] { sdk->CancelPack("p"); }, "activity", "cancelPack", {"p"}, {}},
      {[&] { sdk->RequestRemoteConfig(nullptr); }, "activity", "reqRemoteConfig", {}, {"[LumoGoogleSdk] RequestRemoteConfig"}},
      {[&] { sdk->TrackUserProperty({{"k", 1}}); }, "activity", "trackUserSet", {R"({"k":1})"},
       {R"([LumoGoogleSdk] TrackUserProperty，items:{"k":1})"}},
      {[&] { (void)sdk->IsEURegion(); }, "activity", "isEURegion", {},
       {"[AndroidPlexaPlayerInstance] CallReturn methodName:isEURegion", "[LumoGoogleSdk] GetEURegionFlag flag:False"}},
      {[&] { (void)sdk->GetAssetPath("p"); }, "activity", "getAssetPath", {"p"},
       {"[AndroidPlexaPlayerInstance] CallReturn methodName:getAssetPath param1:p"}},
      {[&] { sdk->ShowVideo("revive", nullptr, nullptr); }, "ads", "showRewardAd", {"revive"},
       {"[LumoGoogleSdk] ShowVideo sceneName：revive"}},
      {[&] { (void)sdk->HasVideo(); }, "ads", "isRewardFlag", {}, {"[LumoGoogleSdk] HasVideo flag:False"}},
      {[&] { sdk->ShowInters("end", nullptr); }, "ads", "showInterstitialAd", {"end"}, {"[LumoGoogleSdk] ShowInters：end"}},
      {[&] { sdk->ShowBanner(BannerType::Top); }, "ads", "showBannerAd", {}, {"[LumoGoogleSdk] ShowBanner...Top"}},
      {[&] { sdk->HideBanner(); }, "ads", "hideBannerAd", {}, {"[LumoGoogleSdk] HideBanner"}},
      {[&] { sdk->ShowBigNative("b"); }, "ads", "showNativeAd", {"b"}, {"[LumoGoogleSdk] ShowBigNative scene:b"}},
      {[&] { sdk->ShowNativeAd("n"); }, "ads", "showNativeAd", {"n"}, {"[LumoGoogleSdk] ShowNative scene:n"}},
      {[&] { (void)sdk->GetTemplateAdFlag(); }, "ads", "isTemplateFlag", {}, {"[LumoGoogleSdk] GetTemplateAdFlag：False"}},
      {[&] { sdk->HidePatchAd(); }, "ads", "hidePatchAd", {}, {"[LumoGoogleSdk] HidePatchAd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // Calls and log are emptied for each row, so a match cannot come from an earlier row or from
    // creation.
    host->calls.clear();
    log.Clear();
    c.call();
    // Must be an ASSERT: back() on an empty vector is undefined, and this leaves the test before
    // reaching it.
    ASSERT_FALSE(host->calls.empty());
    // Only the last call is compared, which leaves room for a getInstance or track call ahead of
    // it.
    const auto& made = host->calls.back();
    EXPECT_EQ(made.method, c.method);
    EXPECT_EQ(made.className, std::string(c.cls) == "activity" ? "test.Activity" : LumoAdBridge::kClassName);
    EXPECT_EQ(made.args, c.args);
    for (const auto& line : c.lines) EXPECT_TRUE(log.Contains(line)) << line;
  }
  // The two-argument form of the activity log line.
  log.Clear();
  AndroidPlexaPlayerInstance().Call("m", "a", "b");
  EXPECT_TRUE(log.Contains("[AndroidPlexaPlayerInstance] Call methodName:m param1:a param2:b"));
  // HasInters never asks the native side.
  host->calls.clear();
  EXPECT_TRUE(sdk->HasInters());
  EXPECT_TRUE(host->calls.empty());
}

// A native exception must stop inside the ad bridge: the caller sees false, and the log names the
// method and the error text.
TEST_F(LumoGoogleTest, AMissingAdBridgeMethodIsLoggedAndAnsweredFalse) {
  struct Throwing : ScriptedHost {
    lb::NativeValue Invoke(const lb::NativeObject& t, bool s, const std::string& m,
                           const std::vector<lb::NativeValue>& a) override {
      // Static calls still pass, so getInstance succeeds and the bridge gets its object; just the
      // instance methods of the ad class fail. Other classes are answered as usual.
      if (t.className == LumoAdBridge::kClassName && !s) throw lb::NativeCallError("no method " + m);
      return ScriptedHost::Invoke(t, s, m, a);
    }
  };
  lb::NativeBridge::SetHost(std::make_shared<Throwing>());
  // The fixture's SDK was created against the first host. Dropping it makes the next Instance()
  // build one that meets the throwing host from the start.
  TandriSdk::SetInstanceNull();
  auto* fresh = dynamic_cast<LumoGoogleSdk*>(TandriSdk::Instance()->Implementation());
  ASSERT_NE(fresh, nullptr);
  log.Clear();
  EXPECT_FALSE(fresh->HasVideo());
  EXPECT_TRUE(log.Contains("[LumoAdBridge] isRewardFlag: no method isRewardFlag"));
}

// An empty or broken reply fails the login. The user id "test" logs in but skips the archive,
// while another id such as "u1" also initializes it.
TEST_F(LumoGoogleTest, LoginRepliesDecideSuccessFailureAndTheArchive) {
  struct Case {
    const char* reply;
    bool ok;
    bool archive;
    std::vector<std::string> events;
  };
  // These two events precede the outcome in each case: one for the request, one for the arrival of
  // a reply.
  const std::vector<std::string> head = {"tandri_sdk_login", "tandri_sdk_on_login_result"};
  const Case cases[] = {
      {"", false, false, {"tandri_sdk_on_login_error"}},
      {"{broken", false, false, {"tandri_sdk_on_login_error"}},
      {R"({"userId":"test","username":"t","token":"x"})", true, false,
       {"tandri_sdk_on_login_success", "tandri_sdk_skip_archive", "tandri_sdk_on_login_done"}},
      {R"({"userId":"u1","username":"Ann","token":"secret-token"})", true, true,
       {"tandri_sdk_on_login_success", "tandri_sdk_init_archive", "tandri_sdk_on_login_done"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // A new SDK for each case, so an archive initialized or a user id stored by one case cannot
    // leak into the next.
    TandriSdk::SetInstanceNull();
    sdk = dynamic_cast<LumoGoogleSdk*>(TandriSdk::Instance()->Implementation());
    // Cleared after creation, because the creation event would otherwise lead the list and break
    // the exact comparison with events.
    host->calls.clear();
    log.Clear();
    int ok = 0, failed = 0;
    sdk->Login([&] { ++ok; }, [&] { ++failed; });
    Reply("OnLoginSuc", c.reply);
    EXPECT_EQ(ok, c.ok ? 1 : 0);
    EXPECT_EQ(failed, c.ok ? 0 : 1);
    std::vector<std::string> events = head;
    events.insert(events.end(), c.events.begin(), c.events.end());
    // Compares the whole sequence, so an extra, missing or reordered event fails too. For "u1"
    // that is five events, from tandri_sdk_login to tandri_sdk_on_login_done.
    EXPECT_EQ(host->Tracked(), events);
    EXPECT_EQ(sdk->ArchiveLoader()->Initialized(), c.archive);
    EXPECT_FALSE(log.Contains("secret-token")) << "the token is a credential";
  }
  // The instance of the last case is still alive here, so this is the id from its reply.
  EXPECT_EQ(sdk->UserId(), "u1");
}

// A missing username still succeeds and gives an empty name, whereas the text "null" in either
// field, or an empty reply, runs the failure callback.
TEST_F(LumoGoogleTest, SilentLoginFailsOnlyOnANullishAnswer) {
  struct Case {
    const char* reply;
    bool ok;
    const char* name;
  };
  const Case cases[] = {
      {R"({"userId":"u","username":"Bo"})", true, "Bo"},
      {R"({"userId":"u"})", true, ""},
      {R"({"userId":"u","username":"null"})", false, ""},
      {R"({"userId":"null","username":"Bo"})", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    int failed = 0;
    // Stays empty unless the success callback runs, so it tells success with an empty name from no
    // success.
    std::optional<std::pair<std::string, std::string>> got;
    sdk->LoginGoogle([&](std::string id, std::string name) { got = {id, name}; }, [&] { ++failed; });
    Reply("OnLoginGoogleSuc", c.reply);
    EXPECT_EQ(got.has_value(), c.ok);
    EXPECT_EQ(failed, c.ok ? 0 : 1);
    if (got) {
      EXPECT_EQ(got->second, c.name);
    }
  }
}

// An unlisted word such as "Ethernet" and an empty native value both give UnKnown. The listed
// words are tried in mixed case: "wifi" and "4g" in lower case, "5G" and "NO" in upper case.
TEST_F(LumoGoogleTest, NetworkTypeMapsTheNativeAnswer) {
  const std::pair<lb::NativeValue, NetworkType> cases[] = {
      {"wifi", NetworkType::WIFI}, {"4g", NetworkType::_4G}, {"5G", NetworkType::_5G}, {"NO", NetworkType::NO},
      {"Ethernet", NetworkType::UnKnown}, {lb::NativeValue(), NetworkType::UnKnown}};
  for (const auto& [answer, type] : cases) {
    // One SDK sees six answers in a row, so the test also requires that the native side is asked
    // again on each call.
    host->answers["getNetworkType"] = answer;
    EXPECT_EQ(sdk->GetNetworkType(), type) << answer.ToString();
  }
}

// The reward event pays and the close decides failure. Show then close gives one failure; with a
// reward in between, the close is silent, even when it arrives twice. onAdFailed alone runs
// neither callback.
TEST_F(LumoGoogleTest, RewardedVideoPaysOnItsRewardEventAndFailsOnlyOnACloseWithout) {
  struct Case {
    std::vector<std::string> events;
    int success, fail;
  };
  const Case cases[] = {
      {{"onAdShow", "onAdReward", "onAdClose"}, 1, 0},
      {{"onAdShow", "onAdClose"}, 0, 1},
      {{"onAdFailed"}, 0, 0},
      {{"onAdReady", "onAdShow", "onAdReward", "onAdClose", "onAdClose"}, 1, 0},
  };
  for (const auto& c : cases) {
    int success = 0, fail = 0, shown = 0, closed = 0;
    // The handlers are shared statics and these lambdas capture loop locals by reference, so both
    // subscriptions must end before the iteration does.
    int t1 = TandriADListener::VideoHandler().OnShowSuccess.Subscribe([&] { ++shown; });
    int t2 = TandriADListener::VideoHandler().OnAdClosed.Subscribe([&] { ++closed; });
    sdk->ShowVideo("s", [&] { ++success; }, [&] { ++fail; });
    for (const auto& e : c.events) AdEvent("reward", e);
    TandriADListener::VideoHandler().OnShowSuccess.Unsubscribe(t1);
    TandriADListener::VideoHandler().OnAdClosed.Unsubscribe(t2);
    // The event count labels a failure; it is 3, 2, 1 and 5 for the four cases, so it identifies
    // the case.
    EXPECT_EQ(success, c.success) << c.events.size();
    EXPECT_EQ(fail, c.fail) << c.events.size();
    // Subscribers hear repeats that the ShowVideo callbacks do not: the last case has two closes,
    // so closed is 2 while success stays 1 and fail 0.
    EXPECT_EQ(shown, static_cast<int>(std::count(c.events.begin(), c.events.end(), "onAdShow")));
    EXPECT_EQ(closed, static_cast<int>(std::count(c.events.begin(), c.events.end(), "onAdClose")));
  }
}

// The show callback is used up by its first event, while the close callback stays in place: two of
// each event give one show and two closes.
TEST_F(LumoGoogleTest, InterstitialShowCallbackRunsOnceAndCloseEveryTime) {
  int shows = 0, closes = 0;
  sdk->ShowInterstitial("end", [&] { ++shows; }, [&] { ++closes; });
  for (const char* e : {"onAdShow", "onAdShow", "onAdClose", "onAdClose"}) AdEvent("inters", e);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(closes, 2);
  // An ad type outside the list raises no handler.
  int raised = 0;
  // Two shows are sent, one of type splash and one of type banner. A count of 1 proves both that
  // the subscription works and that splash did not reach it.
  int t = TandriADListener::BannerHandler().OnShowSuccess.Subscribe([&] { ++raised; });
  AdEvent("splash", "onAdShow");
  AdEvent("banner", "onAdShow");
  TandriADListener::BannerHandler().OnShowSuccess.Unsubscribe(t);
  EXPECT_EQ(raised, 1);
  // A reply that does not parse is logged and dropped.
  log.Clear();
  Reply("OnAdResult", "[1,2");
  EXPECT_TRUE(log.Contains("OnAdResult  error :"));
}

// The game passes fractions of the screen and the native side gets percentages, with the vertical
// position measured from the opposite edge.
TEST_F(LumoGoogleTest, PatchAdTurnsTheGamesCornerIntoTheNativeOne) {
  // First row: posy is 100 * (1 - 0.7 - 0.2) = 10 and posx is 100 * 0.1 = 10. Second row: x gives
  // -50 and y gives 100 * (1 - 0.9 - 0.3) = -20, and both are clamped to 0.
  const std::tuple<float, float, float, float, std::string> cases[] = {
      {0.1f, 0.7f, 0.8f, 0.2f, R"({"sceneId":"p","type":1,"width":80.0,"height":20.0,"posx":10.0,"posy":10.0})"},
      {-0.5f, 0.9f, 0.5f, 0.3f, R"({"sceneId":"p","type":1,"width":50.0,"height":30.0,"posx":0.0,"posy":0.0})"},
  };
  for (const auto& [x, y, w, h, expected] : cases) {
    host->calls.clear();
    sdk->ShowPatchAd("p", PatchAdType::Bottom, x, y, w, h);
    auto sent = nlohmann::ordered_json::parse(host->calls.back().args.at(0));
    auto want = nlohmann::ordered_json::parse(expected);
    EXPECT_EQ(host->calls.back().method, "showPatchAd");
    for (auto& [k, v] : want.items()) {
      // Values such as 0.7f are not exact, so the percentages are compared with a tolerance; the
      // scene and the type must match exactly.
      if (v.is_number_float()) {
        EXPECT_NEAR(sent[k].get<double>(), v.get<double>(), 1e-3) << k;
      } else {
        EXPECT_EQ(sent[k], v) << k;
      }
    }
    // ordered_json keeps the keys as they were sent, where plain json would sort them. The exact
    // list also catches an extra key.
    std::vector<std::string> order;
    for (auto& [k, v] : sent.items()) order.push_back(k);
    EXPECT_EQ(order, (std::vector<std::string>{"sceneId", "type", "width", "height", "posx", "posy"}));
  }
}

// A second remote config request replaces the callback of the first, which is then never run.
TEST_F(LumoGoogleTest, RemoteConfigAndAssetPackRepliesReachTheLatestRequest) {
  std::vector<std::string> first, second;
  sdk->RequestRemoteConfig([&](std::string t) { first.push_back(t); });
  sdk->RequestRemoteConfig([&](std::string t) { second.push_back(t); });
  Reply("OnRemoteResult", R"({"music_list":"x"})");
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (std::vector<std::string>{R"({"music_list":"x"})"}));
  EXPECT_TRUE(log.Contains(R"([LumoGoogleSdk] OnRemoteConfigResult:{"music_list":"x"})"));

  std::vector<std::pair<std::string, std::string>> packs;
  // One request may be answered repeatedly: the callback runs for both valid replies. A code
  // arrives as text whether sent as "4" or as the number 2, and a missing data field becomes an
  // empty string. The unparseable third reply is logged and adds no entry.
  sdk->RequestAssetDelivery("p", [&](std::string code, std::string data) { packs.emplace_back(code, data); });
  Reply("OnPadResult", R"({"code":"4"})");
  Reply("OnPadResult", R"({"code":2,"data":"/x"})");
  Reply("OnPadResult", "nope");
  EXPECT_EQ(packs, (std::vector<std::pair<std::string, std::string>>{{"4", ""}, {"2", "/x"}}));
  EXPECT_TRUE(log.Contains("[LumoGoogleSdk] OnFetchPadResult code=4, data="));
  EXPECT_TRUE(log.Contains("OnPadResult error: "));
}

}  // namespace
