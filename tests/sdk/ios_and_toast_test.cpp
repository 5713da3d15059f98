// The iOS stubs with their host messages, and the built-in toast.
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "game/sdk/ios_sdk_instance.h"
#include "game/sdk/toast_gui.h"
#include "sdk_fixture.h"

using namespace Tandri;
using sdk_test::SdkFixture;

namespace {

struct IOSTest : SdkFixture {
  IOSSdkInstance* sdk = nullptr;
  IOSTest() {
    appConfig = R"({"CHANNEL":"IOSOverseas"})";
    // The cast gives null if the channel was bound to another class, which the first test asserts
    // before it uses the pointer.
    sdk = dynamic_cast<IOSSdkInstance*>(TandriSdk::Instance()->Implementation());
  }
  // Plays the native side: sends a message to the callback object by name, then runs a frame so
  // that work left for the next frame is done before the test looks at the result.
  void Host(const std::string& method, const std::string& arg = "") {
    lb::NativeMessages::Send(IOSSdkCallBack::kObjectName, method, arg);
    engine.RunFrame();
  }
};

TEST_F(IOSTest, StubsAnswerAndTheHostsRepliesReachTheStoredCallbacks) {
  ASSERT_NE(sdk, nullptr);
  EXPECT_FALSE(log.Contains("未绑定SDK Class"));
  EXPECT_FALSE(sdk->HasVideo());
  EXPECT_FALSE(sdk->HasInters());
  EXPECT_EQ(TandriSdk::Instance()->GetNetWorkCountryIso(), "");
  int videos = 0, logins = 0, loginFails = 0, inits = 0;
  sdk->ShowVideo("s", [&] { ++videos; }, nullptr);
  sdk->Login([&] { ++logins; }, [&] { ++loginFails; });
  sdk->InitSdk([&] { ++inits; }, nullptr);
  EXPECT_EQ(videos + logins + inits, 0) << "only the host's messages answer";
  Host("VideoPlaybackComplete");
  // The argument carries the outcome: "0" runs the failure callback and "1" the success callback
  // of the same Login call, so the callbacks are still stored after the first reply.
  Host("OnLoginIn", "0");
  Host("OnLoginIn", "1");
  Host("SDKInitSuccess", "1");
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(loginFails, 1);
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(inits, 1);
}

TEST_F(IOSTest, TheHostPausesAndResumesTheGameOnce) {
  std::vector<bool> raised;
  int t = TandriSdk::OnIOSPauseGameEvent.Subscribe([&](bool p) { raised.push_back(p); });
  // A scale other than 1 shows that resuming restores the earlier value. The second StopGame must
  // not save again, or it would store 0 and the game would stay frozen after ResumeGame.
  lb::Time::SetTimeScale(0.5f);
  Host("StopGame");
  Host("StopGame");
  EXPECT_EQ(lb::Time::timeScale(), 0.f);
  EXPECT_EQ(lb::AudioListener::volume(), 0.f);
  Host("ResumeGame");
  Host("ResumeGame");
  TandriSdk::OnIOSPauseGameEvent.Unsubscribe(t);
  EXPECT_EQ(lb::Time::timeScale(), 0.5f);
  EXPECT_EQ(lb::AudioListener::volume(), 1.f);
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
  EXPECT_EQ(log.Count("##Tandri IOS端暂停游戏"), 1u);
  // Both messages are logged, but the pause itself, and the event, happen once.
  EXPECT_EQ(log.Count("##Tandri StopGame"), 2u);
  lb::Time::SetTimeScale(1);
}

struct ToastTest : SdkFixture {};

TEST_F(ToastTest, GoesAfterItsDurationOfRealTimeEvenWhileTheGameIsPaused) {
  SdkPlatform::TestOverrides().screenSize = lb::Vector2{1080, 1920};
  lb::Time::SetTimeScale(0);
  int id = TandriSdk::Instance()->ShowToast("Saved", false, 2);
  EXPECT_EQ(ToastGUI::ShowToast("Again", 2), id + 1);
  ToastGUI* toast = ToastGUI::Instance();
  EXPECT_TRUE(toast->IsPlaying);
  // Game time stands still here, so the toast has to count real time: 1.5 s is within its 2 s, and
  // 2.2 s is past them.
  engine.RunSeconds(1.5);
  EXPECT_TRUE(toast->IsPlaying);
  EXPECT_TRUE(toast->gameObject()->activeSelf());
  engine.RunSeconds(0.7);
  EXPECT_FALSE(toast->IsPlaying);
  EXPECT_FALSE(toast->gameObject()->activeSelf());
  lb::Time::SetTimeScale(1);
}

TEST_F(ToastTest, TakesTheLargestSizeThatFitsAndTheSmallestWhenNoneDoes) {
  SdkPlatform::TestOverrides().screenSize = lb::Vector2{1080, 1920};
  ToastGUI::ShowToast("Hi", 2);
  ToastGUI* toast = ToastGUI::Instance();
  // Short text gets the upper limit of 118, the middle message lands strictly between the limits,
  // and 400 wide letters fit at no size and so take the lower limit of 24.
  EXPECT_EQ(toast->FontSize, 118);
  EXPECT_FLOAT_EQ(toast->BackgroundRect.width, 864);  // 80 % of the screen
  EXPECT_GT(toast->BackgroundRect.height, 44);
  ToastGUI::ShowToast("a medium length message for the player", 2);
  EXPECT_LT(toast->FontSize, 118);
  EXPECT_GT(toast->FontSize, 24);
  ToastGUI::ShowToast(std::string(400, 'W'), 2);
  EXPECT_EQ(toast->FontSize, 24);
  // A narrow screen still gets a 600 px strip.
  SdkPlatform::TestOverrides().screenSize = lb::Vector2{320, 480};
  ToastGUI::ShowToast("Hi", 2);
  // 80 % of 320 would be 256, so the minimum width of 600 applies, although it is wider than the
  // screen.
  EXPECT_FLOAT_EQ(toast->BackgroundRect.width, 600);
}

}  // namespace
