// The SDK's HTTP toolkit against loopback servers that answer, fail, stall and lie.
#include "engine/core/application.h"
#include "game/sdk/http_client.h"
#include "sdk_fixture.h"
#include "tests/support/fault_server.h"

#include <chrono>
#include <thread>

using namespace Tandri;
using lbtest::FaultServer;
using sdk_test::SdkFixture;
using Fault = FaultServer::Fault;

namespace {

// Gives each test its own loopback server and a client. The endpoints and the cached IP live in
// static HttpApi state, so the cache is cleared on both sides of a test and the endpoints are
// restored afterwards.
struct HttpTest : SdkFixture {
  FaultServer server;
  XHttpClient* client = XHttpClient::Create();

  HttpTest() { HttpApi::ClearCacheForTests(); }
  ~HttpTest() override {
    HttpApi::SetEndpoints(HttpEndpoints::FromEnvironment());
    HttpApi::ClearCacheForTests();
  }
  // Frames of the game while the loopback server answers in real time.
  template <typename P>
  void Until(P done, double seconds = 5) {
    // The wait gives up silently at the deadline, so a caller has to check afterwards that its
    // condition came true. The clock is steady, so a change of the system time cannot stretch or
    // cut the wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
      engine.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  HttpEndpoints Endpoints() {
    HttpEndpoints e;
    e.miniGameServer = server.Url("/mini");
    e.appServer = server.Url("/app");
    e.legacyInfoServer = server.Url("/legacy");
    e.geoService = server.Url("/geo");
    // Two seconds per request lets one stalled endpoint run out and the next one answer within the
    // five seconds that Until waits by default.
    e.timeOutSeconds = 2;
    return e;
  }
  // Holds whichever reply arrives. Both fields start empty, so done() turns true on the first
  // success or failure.
  struct Outcome {
    std::optional<ServerInfo> info;
    std::optional<std::string> error;
    bool done() const { return info || error; }
  };
  Outcome ServerInfoOf(bool sea) {
    Outcome o;
    HttpApi::GetServerInfo(client, sea, [&](ServerInfo i) { o.info = i; }, [&](std::string e) { o.error = e; });
    Until([&] { return o.done(); });
    return o;
  }
};

TEST_F(HttpTest, GetAndPostReportAnswersAndEveryKindOfFailure) {
  server.SetHandler("/echo", [](const FaultServer::Request& r) {
    return FaultServer::Response{201, r.method + "|" + (r.headers.count("x-k") ? r.headers.at("x-k") : "-") + "|" + r.body, "text/plain", "X-Back: yes\r\n"};
  });
  struct Case {
    Fault fault;
    bool ok;
  };
  const Case cases[] = {{Fault::None, true},    {Fault::NotFound, false}, {Fault::ServerError, false},
                        {Fault::Hang, false},   {Fault::Truncate, false}, {Fault::Refuse, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(FaultServer::Name(c.fault));
    server.SetFault("/echo", c.fault);
    std::optional<HttpGetSuccessResult> got;
    std::optional<std::string> error;
    // The one-second limit is what ends the Hang row; the wait around it lasts five, so the
    // client's own time-out has to report the failure.
    client->Get(server.Url("/echo"), [&](HttpGetSuccessResult r) { got = r; }, [&](std::string e) { error = e; },
                HeaderMap{{"X-K", "v"}}, 1);
    Until([&] { return got || error; });
    ASSERT_TRUE(got || error) << "a stalled server ends at the time-out";
    EXPECT_EQ(got.has_value(), c.ok);
    if (got) {
      EXPECT_EQ(got->StatusCode, 201);
      // The handler echoes method, header and body. A GET has no body, hence nothing after the
      // last bar, and the X-Back reply header is found under its lower-case name.
      EXPECT_EQ(got->Data, "GET|v|");
      EXPECT_EQ(got->Header.at("x-back"), "yes");
    } else {
      EXPECT_FALSE(error->empty());
    }
    server.SetFault("/echo", Fault::None);
  }
  std::optional<HttpPostSuccessResult> posted;
  // The non-ASCII letter checks that the body travels as unchanged UTF-8 bytes. The failure
  // callback may be null.
  client->Post(server.Url("/echo"), "héllo", [&](HttpPostSuccessResult r) { posted = r; }, nullptr,
               HeaderMap{{"X-K", "1"}}, 5);
  Until([&] { return posted.has_value(); });
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->StateCode, 201);
  EXPECT_EQ(posted->Data, "POST|1|héllo");
}

TEST_F(HttpTest, ServerInformationWalksItsEndpointsUntilOneAnswers) {
  HttpApi::SetEndpoints(Endpoints());
  // This endpoint answers properly but its data is null, which counts as no answer, so the walk
  // moves on to the app server. That one is usable, and the legacy server is therefore not asked.
  server.SetFile("/mini/api/game_content/server_info", R"({"succeed":true,"code":0,"codeMsg":"","data":null})");
  server.SetFile("/app/inner/user/server_info",
                 R"({"code":0,"msg":"","detail":"","data":{"clientIp":"5.6.7.8","serverTimeMillis":1700000000123,"serverTimeSeconds":1700000000}})");
  Outcome o = ServerInfoOf(false);
  ASSERT_TRUE(o.info) << o.error.value_or("");
  EXPECT_EQ(o.info->clientIp, "5.6.7.8");
  EXPECT_EQ(o.info->serverTimeMillis, 1700000000123);
  EXPECT_EQ(server.RequestCount("/legacy/info"), 0);
  // The IP is cached: later asks make no request.
  std::optional<std::string> ip;
  int before = server.TotalRequests();
  // There is no wait after this call: a cached IP must be handed over before GetIp returns.
  HttpApi::GetIp(client, false, [&](std::string v) { ip = v; }, nullptr);
  EXPECT_EQ(ip, "5.6.7.8");
  EXPECT_EQ(server.TotalRequests(), before);
}

TEST_F(HttpTest, LyingAndBrokenServersAreSkippedAndTheLastErrorReported) {
  HttpApi::SetEndpoints(Endpoints());
  // The mini server sends a login page, the app server stalls, the legacy one answers.
  server.SetFault("/mini/api/game_content/server_info", Fault::HtmlPage);
  server.SetFault("/app/inner/user/server_info", Fault::Hang);
  // The legacy format is an IP and seconds split by a bar. The fraction survives in the
  // milliseconds, 1700000000.75 becoming 1700000000750, while the seconds field drops it.
  server.SetFile("/legacy/info", "1.2.3.4|1700000000.75");
  Outcome o = ServerInfoOf(false);
  ASSERT_TRUE(o.info) << o.error.value_or("");
  EXPECT_EQ(o.info->serverTimeSeconds, 1700000000);
  EXPECT_EQ(o.info->serverTimeMillis, 1700000000750);
  EXPECT_EQ(o.info->clientIp, "1.2.3.4");
  EXPECT_TRUE(HttpApi::hasCacheIp);

  // Nothing usable anywhere: the walk ends with the last endpoint's error.
  HttpApi::ClearCacheForTests();
  // The mini server's HTML page fault is still in force, so with a 404 here and an empty legacy
  // body, none of the three endpoints is usable. The reported error is the one from the legacy
  // server, the last in the walk.
  server.SetFault("/app/inner/user/server_info", Fault::NotFound);
  server.SetFile("/legacy/info", "");
  o = ServerInfoOf(false);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(*o.error, server.Url("/legacy") + "/info 域名出错了");
  server.SetFile("/legacy/info", "not|a time");
  o = ServerInfoOf(false);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(*o.error, "legacy info answer is not ip|seconds");
  // An answer that fails to parse must not leave its text behind as a cached IP.
  EXPECT_FALSE(HttpApi::hasCacheIp);
}

// A time no clock can hold is left out, not converted into whatever the machine makes of it.
TEST(HttpServerInfo, TimesPastTheRangeAreLeftOut) {
  std::string error;
  // Both numbers lie far outside a 64-bit integer, whose limit is about 9.2e18. Such a field stays
  // 0 while the rest of the answer is still accepted.
  auto info = HttpApi::ParseAppInfo(R"({"data":{"clientIp":"1.2.3.4","serverTimeMillis":1e300,"serverTimeSeconds":-5e30}})", &error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->serverTimeMillis, 0);
  EXPECT_EQ(info->serverTimeSeconds, 0);
  // A whole number written as a floating-point value is in range and must convert exactly.
  info = HttpApi::ParseMiniInfo(R"({"data":{"serverTimeMillis":1700000000750.0,"serverTimeSeconds":1700000000}})", &error);
  ASSERT_TRUE(info) << error;
  EXPECT_EQ(info->serverTimeMillis, 1700000000750);
  EXPECT_EQ(info->serverTimeSeconds, 1700000000);
}

TEST_F(HttpTest, SeaAppsReadTheTimeFromTheProbesDateHeader) {
  HttpEndpoints e;
  e.timeOutSeconds = 2;
  // The probes answer normally but lack a Date header, which counts as a failure. The walk
  // therefore goes through the four of them, giving four requests, and ends with the
  // missing-header error.
  for (int i = 0; i < 4; ++i) {
    e.seaProbes.push_back(server.Url("/site" + std::to_string(i)));
    server.SetFile("/site" + std::to_string(i), "<html/>");  // answers, without a Date
  }
  HttpApi::SetEndpoints(e);
  Outcome o = ServerInfoOf(true);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(*o.error, "header no  key:Date");
  EXPECT_EQ(server.TotalRequests(), 4);
  // One probe with a Date is enough. The header has whole seconds, so the milliseconds are
  // 1700000000 times 1000, and this route yields no client IP.
  server.SetHandler("/site2", [](const FaultServer::Request&) {
    return FaultServer::Response{200, "<html/>", "text/html", "Date: Tue, 14 Nov 2023 22:13:20 GMT\r\n"};
  });
  o = ServerInfoOf(true);
  ASSERT_TRUE(o.info) << o.error.value_or("");
  EXPECT_EQ(o.info->serverTimeSeconds, 1700000000);
  EXPECT_EQ(o.info->serverTimeMillis, 1700000000000);
  EXPECT_EQ(o.info->clientIp, "");
  EXPECT_FALSE(HttpApi::ParseHttpDate("yesterday"));
}

TEST_F(HttpTest, AreaLooksTheCachedIpUpWithItEscaped) {
  HttpApi::SetEndpoints(Endpoints());
  // Filling the cache by hand sends GetArea straight to the geo service. Left unescaped, the & and
  // = in this value would begin a further query parameter.
  HttpApi::hasCacheIp = true;
  HttpApi::ip = "1.2.3.4&x=<y>";
  server.SetFile("/geo/json", R"({"country":"NL","city":"Delft","code":200,"desc":"success"})");
  std::optional<AreaData> area;
  std::optional<std::string> error;
  HttpApi::GetArea(client, false, [&](AreaData a) { area = a; }, [&](std::string e) { error = e; });
  Until([&] { return area || error; });
  ASSERT_TRUE(area) << error.value_or("");
  EXPECT_EQ(area->city, "Delft");
  EXPECT_EQ(area->code, 200);
  EXPECT_EQ(server.RequestCount("/geo/json"), 1) << "the odd IP stays inside its query value";
  // A service that lies fails instead of throwing out of the callback.
  server.SetFile("/geo/json", R"({"code":"not a number"})");
  area.reset();
  HttpApi::GetArea(client, false, [&](AreaData a) { area = a; }, [&](std::string e) { error = e; });
  Until([&] { return area || error; });
  EXPECT_FALSE(area);
  EXPECT_TRUE(error);
  // A sea app answers at once without a request.
  int before = server.TotalRequests();
  HttpApi::GetArea(client, true, [&](AreaData a) { area = a; }, nullptr);
  ASSERT_TRUE(area);
  EXPECT_EQ(area->country, "海外");
  EXPECT_EQ(area->ip, "127.0.0.1");
  EXPECT_EQ(server.TotalRequests(), before);
}

TEST_F(HttpTest, CdnConfigBustsTheCacheAndFallsBackToAnEmptyMap) {
  // Must be set before Instance() is first called, since the channel is picked at that point.
  appConfig = R"({"CHANNEL":99})";  // the base implementation runs the request
  server.SetFile("/cfg.json", R"({"a":1,"b":"x"})");
  std::optional<nlohmann::json> got;
  TandriSdk::Instance()->LoadCdnConfig(server.Url("/cfg.json"), [&](nlohmann::json j) { got = j; }, 5);
  Until([&] { return got.has_value(); });
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)["b"], "x");
  // LoadCdnConfig has no failure callback, so a server error, a page that is not JSON and a
  // refused connection must each still call back, with an empty object.
  for (Fault f : {Fault::ServerError, Fault::HtmlPage, Fault::Refuse}) {
    server.SetFault("/cfg.json", f);
    got.reset();
    TandriSdk::Instance()->LoadCdnConfig(server.Url("/cfg.json"), [&](nlohmann::json j) { got = j; }, 2);
    Until([&] { return got.has_value(); });
    ASSERT_TRUE(got) << FaultServer::Name(f);
    EXPECT_EQ(*got, nlohmann::json::object()) << FaultServer::Name(f);
    server.SetFault("/cfg.json", Fault::None);
  }
  const std::string busted = TandriSdk::GetUrl("a/b.json");
  EXPECT_EQ(busted.rfind("a/b.json?=", 0), 0u);
  // The prefix "a/b.json?=" is 10 characters long, so the rest is the time stamp. A tolerance of 2
  // allows for the clock moving on between the two readings.
  EXPECT_NEAR(std::stoll(busted.substr(10)), TandriSdk::TimeStampNow(), 2);
}

TEST_F(HttpTest, TheBlockingPostAnswersTextOrNothing) {
  server.SetHandler("/api", [](const FaultServer::Request& r) { return FaultServer::Response{200, "got " + r.body}; });
  // The call blocks this thread and no frames run meanwhile, so the result must not depend on the
  // engine loop. A stall or a server error gives nullopt, which stays distinct from an empty reply
  // text.
  EXPECT_EQ(HttpUtil::Post(server.Url("/api"), R"({"k":1})", 5), R"(got {"k":1})");
  server.SetFault("/api", Fault::Hang);
  EXPECT_EQ(HttpUtil::Post(server.Url("/api"), "{}", 1), std::nullopt);
  server.SetFault("/api", Fault::ServerError);
  EXPECT_EQ(HttpUtil::Post(server.Url("/api"), "{}", 5), std::nullopt);
  EXPECT_TRUE(log.Contains("error : "));
}

}  // namespace

namespace {

TEST_F(HttpTest, TheConnectivityProbeAsksOnlyWhenThereIsANetwork) {
  HttpEndpoints e;
  e.cdnFolder = server.Url("/game/");
  HttpApi::SetEndpoints(e);
  server.SetFile("/game/config/NetCheck.txt", "ok");
  auto* probe = lb::GameObject::Create("NetCheck")->AddComponent<NetCheckLogic>();
  lb::Application::OverrideReachability(lb::NetworkReachability::NotReachable);
  probe->BeginCheckNet();
  // With no network the probe must give up before sending. The final count of exactly one request,
  // after two calls to BeginCheckNet, confirms that the first one sent nothing later either.
  EXPECT_EQ(server.TotalRequests(), 0);
  lb::Application::OverrideReachability(lb::NetworkReachability::ReachableViaLocalAreaNetwork);
  probe->BeginCheckNet();
  Until([&] { return probe->answered > 0; });
  // The override is global, so it is lifted before the checks and does not reach later tests.
  lb::Application::OverrideReachability(std::nullopt);
  EXPECT_EQ(probe->answered, 1);
  EXPECT_EQ(server.RequestCount("/game/config/NetCheck.txt"), 1);
}

}  // namespace
