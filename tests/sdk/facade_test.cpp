/*
 * Exercises the SDK facade end to end: a JSON config names a channel, Instance() builds that
 * channel's implementation, and calls on the facade are forwarded to it or answered by a fallback.
 * Tests look at the result from three sides: returned values, what a recording implementation or
 * fake server received, and the captured log. Much of the state is static (the instance, LOG_MODE,
 * events, the archive server provider), so a test that needs a fresh start forgets the instance
 * and sets the config before calling Instance() again. Replies that depend on time are driven by
 * running engine frames for a number of game seconds.
 */
#include "engine/core/time.h"
#include "sdk_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <filesystem>
#include <fstream>

using namespace Tandri;
using sdk_test::SdkFixture;

namespace {

struct SdkFacadeTest : SdkFixture {};

// ---- channel selection ----

TEST_F(SdkFacadeTest, TheChannelPicksItsImplementationAndUnboundChannelsFallBackToDemoSdk) {
  struct Case {
    const char* config;
    bool isTestSdk;
    std::vector<std::string> lines;  // expected, in order, among everything logged
    const char* absent;
  };
  const Case cases[] = {
      {R"({"CHANNEL":"Test"})", true,
       {"[TandriSdk] Channel:Test", "[TANDRI_FORGE_TOOL] 构建sdk实例 Tandri.TandriTestSdk"}, "未绑定SDK Class"},
      // Bound, but its class lives outside this program.
      {R"({"CHANNEL":"Mar"})", false,
       {"[TandriSdk] Channel:Mar", "[TANDRI_FORGE_TOOL] 构建sdk实例 Tandri.MarSdk",
        "未绑定SDK Class Channel:Mar 采用默认实现：DemoSdk"},
       "Tandri.TandriTestSdk"},
      // No binding row at all.
      {R"({"CHANNEL":99})", false, {"[TandriSdk] Channel:99", "未绑定SDK Class Channel:99 采用默认实现：DemoSdk"},
       "构建sdk实例"},
  };
  // The channel is chosen while the facade is being built, so a row must drop the old instance and
  // set its config before it calls Instance(). Clearing the log first keeps a previous row's lines
  // from satisfying this one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    log.Clear();
    TandriSdk::SetInstanceNull();
    appConfig = c.config;
    TandriSdk* sdk = TandriSdk::Instance();
    ASSERT_NE(sdk->Implementation(), nullptr);
    EXPECT_EQ(dynamic_cast<TandriTestSdk*>(sdk->Implementation()) != nullptr, c.isTestSdk);
    EXPECT_EQ(dynamic_cast<DemoSdk*>(sdk->Implementation()) != nullptr, !c.isTestSdk);
    auto texts = log.Texts();
    // The search resumes just past the previous match, which makes the order count. For Mar, the
    // fallback warning must come after the line about building MarSdk; the same lines in another
    // order would fail. Unrelated lines in between are allowed.
    size_t at = 0;
    for (const auto& want : c.lines) {
      auto it = std::find(texts.begin() + static_cast<long>(at), texts.end(), want);
      ASSERT_NE(it, texts.end()) << want;
      at = static_cast<size_t>(it - texts.begin()) + 1;
    }
    EXPECT_FALSE(log.Contains(c.absent));
  }
  // The log was last cleared for the channel 99 row, so this reads that row's fallback warning.
  // The flag is overwritten at each match, so the last matching line decides, and with no match it
  // stays false and the test fails.
  bool errorLevel = false;
  for (const auto& l : log.Lines())
    if (l.text.find("未绑定SDK Class") != std::string::npos) errorLevel = l.level == lb::LogLevel::Error;
  EXPECT_TRUE(errorLevel);
}

TEST_F(SdkFacadeTest, TheFacadeIsOneSurvivingObjectUntilForgotten) {
  TandriSdk* a = TandriSdk::Instance();
  EXPECT_TRUE(TandriSdk::HasInstance());
  EXPECT_EQ(TandriSdk::Instance(), a);
  EXPECT_EQ(a->gameObject()->name(), "TandriSdk");
  EXPECT_EQ(a->gameObject()->sceneHandle(), -1);
  BaseSdk* impl = a->Implementation();

  // Forgetting the instance must give both a new facade and a new implementation. From here on a
  // and impl serve as addresses to compare and are not dereferenced.
  TandriSdk::SetInstanceNull();
  EXPECT_FALSE(TandriSdk::HasInstance());
  TandriSdk* b = TandriSdk::Instance();
  EXPECT_NE(b, a);
  EXPECT_NE(b->Implementation(), impl);
}

// The code is built as version, dot, build date, underscore, channel abbreviation, underscore,
// lower-case build type. With 2.1.0, 240105, Test and Beta that gives 2.1.0.240105_t_beta. Absent
// keys fall back to 1.0.0, 230830 and release, a channel number without a binding becomes
// "unknown", and build type 0 becomes "base".
TEST_F(SdkFacadeTest, VersionCodeJoinsVersionDateAbbreviationAndBuildType) {
  struct Case {
    const char* config;
    const char* code;
  };
  const Case cases[] = {
      {R"({"CHANNEL":"Test","BUILD_TYPE":"Beta","VERSION":"2.1.0","BUILD_DATE_TIME":"240105"})",
       "2.1.0.240105_t_beta"},
      {R"({"CHANNEL":"LumoGoogle"})", "1.0.0.230830_g2_release"},
      {R"({"CHANNEL":"Douyin_QUBO_IOS","BUILD_TYPE":"RC"})", "1.0.0.230830_di2_rc"},
      {R"({"CHANNEL":99,"BUILD_TYPE":0})", "1.0.0.230830_unknown_base"},
  };
  TandriSdk* sdk = TandriSdk::Instance();
  TandriSdk::LOG_MODE = true;
  for (const auto& c : cases) {
    // The facade is kept while the config changes under it, so this also proves that
    // GetVersionCode reads the config at call time and does not hold on to values from
    // construction.
    appConfig = c.config;
    EXPECT_EQ(sdk->GetVersionCode(), c.code);
    EXPECT_TRUE(log.Contains(std::string("[TANDRI_FORGE] [SDK调用成功] GetVersionCode result：") + c.code));
  }
}

// ---- remote configuration racing its time-out ----

struct SdkRemoteConfigTest : SdkFixture {
  // Members initialise in declaration order, so the recorder is set up before sdk is fetched. Keep
  // these two in this order.
  sdk_test::RecordingSdk* rec = UseRecorder();
  TandriSdk* sdk = TandriSdk::Instance();
  std::vector<std::string> answers;
  // Replies are appended, not overwritten, so a second completion shows up as an extra entry even
  // if it carries the same text.
  Callback<std::string> complete = [this](std::string t) { answers.push_back(std::move(t)); };
};

TEST_F(SdkRemoteConfigTest, ALateReplyLosesToTheTimeOutAndIsDropped) {
  sdk->RequestRemoteConfig(complete, 3.f);
  ASSERT_EQ(rec->remoteConfigRequests.size(), 1u);
  // 2.8 s is still inside the 3 s limit. The next 0.4 s bring the total to 3.2 s, past it, and the
  // time-out then answers with an empty string.
  engine.RunSeconds(2.8);
  EXPECT_TRUE(answers.empty());
  engine.RunSeconds(0.4);
  EXPECT_EQ(answers, (std::vector<std::string>{""}));
  engine.RunSeconds(1.8);  // the channel answers at 5 s
  // The recorder keeps the callback it was handed, so the test can answer long after the facade
  // has given up. The callback must still be callable then and must change nothing.
  rec->remoteConfigRequests[0](R"({"music_list":"late"})");
  engine.RunSeconds(1);
  EXPECT_EQ(answers, (std::vector<std::string>{""}));
}

TEST_F(SdkRemoteConfigTest, AnEarlyReplyWinsAndTheTimeOutLaterDoesNothing) {
  sdk->RequestRemoteConfig(complete, 3.f);
  engine.RunSeconds(1);
  rec->remoteConfigRequests.at(0)(R"({"music_list":"a"})");
  EXPECT_EQ(answers, (std::vector<std::string>{R"({"music_list":"a"})"}));
  // By now 6 s have passed, well beyond the limit, so a time-out that was not disarmed by the
  // reply would have added an empty answer. The second reply checks that the same request cannot
  // complete twice either.
  engine.RunSeconds(5);
  rec->remoteConfigRequests.at(0)("again");
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(SdkRemoteConfigTest, AnAnswerGivenDuringTheRequestCompletesOnce) {
  // Here the reply arrives while RequestRemoteConfig is still on the stack, before it has
  // returned. The answer must get through at once, and the 3 s time-out must not add another one
  // during the 4 s that follow.
  sdk->ReplaceImplementationForTesting(std::make_unique<DemoSdk>());  // the default answers at once
  sdk->RequestRemoteConfig(complete, 3.f);
  EXPECT_EQ(answers, (std::vector<std::string>{""}));
  engine.RunSeconds(4);
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(SdkRemoteConfigTest, TheTimeOutCountsGameTimeAndWaitsWhileItIsStopped) {
  // With the time scale at 0, ten seconds of frames add no game time, so the limit is not reached.
  // Once the scale is back at 1, the full 3 s still have to pass, which the 3.2 s run covers.
  lb::Time::SetTimeScale(0);
  sdk->RequestRemoteConfig(complete, 3.f);
  engine.RunSeconds(10);
  EXPECT_TRUE(answers.empty());
  lb::Time::SetTimeScale(1);
  engine.RunSeconds(3.2);
  EXPECT_EQ(answers, (std::vector<std::string>{""}));
}

TEST_F(SdkRemoteConfigTest, WithoutAnImplementationTheAnswerIsEmptyAtOnce) {
  // No frames run between the call and the check, so the empty answer has to be given inside the
  // call and not through the time-out.
  BareFacade()->RequestRemoteConfig(complete, 3.f);
  EXPECT_EQ(answers, (std::vector<std::string>{""}));
}

TEST_F(SdkRemoteConfigTest, WaitToCallsBackOnceAfterItsGameTime) {
  int calls = 0;
  // The first check comes at 0.3 s, before the 0.5 s are up. The run then goes on to 2.3 s, long
  // enough for a repeating timer to fire four times, so a count of 1 proves a single shot.
  sdk->WaitTo(0.5f, [&] { ++calls; });
  engine.RunSeconds(0.3);
  EXPECT_EQ(calls, 0);
  engine.RunSeconds(2);
  EXPECT_EQ(calls, 1);
}

// ---- ads ----

TEST_F(SdkFacadeTest, CustomAdPivotsBecomeColumnAndRowFractions) {
  auto* rec = UseRecorder();
  TandriSdk* sdk = TandriSdk::Instance();
  // Indexed by the numeric PivotType: the column is p % 3 and the row p / 3, each halved. For p =
  // 5 that is column 2 and row 1, giving {1, 0.5}. Reordering the enum would break this mapping.
  const std::array<float, 2> expected[9] = {{0, 0},   {0.5f, 0},   {1, 0},   {0, 0.5f}, {0.5f, 0.5f},
                                            {1, 0.5f}, {0, 1},     {0.5f, 1}, {1, 1}};
  for (int p = 0; p <= 8; ++p) sdk->ShowCustomAdPos("s", static_cast<PivotType>(p), 3.f, 4.f);
  ASSERT_EQ(rec->customAdPos.size(), 9u);
  for (int p = 0; p <= 8; ++p) {
    EXPECT_EQ(rec->customAdPos[static_cast<size_t>(p)], (std::array<float, 4>{expected[p][0], expected[p][1], 3, 4}))
        << ToString(static_cast<PivotType>(p));
  }
  // 9 is one past the last pivot. The call must be logged and dropped; the recorder's count
  // staying at 9 shows that nothing was forwarded.
  sdk->ShowCustomAdPos("s", static_cast<PivotType>(9), 3.f, 4.f);
  EXPECT_EQ(rec->customAdPos.size(), 9u);
  EXPECT_TRUE(log.Contains("未处理的类型:9"));
}

TEST_F(SdkFacadeTest, VideoAndInterstitialCallbacksAreKeptForTheRepliesAndReplacedByTheNextRequest) {
  // There is no implementation to answer, so the test plays the channel's part and calls the reply
  // methods itself.
  TandriSdk* sdk = BareFacade();
  std::vector<std::string> calls;
  int token = TandriSdk::OnVideoRewardSuccessEvent.Subscribe([&] { calls.push_back("event"); });
  sdk->ShowVideo("s", [&] { calls.push_back("ok1"); }, [&] { calls.push_back("fail1"); });
  sdk->ShowVideo("s", [&] { calls.push_back("ok2"); }, [&] { calls.push_back("fail2"); });
  // The second ShowVideo has replaced the first pair, so ok1 and fail1 do not run. A success runs
  // the stored callback first and the static event second. Callbacks are not cleared once used:
  // two failures give fail2 twice, and two extra replies of 0 give close twice, while an extra
  // reply of 1 gives nothing.
  sdk->OnRewardVideoCallBack(true);
  sdk->OnRewardVideoCallBack(false);
  sdk->InvokeVideoFail();
  sdk->ShowInters("s", [&] { calls.push_back("close"); });
  sdk->OnExtraCallBack(1, "");
  sdk->OnExtraCallBack(0, "");
  sdk->OnExtraCallBack(0, "");
  // The event is static and outlives this test, while the handler refers to the local vector, so
  // it must be removed before the function ends.
  TandriSdk::OnVideoRewardSuccessEvent.Unsubscribe(token);
  EXPECT_EQ(calls, (std::vector<std::string>{"ok2", "event", "fail2", "fail2", "close", "close"}));
}

TEST_F(SdkFacadeTest, DeprecatedFlagQueriesAlwaysSayWhatToUseInstead) {
  TandriSdk* sdk = TandriSdk::Instance();
  EXPECT_FALSE(sdk->HasInters());
  EXPECT_FALSE(sdk->HasBigNative());
  EXPECT_TRUE(sdk->HasVideo());  // the test channel always has a video
  // These notices are expected although this test does not turn LOG_MODE on. The replacement query
  // below must log nothing, which is why the log is cleared before it.
  EXPECT_TRUE(log.Contains("[SDK调用成功] HasVideo 已过时 请改用 GetVideoFlag"));
  EXPECT_TRUE(log.Contains("[SDK调用成功] HasInters 已过时 请改用 GetIntersFlag"));
  EXPECT_TRUE(log.Contains("[SDK调用成功] HasBigNative 已过时,请改用GetBigNativeFlag"));
  log.Clear();
  EXPECT_TRUE(sdk->GetVideoFlag());
  EXPECT_TRUE(log.Texts().empty());
}

// ---- operations without an implementation ----

TEST_F(SdkFacadeTest, WithoutAnImplementationTheFacadeAnswersItsOwnFallbacks) {
  // These overrides give the fallbacks known values to return, so the results do not depend on the
  // machine running the test. All three user and device id queries fall back to the same device
  // identifier.
  SdkPlatform::TestOverrides().deviceUniqueIdentifier = "dev-42";
  SdkPlatform::TestOverrides().screenSize = lb::Vector2{720, 1280};
  TandriSdk* sdk = BareFacade();
  EXPECT_EQ(sdk->GetNetworkType(), NetworkType::UnKnown);
  // The number is pinned as well as the name, so inserting an enumerator before UnKnown would fail
  // here.
  EXPECT_EQ(static_cast<int>(sdk->GetNetworkType()), 6);
  EXPECT_EQ(sdk->GetChannelName(), -1);
  EXPECT_EQ(sdk->GetNetWorkCountryIso(), "");
  EXPECT_EQ(sdk->GetSDKUserID(), "dev-42");
  EXPECT_EQ(sdk->GetSdkUID(), "dev-42");
  EXPECT_EQ(sdk->GetDeviceUniqueID(), "dev-42");
  EXPECT_EQ(sdk->GetMiniGameScreenSize(), (lb::Vector2{720, 1280}));
  EXPECT_FALSE(sdk->GetVideoFlag());
  EXPECT_EQ(sdk->GetAssetPath("p"), "");
  // Callers get a real object even when there is no channel behind it, so they can call Show and
  // Destroy without a null check.
  auto button = sdk->CreateWeChatClubButton(0, 0, 10, 10, "u");
  ASSERT_NE(button, nullptr);
  button->Show();
  button->Destroy();
  std::vector<std::string> fails;
  sdk->GetWeChatClubData({1}, nullptr, [&](std::string e) { fails.push_back(e); });
  sdk->UploadShareTask("t", "u", std::nullopt, nullptr, [&](std::string e) { fails.push_back(e); });
  // Both failures are reported before the calls return, in call order, and a null success callback
  // is accepted. The two texts differ, and each is pinned as it stands.
  EXPECT_EQ(fails, (std::vector<std::string>{"no support", "not support"}));
  sdk->HideBanner();  // nothing to forward to
}

TEST_F(SdkFacadeTest, GameClubShortcutsPassOnTheFirstValueOfTheirType) {
  auto* rec = UseRecorder();
  TandriSdk* sdk = TandriSdk::Instance();
  std::vector<std::string> out;
  auto ok = [&](int64_t v) { out.push_back(std::to_string(v)); };
  auto fail = [&](std::string e) { out.push_back(e); };
  // Entries are type and value pairs. Join time reads type 1, likes type 3 and published posts
  // type 4, wherever they stand in the list. Type 3 occurs twice, and the first one, 17, wins over
  // 99.
  rec->clubData = std::vector<WeChatClubData>{{2, 5}, {3, 17}, {4, 8}, {3, 99}, {1, 1700000000}};
  sdk->GetWeChatClubJoinTime(ok, fail);
  sdk->GetWeChatClubPostLikeNumber(ok, fail);
  sdk->GetWeChatClubPostPublishNumber(ok, fail);
  // Two failures are told apart: a list without the wanted type reports that no match was found,
  // while an absent list (the reset optional below) reports that the returned data is null.
  rec->clubData = std::vector<WeChatClubData>{{2, 5}};
  sdk->GetWeChatClubPostLikeNumber(ok, fail);
  rec->clubData.reset();
  sdk->GetWeChatClubJoinTime(ok, fail);
  EXPECT_EQ(out, (std::vector<std::string>{"1700000000", "17", "8", "找不到匹配数据", "返回数据为null"}));
}

TEST_F(SdkFacadeTest, RankInfosConvertToUploadRecords) {
  auto data = TandriSdk::ConvertToRankData({{"r", 10, "x", "u1", "nick", "url", 3}, {"r", 5, "", "u2", "", "", 4}});
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0].rankId, "r");
  EXPECT_EQ(data[0].score, 10);
  EXPECT_EQ(data[0].extra, "x");
  EXPECT_EQ(data[1].userId, "u2");
}

TEST_F(SdkFacadeTest, SeaAppsAreTheOverseasChannelsAndHuaweiSeaBuildsOfMar) {
  // For Mar and Android_Light the numeric channel name decides, and 1182 makes them overseas apps.
  // The other rows are settled by the channel alone: IOSInland stays inland even with 1182.
  const std::tuple<const char*, int32_t, bool> cases[] = {
      {"Google", -1, true},      {"IOSOverseas", -1, true}, {"LumoGoogle", -1, true}, {"IOS_Merrow_Sea", -1, true},
      {"Mar", -1, false},        {"Mar", 1182, true},       {"Android_Light", 1182, true},
      {"Android_Light", 7, false}, {"IOSInland", 1182, false}, {"WeChat", -1, false}, {"Test", -1, false},
  };
  auto* rec = UseRecorder();
  TandriSdk* sdk = TandriSdk::Instance();
  TandriSdk::LOG_MODE = true;
  for (auto [channel, channelName, sea] : cases) {
    appConfig = std::string(R"({"CHANNEL":")") + channel + "\"}";
    rec->channelName = channelName;
    // One query logs its result from two places, and both must agree. Without clearing, a True or
    // False left by an earlier row could satisfy the check.
    log.Clear();
    EXPECT_EQ(sdk->IsSeaApp(), sea) << channel << " " << channelName;
    EXPECT_TRUE(log.Contains(std::string("[CommonTool] IsSeaApp flag = ") + (sea ? "True" : "False")));
    EXPECT_TRUE(log.Contains(std::string("[BaseSdk] IsSeaApp flag = ") + (sea ? "True" : "False")));
  }
}

// ---- debug mode ----

struct SdkDebugModeTest : SdkFixture {
  std::filesystem::path root;
  std::filesystem::path data;
  SdkDebugModeTest() {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable string and
    // not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-sdk-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    // The depth matters: going up from files through com.lanebeat, data and Android reaches the 0
    // folder as the fourth ancestor, the second place where a marker counts.
    data = root / "storage/emulated/0/Android/data/com.lanebeat/files";
    std::filesystem::create_directories(data);
    SdkPlatform::TestOverrides().persistentDataPath = data.string();
  }
  ~SdkDebugModeTest() override {
    // The error_code overload reports a failed cleanup through ec instead of throwing, since an
    // exception leaving a destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  static void Touch(const std::filesystem::path& p) { std::ofstream(p) << "1"; }
};

TEST_F(SdkDebugModeTest, TheMarkerOpensDebugModeOnlyOnAnAndroidPlayer) {
  struct Case {
    bool android;
    const char* marker;  // relative to root; empty: none
    bool logMode;
  };
  const Case cases[] = {
      {true, "storage/emulated/0/Android/data/com.lanebeat/files/tandrisdk_debug.bin", true},
      {true, "storage/emulated/0/tandrisdk_debug.bin", true},  // the data folder's fourth ancestor
      {true, "storage/emulated/0/Android/tandrisdk_debug.bin", false},
      {true, "storage/emulated/0/tandrisdk_debug.txt", false},
      {false, "storage/emulated/0/Android/data/com.lanebeat/files/tandrisdk_debug.bin", false},
      {true, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    // The marker is looked for while the facade is built, so each row starts without an instance.
    // LOG_MODE is static and has to be lowered by hand, or a row that raised it would leak into
    // the next.
    TandriSdk::SetInstanceNull();
    TandriSdk::LOG_MODE = false;
    log.Clear();
    SdkPlatform::TestOverrides().androidPlayer = c.android;
    std::filesystem::path marker = root / c.marker;
    if (*c.marker) Touch(marker);
    TandriSdk::Instance();
    EXPECT_EQ(TandriSdk::LOG_MODE.load(), c.logMode);
    EXPECT_EQ(log.Contains("发现tandrisdk_debug.bin or tandrisdk_debug.txt 开启动态调试模式"), c.logMode);
    // A marker left behind would open debug mode for the following rows, which expect it to stay
    // closed.
    if (*c.marker) std::filesystem::remove(marker);
  }
}

TEST_F(SdkDebugModeTest, WithoutTheMarkerOnlyTheDirectEngineLinesAppear) {
  appConfig = R"({"CHANNEL":"Mar"})";
  TandriSdk* sdk = TandriSdk::Instance();
  sdk->ShowVideo("level", nullptr, nullptr);
  sdk->HasInters();
  sdk->GetVersionCode();
  sdk->IsSeaApp();
  sdk->DotEvent("UE", "view_show", "签到", EventLevel::Level_10);
  // The closing bracket matters: the [TANDRI_FORGE_TOOL] line is expected below and must not match
  // this search.
  EXPECT_FALSE(log.Contains("[TANDRI_FORGE] "));
  EXPECT_FALSE(log.Contains("[BaseSdk]"));
  EXPECT_TRUE(log.Contains("[TandriSdk] Channel:Mar"));
  EXPECT_TRUE(log.Contains("[TANDRI_FORGE_TOOL] 构建sdk实例 Tandri.MarSdk"));
  EXPECT_TRUE(log.Contains("[SDK调用成功] HasInters 已过时 请改用 GetIntersFlag"));
}

// ---- cloud archive routing ----

class FakeArchiveServer : public CloudArchiveServer {
public:
  std::vector<std::string> calls;
  void StartServer(float autoSyncTime) override { calls.push_back("start " + std::to_string(int(autoSyncTime))); }
  void GetKeys(Callback<CloudArchiveGetKeysResult> success, Callback<std::string>) override {
    calls.push_back("keys");
    // The fake answers inside the call with an empty result, so no frames are needed, and it does
    // not use the failure callback.
    success({});
  }
  void GetData(const std::string& key, Callback<CloudArchiveGetDateResult> success, Callback<std::string>) override {
    calls.push_back("get " + key);
    success({key, 0, ""});
  }
  void SetData(const std::string& key, int64_t version, const std::string&) override {
    calls.push_back("set " + key + " " + std::to_string(version));
  }
  void UploadSync() override { calls.push_back("sync"); }
};

TEST_F(SdkFacadeTest, ChannelsWithoutCloudArchivesUseTheLocalServer) {
  FakeArchiveServer server;
  // The provider is static but refers to the local server object, so it is set back to null at the
  // end of the test.
  TandriSdk::SetLocalHostCloudArchiveServerProvider([&] { return &server; });
  TandriSdk::LOG_MODE = true;
  TandriSdk* sdk = TandriSdk::Instance();  // the test channel has no cloud archive
  EXPECT_TRUE(sdk->UseLocalHostCloudArchiveServer());
  EXPECT_TRUE(log.Contains("[TandriSdk] 渠道：Test 不支持云存档功能改用本地云存档服务器"));
  int initialised = 0;
  // StartServer takes no callback, so the single initialised count has to come from the SDK side
  // once the local server has been started. The recorded "start 30" is the sync interval that was
  // passed on, cut to a whole number.
  sdk->CloudArchive_Initialize([&] { ++initialised; }, nullptr);
  sdk->CloudArchive_GetKeys([](CloudArchiveGetKeysResult) {}, nullptr);
  sdk->CloudArchive_GetData("save", [](CloudArchiveGetDateResult) {}, nullptr);
  sdk->CloudArchive_SetData("save", 3, "{}");
  sdk->CloudArchive_UploadSync();
  EXPECT_EQ(initialised, 1);
  EXPECT_EQ(server.calls, (std::vector<std::string>{"start 30", "keys", "get save", "set save 3", "sync"}));

  // A channel that keeps its own archive never touches the local server.
  server.calls.clear();
  // Dropping the facade makes the next Instance() pick the WeChat channel. The provider stays set,
  // so the empty call list shows that the local server was passed over and not merely unavailable.
  TandriSdk::SetInstanceNull();
  appConfig = R"({"CHANNEL":"WeChat"})";
  sdk = TandriSdk::Instance();
  EXPECT_FALSE(sdk->UseLocalHostCloudArchiveServer());
  std::vector<std::string> fails;
  sdk->CloudArchive_GetKeys(nullptr, [&](std::string e) { fails.push_back(e); });
  EXPECT_EQ(fails, (std::vector<std::string>{"no support"}));
  EXPECT_TRUE(server.calls.empty());
  TandriSdk::SetLocalHostCloudArchiveServerProvider(nullptr);
}

}  // namespace

namespace {

TEST_F(SdkFacadeTest, AdHandlersAreNamedAfterTheirSlotAndLogEachRaise) {
  TandriSdk::LOG_MODE = true;
  ADResultHandler& inter = TandriADListener::InterHandler();
  EXPECT_EQ(&inter, &TandriADListener::InterHandler());
  EXPECT_EQ(ADResultHandler().Name(), "unknown");
  int closed = 0;
  int token = inter.OnAdClosed.Subscribe([&] { ++closed; });
  // The first raise reaches the subscriber and the second comes after it has left, yet both are
  // logged: closed ends at 1 and the log count at 2. Logging does not depend on having listeners.
  inter.InvokeOnAdClosed();
  TandriADListener::VideoHandler().InvokeOnShowSuccess();
  inter.OnAdClosed.Unsubscribe(token);
  inter.InvokeOnAdClosed();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(log.Count("[TANDRI_FORGE] InterHandler OnAdClosed"), 2u);
  EXPECT_TRUE(log.Contains("[TANDRI_FORGE] VideoHandler OnShowSuccess"));
  for (ADResultHandler* h : {&TandriADListener::BannerHandler(), &TandriADListener::BigNativeHandler(),
                             &TandriADListener::FloatIconHandler()})
    EXPECT_NE(h->Name(), "unknown");
}

TEST(SdkAreaDataTest, JsonKeysAreTheFieldNames) {
  AreaData a = nlohmann::json::parse(R"({"country":"中国","short_name":"CN","ip":"1.2.3.4","code":200})")
                   .get<AreaData>();
  EXPECT_EQ(a.country, "中国");
  EXPECT_EQ(a.short_name, "CN");
  EXPECT_EQ(a.ip, "1.2.3.4");
  EXPECT_EQ(a.code, 200);
  // A key missing from the JSON leaves its field empty instead of failing the conversion. In the
  // other direction, an empty field is still written out under its name.
  EXPECT_EQ(a.city, "");
  EXPECT_EQ(nlohmann::json(a)["desc"], "");
}

}  // namespace
