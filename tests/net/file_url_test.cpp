#include "engine/core/application.h"
#include "engine/net/network.h"
#include "engine/net/web_request.h"
#include "tests/audio/audio_test_util.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace lb;

WebRequestPtr Fetch(WebRequestPtr r) {
  r->SendWebRequest();
  EXPECT_TRUE(WebRequests::WaitFor(r, 10));
  return r;
}

TEST(NetFileUrl, ReadsLocalFilesWithOrWithoutTheScheme) {
  const auto dir = lbtest::TempDir("file url");  // a space, so the path must be escaped
  const auto path = dir / "weekscore.json";
  std::ofstream(path) << "{\"week\":3}";
  for (const std::string& url : {"file://" + path.string(), path.string()}) {
    auto r = Fetch(WebRequest::Get(url));
    EXPECT_EQ(r->result(), WebRequestResult::Success) << url << ": " << r->error();
    EXPECT_EQ(r->downloadHandler()->text(), "{\"week\":3}");
    EXPECT_EQ(r->responseCode(), 0);
  }
}

TEST(NetFileUrl, MissingFileIsAConnectionErrorNamingTheFile) {
  auto r = Fetch(WebRequest::Get("file:///nonexistent/rankingList/board.bytes"));
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  EXPECT_NE(r->error().find("/nonexistent/rankingList/board.bytes"), std::string::npos) << r->error();
  EXPECT_TRUE(r->downloadHandler()->data().empty());
}

TEST(NetFileUrl, AudioFromAFileDecodes) {
  const auto path = lbtest::TempDir("file_url") / "EN002.ogg";
  ASSERT_TRUE(lbtest::WriteSound(path.string(), SF_FORMAT_OGG | SF_FORMAT_VORBIS, lbtest::Sine(440, 44100, 44100, 1), 44100, 1));
  auto r = Fetch(WebRequest::GetAudioClip("file://" + path.string(), AudioType::OGGVORBIS));
  ASSERT_EQ(r->result(), WebRequestResult::Success) << r->error();
  auto clip = r->downloadHandlerAs<DownloadHandlerAudioClip>()->audioClip();
  EXPECT_EQ(clip->name(), "EN002");
  EXPECT_EQ(clip->frequency(), 48000);
  EXPECT_NEAR(clip->length(), 1.0f, 0.01f);
}

TEST(NetFileUrl, OtherSchemesAreRefused) {
  for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/x", "not a url"}) {
    auto r = Fetch(WebRequest::Get(url));
    EXPECT_EQ(r->result(), WebRequestResult::ConnectionError) << url;
  }
}

TEST(NetReachability, OverrideWinsOverTheInterfaces) {
  Network::Install();
  Network::Override(NetworkReachability::NotReachable);
  EXPECT_EQ(Network::Reachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  Network::Override(NetworkReachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(Network::Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
  Network::Override(std::nullopt);
  EXPECT_EQ(Network::Reachability(), Network::FromInterfaces());
}

}  // namespace
