// The desktop native host answers the channel's calls as a device would: replies come on a
// later frame, in order, to the callback object.
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/desktop_native_host.h"
#include "engine/platform/device.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/file_io.h"
#include "tests/net/test_http_server.h"
#include "tests/support/fault_server.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <thread>

namespace {
using json = nlohmann::json;
using lb::DesktopNativeHost;

struct Inbox : lb::Component, lb::MessageReceiver {
  struct Got {
    std::string method, argument;
    long long frame;
  };
  std::vector<Got> got;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override {
    got.push_back({method, argument, lb::Time::frameCount()});
    return true;
  }
  std::vector<std::string> AdEvents() const {
    std::vector<std::string> out;
    for (const auto& g : got)
      if (g.method == "OnAdResult") out.push_back(json::parse(g.argument).value("adType", "") + ":" + json::parse(g.argument).value("eventType", ""));
    return out;
  }
};

std::vector<json> Lines(const std::filesystem::path& file) {
  std::vector<json> out;
  std::istringstream in(lb::ReadFile(file).value_or(""));
  for (std::string l; std::getline(in, l);) out.push_back(json::parse(l));
  return out;
}

struct DesktopHostTest : ::testing::Test {
  lb::Engine engine{lb::EngineConfig{.simulated = true, .frameDt = 0.1}};
  lb::test::TempFolder dir;
  Inbox* inbox = lb::GameObject::Create(DesktopNativeHost::kCallbackObject)->AddComponent<Inbox>();
  std::shared_ptr<DesktopNativeHost> host = Make({});

  std::shared_ptr<DesktopNativeHost> Make(DesktopNativeHost::Settings s) {
    s.dataFolder = dir.path();
    return std::make_shared<DesktopNativeHost>(s);
  }
  lb::NativeValue Activity(const std::string& method, std::vector<lb::NativeValue> args = {}) {
    return host->Invoke(host->CurrentActivity(), false, method, args);
  }
  lb::NativeValue Ads(const std::string& method, std::vector<lb::NativeValue> args = {}) {
    lb::NativeObject bridge = host->Invoke({DesktopNativeHost::kAdBridgeClass, 0}, true, "getInstance", {}).AsObject();
    return host->Invoke(bridge, false, method, args);
  }
  void Settle(double seconds = 1) {
    engine.RunSeconds(seconds);
    lb::BackgroundWorker::WaitIdle();
    engine.RunFrames(2);
  }
};

TEST_F(DesktopHostTest, LoginAnswersOnALaterFrameWithTheInstallsId) {
  long long asked = lb::Time::frameCount();
  Activity("login");
  EXPECT_TRUE(inbox->got.empty()) << "no reply inside the call";
  Settle();
  ASSERT_EQ(inbox->got.size(), 2u);
  EXPECT_EQ(inbox->got[0].method, "OnLoginSuc");
  EXPECT_GT(inbox->got[0].frame, asked);
  json reply = json::parse(inbox->got[0].argument);
  EXPECT_EQ(reply["userId"], lb::Device::UniqueIdentifierIn(dir.path()));
  EXPECT_FALSE(reply["username"].get<std::string>().empty());
  EXPECT_EQ(reply["token"].get<std::string>().size(), 32u);
  EXPECT_EQ(inbox->got[1].method, "OnLoginGoogleSuc");
}

TEST_F(DesktopHostTest, AnalyticsBecomeOneLinePerEventInTheDaysFile) {
  Activity("track", {R"({"eventName":"UE","data":{"view_show":"签到","b":2},"level":10})"});
  Activity("trackUserSet", {R"({"rc_musiclist":"x"})"});
  Activity("track", {"not json"});
  Settle();
  auto lines = Lines(dir.path() / "analytics" / lb::AnalyticsRecorder::DayFileName(std::chrono::system_clock::now()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "UE");
  EXPECT_NE(lb::ReadFile(dir.path() / "analytics" / lb::AnalyticsRecorder::DayFileName(std::chrono::system_clock::now()))
                ->find(R"("properties":{"view_show":"签到","b":2})"),
            std::string::npos);
  EXPECT_EQ(lines[0]["level"], 10);
  EXPECT_TRUE(lines[0]["time"].get<std::string>().ends_with("Z"));
  EXPECT_EQ(lines[1]["user_properties"]["rc_musiclist"], "x");
  EXPECT_EQ(lines[2]["raw"], "not json");
}

TEST(AnalyticsFiles, RotateByDayAndStayUnderTheirCaps) {
  lb::Engine engine{lb::EngineConfig{.simulated = true}};
  lb::test::TempFolder dir;
  lb::AnalyticsRecorder::Settings s;
  s.folder = dir.path();
  s.maxFileBytes = 200;
  s.maxFolderBytes = 450;
  lb::AnalyticsRecorder rec(s);
  using namespace std::chrono;
  auto day = [](int d) { return sys_days{year{2026} / 1 / d} + hours{12}; };
  std::string line(60, 'x');
  line = "\"" + line + "\"";
  for (int d = 1; d <= 4; ++d)
    for (int i = 0; i < 5; ++i) rec.Record(line, day(d));
  lb::BackgroundWorker::WaitIdle();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "events-2026-01-01.jsonl")) << "the oldest day goes first";
  for (int d : {3, 4}) {
    auto file = dir.path() / lb::AnalyticsRecorder::DayFileName(day(d));
    ASSERT_TRUE(std::filesystem::exists(file)) << d;
    EXPECT_LE(std::filesystem::file_size(file), 200u);
    EXPECT_EQ(Lines(file).size(), 3u) << "whole lines only, up to the cap";
  }
}

TEST(AnalyticsUpload, BatchesRetryWithBackOffAndLoseNoLine) {
  lb::Engine engine{lb::EngineConfig{.simulated = true, .frameDt = 0.1}};
  lb::test::TempFolder dir;
  lbtest::TestHttpServer server;
  lb::AnalyticsRecorder::Settings s;
  s.folder = dir.path();
  s.uploadUrl = server.Url("/collect");  // answers 404 until the file is there
  s.batchSize = 3;
  s.flushSeconds = 1;
  s.firstBackoffSeconds = 1;
  auto rec = std::make_unique<lb::AnalyticsRecorder>(s);
  auto pump = [&](double seconds) {
    for (double t = 0; t < seconds; t += 0.1) {
      engine.RunFrame();
      rec->Poll(lb::Time::unscaledTimeAsDouble());
      // The server answers in real time while the game clock is simulated: each send is
      // let finish before the clock moves on.
      for (int k = 0; k < 2000 && rec->Sending(); ++k) {
        lb::WebRequests::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    lb::BackgroundWorker::WaitIdle();
  };
  for (int i = 0; i < 5; ++i) rec->Record("{\"n\":" + std::to_string(i) + "}", std::chrono::system_clock::now());
  auto until = [&](auto pred) {
    for (int i = 0; i < 400 && !pred(); ++i) pump(0.1);
  };
  pump(10);
  EXPECT_EQ(rec->Unsent(), 5u) << "failed sends keep every line";
  auto reqs = server.Requests();
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ(reqs[0].body, "{\"n\":0}\n{\"n\":1}\n{\"n\":2}\n");
  // Waits of 1, 2, 4 s between tries: a handful in 10 s, not one per frame.
  EXPECT_GE(reqs.size(), 3u);
  EXPECT_LE(reqs.size(), 5u);

  // A restart keeps what was not sent.
  rec.reset();
  rec = std::make_unique<lb::AnalyticsRecorder>(s);
  EXPECT_EQ(rec->Unsent(), 5u);
  server.SetFile("/collect", "ok");
  until([&] { return rec->Unsent() == 0; });
  EXPECT_EQ(rec->Unsent(), 0u);
  reqs = server.Requests();
  std::string last2 = reqs[reqs.size() - 2].body + reqs.back().body;
  EXPECT_EQ(last2, "{\"n\":0}\n{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n{\"n\":4}\n");
  lb::BackgroundWorker::WaitIdle();
  EXPECT_EQ(lb::ReadFile(dir.path() / "outbox.jsonl").value_or("?"), "");
}

TEST_F(DesktopHostTest, RemoteConfigComesFromTheAddressTheFileOrNowhere) {
  lbtest::TestHttpServer server;
  server.SetFile("/rc.json", R"({"music_list":"from-url"})");
  struct Case {
    std::string url, file;
    std::string expected;
  };
  const Case cases[] = {
      {"", "", ""},
      {"", R"({"music_list":"from-file"})", R"({"music_list":"from-file"})"},
      {"", "[1,2]", ""},
      {server.Url("/rc.json"), R"({"music_list":"from-file"})", R"({"music_list":"from-url"})"},
      {server.Url("/error"), R"({"music_list":"from-file"})", R"({"music_list":"from-file"})"},
      {server.Url("/ok"), "", ""},  // answers, but not with an object
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.file);
    std::filesystem::remove(dir.path() / "remote_config.json");
    if (!c.file.empty()) lb::WriteFileAtomic(dir.path() / "remote_config.json", c.file);
    DesktopNativeHost::Settings s;
    s.remoteConfigUrl = c.url;
    host = Make(s);
    inbox->got.clear();
    Activity("reqRemoteConfig");
    // The loopback server answers in real time.
    for (int i = 0; i < 1000 && inbox->got.empty(); ++i) {
      Settle(0.1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(inbox->got.size(), 1u);
    EXPECT_EQ(inbox->got[0].method, "OnRemoteResult");
    EXPECT_EQ(inbox->got[0].argument, c.expected);
  }
}

// Whatever the host does wrong, the answer is the local file, and the next ask after the
// fault has gone gets the host's configuration.
TEST_F(DesktopHostTest, RemoteConfigFromAMisbehavingHostFallsBackToTheFile) {
  using Fault = lbtest::FaultServer::Fault;
  lbtest::FaultServer server;
  server.SetFile("/rc.json", R"({"music_list":"from-url"})");
  lb::WriteFileAtomic(dir.path() / "remote_config.json", R"({"music_list":"from-file"})");
  DesktopNativeHost::Settings s;
  s.remoteConfigUrl = "http://user:s3cret@127.0.0.1:" + std::to_string(server.Port()) + "/rc.json";
  s.remoteConfigTimeoutSeconds = 2;
  host = Make(s);
  const auto ask = [&] {
    inbox->got.clear();
    Activity("reqRemoteConfig");
    for (int i = 0; i < 2000 && inbox->got.empty(); ++i) {
      Settle(0.1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return inbox->got.size() == 1 ? inbox->got[0].argument : std::string("(no single answer)");
  };
  lb::LogCapture log;
  for (Fault f : {Fault::Refuse, Fault::Hang, Fault::NotFound, Fault::ServerError, Fault::Truncate, Fault::CloseEarly, Fault::Drip,
                  Fault::Corrupt, Fault::HtmlPage, Fault::RedirectToFile, Fault::Oversize, Fault::Endless}) {
    SCOPED_TRACE(lbtest::FaultServer::Name(f));
    server.SetFault("/rc.json", f);
    EXPECT_EQ(ask(), R"({"music_list":"from-file"})");
    server.SetFault("/rc.json", Fault::None);
    EXPECT_EQ(ask(), R"({"music_list":"from-url"})");
  }
  EXPECT_FALSE(log.Contains("s3cret"));
}

TEST_F(DesktopHostTest, SnapshotsSurviveARestartAndABadOneIsRefused) {
  const std::string archive = R"([{"key":"k","version":3,"data":"d"}])";
  Activity("saveSnapshot", {archive});
  Settle();
  Activity("saveSnapshot", {"{half"});
  Settle();
  host = Make({});  // a new run
  Activity("loadSnapshot");
  Settle();
  ASSERT_EQ(inbox->got.size(), 3u);
  EXPECT_EQ(json::parse(inbox->got[0].argument), json::parse(R"({"type":"1","state":"true","data":""})"));
  EXPECT_EQ(json::parse(inbox->got[1].argument)["state"], "false");
  json load = json::parse(inbox->got[2].argument);
  EXPECT_EQ(load["type"], "2");
  EXPECT_EQ(load["state"], "true");
  EXPECT_EQ(load["data"], archive);
}

TEST_F(DesktopHostTest, AdsSendTheirEventsInANetworksOrder) {
  EXPECT_TRUE(Ads("isRewardFlag").AsBool());
  Ads("showRewardAd", {"revive"});
  Settle(0.5);
  EXPECT_EQ(inbox->AdEvents(), (std::vector<std::string>{"reward:onAdReady", "reward:onAdShow"})) << "still playing";
  Settle(4);
  EXPECT_EQ(inbox->AdEvents(),
            (std::vector<std::string>{"reward:onAdReady", "reward:onAdShow", "reward:onAdReward", "reward:onAdClose"}));
  inbox->got.clear();
  Ads("showInterstitialAd", {"end"});
  Settle(4);
  Ads("showBannerAd");
  Ads("hideBannerAd");
  Settle(1);
  EXPECT_EQ(inbox->AdEvents(), (std::vector<std::string>{"inters:onAdReady", "inters:onAdShow", "inters:onAdClose",
                                                         "banner:onAdReady", "banner:onAdShow", "banner:onAdClose"}));
}

TEST_F(DesktopHostTest, WithAdsOffEveryAdFailsAndStillCloses) {
  DesktopNativeHost::Settings s;
  s.adsNone = true;
  host = Make(s);
  EXPECT_FALSE(Ads("isRewardFlag").AsBool());
  EXPECT_FALSE(Ads("isNativeFlag").AsBool());
  Ads("showRewardAd", {"revive"});
  Ads("showBannerAd");
  Settle();
  EXPECT_EQ(inbox->AdEvents(), (std::vector<std::string>{"reward:onAdFailed", "reward:onAdClose", "banner:onAdFailed"}));
}

TEST_F(DesktopHostTest, DeviceQuestionsAndAssetPacks) {
  lb::Application::OverrideReachability(lb::NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(Activity("getNetworkType").AsText(), "WIFI");
  lb::Application::OverrideReachability(lb::NetworkReachability::NotReachable);
  EXPECT_EQ(Activity("getNetworkType").AsText(), "NO");
  lb::Application::OverrideReachability(std::nullopt);
  EXPECT_FALSE(Activity("isEURegion").AsBool());
  DesktopNativeHost::Settings eu;
  eu.euRegion = true;
  host = Make(eu);
  EXPECT_TRUE(Activity("isEURegion").AsBool());

  EXPECT_TRUE(Activity("getAssetPath", {"songs"}).AsText());
  EXPECT_FALSE(Activity("getAssetPath", {"../etc"}).AsText()) << "a pack name never walks out";
  Activity("requestAssetDelivery", {"songs"});
  Activity("requestAssetDelivery", {"a/b"});
  Settle();
  ASSERT_EQ(inbox->got.size(), 2u);
  EXPECT_EQ(json::parse(inbox->got[0].argument)["code"], "0");
  EXPECT_EQ(json::parse(inbox->got[1].argument)["code"], "-1");
  for (const char* m : {"showReviewAlert", "showPrivacyOptions", "phoneVibrate", "openWifiSettings", "removePack"})
    EXPECT_NO_THROW(Activity(m, {"x"})) << m;
  EXPECT_THROW(Activity("noSuchMethod"), lb::NativeCallError);
  EXPECT_THROW(Ads("noSuchMethod"), lb::NativeCallError);
}

TEST(NativeMessages, ReachTheNamedObjectOnTheMainThreadAndUnknownOnesAreLogged) {
  lb::Engine engine{lb::EngineConfig{.simulated = true}};
  lb::LogCapture log;
  Inbox* inbox = lb::GameObject::Create("target")->AddComponent<Inbox>();
  std::thread([] { lb::NativeMessages::Send("target", "Hello", "from a worker"); }).join();
  EXPECT_TRUE(inbox->got.empty());
  engine.RunFrame();
  ASSERT_EQ(inbox->got.size(), 1u);
  EXPECT_EQ(inbox->got[0].argument, "from a worker");
  EXPECT_FALSE(lb::NativeMessages::Deliver("nobody", "Hello", ""));
  EXPECT_TRUE(log.Contains("SendMessage nobody.Hello"));
}

}  // namespace
