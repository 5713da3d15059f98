#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/net/web_request.h"
#include "tests/audio/audio_test_util.h"
#include "tests/net/test_http_server.h"
#include "tests/support/fault_server.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

extern char** environ;

namespace {

using namespace lb;

class NetHttp : public ::testing::Test {
protected:
  lbtest::TestHttpServer server_;
  static WebRequestPtr Run(WebRequestPtr r) {
    r->SendWebRequest();
    EXPECT_TRUE(WebRequests::WaitFor(r, 20)) << r->url();
    return r;
  }
};

struct StatusCase {
  const char* path;
  WebRequestResult result;
  long code;
  const char* body;
  const char* error;
};

class NetHttpStatus : public NetHttp, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(NetHttpStatus, ResultCodeAndBody) {
  const auto c = GetParam();
  auto r = Run(WebRequest::Get(server_.Url(c.path)));
  EXPECT_EQ(r->result(), c.result) << WebRequestResultName(r->result()) << " " << r->error();
  EXPECT_EQ(r->responseCode(), c.code);
  EXPECT_EQ(r->downloadHandler()->text(), c.body);  // an error page's body is kept too
  EXPECT_EQ(r->error(), c.error);
  EXPECT_TRUE(r->downloadHandler()->isDone());
  EXPECT_EQ(r->downloadProgress(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, NetHttpStatus,
    ::testing::Values(StatusCase{"/ok", WebRequestResult::Success, 200, "hello", ""},
                      StatusCase{"/missing", WebRequestResult::ProtocolError, 404, "not here", "HTTP/1.1 404 Not Found"},
                      StatusCase{"/error", WebRequestResult::ProtocolError, 500, "oops", "HTTP/1.1 500 Internal Server Error"},
                      StatusCase{"/redirect", WebRequestResult::Success, 200, "hello", ""}));

TEST_F(NetHttp, ResponseHeadersIgnoreCase) {
  auto r = Run(WebRequest::Get(server_.Url("/ok")));
  EXPECT_EQ(r->GetResponseHeader("x-test"), "yes");
  EXPECT_EQ(r->GetResponseHeader("Content-Type"), "text/plain");
  EXPECT_EQ(r->GetResponseHeaders().count("content-length"), 1u);
  EXPECT_EQ(r->GetResponseHeader("absent"), "");
}

TEST_F(NetHttp, PostSendsBodyAndHeaders) {
  auto r = WebRequest::Post(server_.Url("/echo"), "{\"a\":1}", "application/json");
  EXPECT_TRUE(r->SetRequestHeader("X-Custom", "v1"));
  EXPECT_TRUE(r->SetRequestHeader("x-custom", "v2"));  // same header, replaced
  LogCapture log;
  EXPECT_FALSE(r->SetRequestHeader("X-Evil", "a\r\nX-Injected: 1"));
  EXPECT_TRUE(log.Contains("X-Evil"));
  Run(r);
  EXPECT_EQ(r->result(), WebRequestResult::Success);
  EXPECT_EQ(r->downloadHandler()->text(), "POST|application/json|v2|{\"a\":1}");
  auto reqs = server_.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].headers.count("X-Injected"), 0u);
}

TEST_F(NetHttp, ConnectionRefusedIsAConnectionError) {
  auto r = Run(WebRequest::Get("http://127.0.0.1:" + std::to_string(lbtest::TestHttpServer::ClosedPort()) + "/ok"));
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(r->responseCode(), 0);
  EXPECT_FALSE(r->error().empty());
}

TEST_F(NetHttp, TimeOutEndsAHangingRequest) {
  auto r = WebRequest::Get(server_.Url("/hang"));
  r->SetTimeoutMs(300);
  Run(r);
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(r->error().rfind("Request timeout", 0), 0u) << r->error();
}

TEST_F(NetHttp, BodyCutShortIsAnErrorNotASuccess) {
  auto r = Run(WebRequest::Get(server_.Url("/cut")));
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->downloadedBytes(), 500u);
}

TEST_F(NetHttp, SlowBodyArrivesWholeWithProgressOnTheWay) {
  auto r = WebRequest::Get(server_.Url("/slow"));
  r->SetTimeout(10);
  r->SendWebRequest();
  std::vector<float> progress;
  while (!r->isDone()) {
    WebRequests::WaitFor(r, 0.02);
    progress.push_back(r->downloadProgress());
  }
  EXPECT_EQ(r->result(), WebRequestResult::Success);
  const auto& d = r->downloadHandler()->data();
  ASSERT_EQ(d.size(), 10000u);
  EXPECT_EQ(d[0], 'a');
  EXPECT_EQ(d[9999], 'j');
  // Somewhere between the first and the last piece the progress was part-way.
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0.05f && p < 0.95f; }));
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(NetHttp, LargeBodyArrivesIntact) {
  auto r = Run(WebRequest::Get(server_.Url("/large")));
  ASSERT_EQ(r->result(), WebRequestResult::Success);
  const auto& d = r->downloadHandler()->data();
  ASSERT_EQ(d.size(), 20u * 1024 * 1024);
  for (size_t i : {size_t{0}, size_t{4095}, size_t{4096}, size_t{12345678}, d.size() - 1})
    EXPECT_EQ(d[i], static_cast<uint8_t>((i * 131 + i / 4096) & 0xff)) << i;
}

TEST_F(NetHttp, RedirectsNeverLeadOntoLocalFiles) {
  auto r = Run(WebRequest::Get(server_.Url("/redirect-file")));
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  EXPECT_TRUE(r->downloadHandler()->data().empty());
}

// Bodies that would grow without bound, or past what they announced, and transfers that
// stall or drip: each fails instead of filling memory or waiting forever.
TEST(NetLimits, CapsStallsAndOverlongBodiesFail) {
  using Fault = lbtest::FaultServer::Fault;
  lbtest::FaultServer server;
  server.SetFile("/f", std::string(100000, 'a'));
  struct Case {
    Fault fault;
    uint64_t cap;
    WebRequestResult result;
    const char* error;  // part of the error text
  };
  const Case cases[] = {
      {Fault::None, 0, WebRequestResult::Success, ""},
      {Fault::None, 99999, WebRequestResult::DataProcessingError, "announced body of 100000 bytes"},
      {Fault::Endless, 1 << 20, WebRequestResult::DataProcessingError, "larger than the cap"},
      {Fault::Drip, 0, WebRequestResult::ConnectionError, "timeout"},
      {Fault::Hang, 0, WebRequestResult::ConnectionError, "timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lbtest::FaultServer::Name(c.fault));
    server.SetFault("/f", c.fault);
    auto r = WebRequest::Get(server.Url("/f"));
    r->SetMaxBodyBytes(c.cap);
    r->SetStallTimeout(1);
    r->SendWebRequest();
    ASSERT_TRUE(WebRequests::WaitFor(r, 20));
    EXPECT_EQ(r->result(), c.result) << r->error();
    EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
    if (c.cap) {
      EXPECT_LE(r->downloadedBytes(), c.cap);
    }
  }
}

TEST(NetLimits, AddressesAreShownWithoutCredentials) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://host/a/b.ogg", "http://host/a/b.ogg"},
      {"https://user:pa%40ss@host:81/x?y=1", "https://***@host:81/x?y=1"},
      {"http://host/x?token=abc&name=EN001&X-Amz-Signature=f00#frag", "http://host/x?token=***&name=EN001&X-Amz-Signature=***#frag"},
      {"http://host/@notuser", "http://host/@notuser"},
      {"file:///data/Download/bgm/EN001.ogg", "file:///data/Download/bgm/EN001.ogg"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RedactedUrl(in), out);
}

TEST_F(NetHttp, AudioDownloadIsDecodedOffTheFrame) {
  const auto path = lbtest::TempDir("net") / "EN001.wav";
  ASSERT_TRUE(lbtest::WriteSound(path.string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, lbtest::Sine(440, 48000, 24000, 2), 48000, 2));
  std::ifstream in(path, std::ios::binary);
  server_.SetFile("/bgm/EN001.wav", std::string(std::istreambuf_iterator<char>(in), {}));
  server_.SetFile("/bgm/broken.mp3", std::string(3000, 'z'));

  auto r = Run(WebRequest::GetAudioClip(server_.Url("/bgm/EN001.wav?v=2"), AudioType::WAV));
  ASSERT_EQ(r->result(), WebRequestResult::Success) << r->error();
  auto* h = r->downloadHandlerAs<DownloadHandlerAudioClip>();
  ASSERT_TRUE(h && h->audioClip());
  EXPECT_EQ(h->audioClip()->name(), "EN001");
  EXPECT_EQ(h->audioClip()->samples(), 24000);
  EXPECT_EQ(h->audioClip()->channels(), 2);

  auto bad = Run(WebRequest::GetAudioClip(server_.Url("/bgm/broken.mp3"), AudioType::MPEG));
  EXPECT_EQ(bad->result(), WebRequestResult::DataProcessingError);
  EXPECT_FALSE(bad->downloadHandlerAs<DownloadHandlerAudioClip>()->audioClip());
  EXPECT_EQ(bad->responseCode(), 200);
}

TEST_F(NetHttp, TextureHandlerUsesTheRegisteredDecoderOrKeepsTheBytes) {
  server_.SetFile("/fm/EN001.png", "PNGDATA");
  auto raw = Run(WebRequest::GetTexture(server_.Url("/fm/EN001.png")));
  ASSERT_EQ(raw->result(), WebRequestResult::Success);
  EXPECT_FALSE(raw->downloadHandlerAs<DownloadHandlerTexture>()->texture());
  EXPECT_EQ(raw->downloadHandler()->text(), "PNGDATA");

  DownloadHandlerTexture::SetDecoder([](std::span<const uint8_t>, const std::string&) { return std::shared_ptr<Texture2D>(); });
  auto failed = Run(WebRequest::GetTexture(server_.Url("/fm/EN001.png")));
  EXPECT_EQ(failed->result(), WebRequestResult::DataProcessingError);
  DownloadHandlerTexture::SetDecoder({});
}

// Through the frame loop: completion callbacks and awaiting tasks go on on the main thread.
Task<void> Fetch(std::string url, std::string* out) {
  auto r = WebRequest::Get(std::move(url));
  co_await r->SendAsync();
  *out = r->downloadHandler()->text();
}

TEST_F(NetHttp, FrameLoopPollsAndCompletesOnTheMainThread) {
  Engine engine;
  bool onMain = false, done = false;
  auto r = WebRequest::Get(server_.Url("/ok"));
  r->SendWebRequest([&](WebRequest& req) {
    onMain = MainThread::IsMainThread();
    done = req.result() == WebRequestResult::Success;
  });
  std::string text;
  auto task = Fetch(server_.Url("/ok"), &text);
  EXPECT_TRUE(engine.RunUntil(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done && task.IsCompleted();
      },
      10000));
  EXPECT_TRUE(onMain);
  EXPECT_EQ(text, "hello");
}

TEST_F(NetHttp, AbortEndsTheTransferAsAConnectionError) {
  auto r = WebRequest::Get(server_.Url("/hang"));
  int calls = 0;
  r->SendWebRequest([&](WebRequest&) { ++calls; });
  WebRequests::WaitFor(r, 0.05);
  r->Abort();
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(r->error(), "Request aborted");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(WebRequests::InFlight(), 0);
}

// A TLS server with a certificate nobody vouches for: the transfer must refuse it.
TEST(NetHttps, SelfSignedCertificateIsRefused) {
  if (std::system("openssl version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl command";
  const auto dir = lbtest::TempDir("tls");
  const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout '" + key +
                         "' -out '" + cert + "' > /dev/null 2>&1").c_str()), 0);
  const std::string port = std::to_string(lbtest::TestHttpServer::ClosedPort());
  std::vector<std::string> args = {"openssl", "s_server", "-quiet", "-www", "-accept", port, "-cert", cert, "-key", key};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "openssl", nullptr, nullptr, argv.data(), environ), 0);
  struct Kill {
    pid_t pid;
    ~Kill() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } kill{pid};
  // Wait for it to listen.
  bool up = false;
  for (int i = 0; i < 500 && !up; ++i) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(up);
  auto r = WebRequest::Get("https://127.0.0.1:" + port + "/");
  r->SetTimeout(10);
  r->SendWebRequest();
  ASSERT_TRUE(WebRequests::WaitFor(r, 20));
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  EXPECT_NE(r->error().find("certificate"), std::string::npos) << r->error();
  EXPECT_TRUE(r->downloadHandler()->data().empty());
}

}  // namespace
