/*
 * Checks what RLAdsManager passes on to the channel and what it settles by itself. Requests go in
 * through its singleton, and a recorder placed behind the facade shows the JSON and calls that
 * come out. The recorder must be installed before the request is made. The manager is reset around
 * each test, because its instance would otherwise carry over.
 */
#include "game/sdk/rl_ads_manager.h"

#include "sdk_fixture.h"

using namespace Tandri;
using sdk_test::SdkFixture;

namespace {

struct SdkRLAdsManagerTest : SdkFixture {
  SdkRLAdsManagerTest() { RLAdsManager::ResetForTests(); }
  ~SdkRLAdsManagerTest() override { RLAdsManager::ResetForTests(); }
};

TEST_F(SdkRLAdsManagerTest, AnInterstitialRequestClosesAtOnceWithoutAnAd) {
  std::vector<std::string> calls;
  // Checked without running a frame, so onclose has to run inside the call itself; the no-ad
  // callback stays unused.
  RLAdsManager::Instance()->ShowInters("胜利", [&] { calls.push_back("noad"); }, [&] { calls.push_back("onclose"); });
  EXPECT_EQ(calls, (std::vector<std::string>{"onclose"}));
  RLAdsManager::Instance()->ShowInters("失败", nullptr, nullptr);  // no callbacks is fine too
}

TEST_F(SdkRLAdsManagerTest, OnlyHidingTheBannerReachesTheChannel) {
  auto* rec = UseRecorder();
  RLAdsManager::Instance()->ShowBanner();
  RLAdsManager::Instance()->HideBanner();
  EXPECT_EQ(rec->hideBanner, 1);
  EXPECT_FALSE(RLAdsManager::Instance()->showDebug);
}

TEST_F(SdkRLAdsManagerTest, HidingTheBannerWithoutAnImplementationDoesNothing) {
  // With no implementation behind the facade, hiding must neither crash nor log a HideBanner line.
  TandriSdk::Instance()->ReplaceImplementationForTesting(nullptr);
  RLAdsManager::Instance()->HideBanner();
  EXPECT_FALSE(log.Contains("HideBanner"));
}

TEST_F(SdkRLAdsManagerTest, GameEventsGoOutAtLevelTen) {
  auto* rec = UseRecorder();
  RLAdsManager* ads = RLAdsManager::Instance();
  ads->DotEvent("UE", "view_show", "签到");
  ads->DotEvent("level", "level_id", int32_t{12});
  // 1.3f widened to double is about 1.29999995, yet the JSON must read 1.3, so the value is
  // encoded at float precision.
  ads->DotEvent("startAPP_loading", "loading_time", 1.3f);
  // A flat list read in twos: button pairs with 开始游戏 and view_show with 胜利, giving one event with
  // two properties.
  ads->DoEventMultiple("UE", {"button", "开始游戏", "view_show", "胜利"});
  EXPECT_EQ(rec->tracked, (std::vector<std::string>{
                              R"({"eventName":"UE","data":{"view_show":"签到"},"level":10})",
                              R"({"eventName":"level","data":{"level_id":12},"level":10})",
                              R"({"eventName":"startAPP_loading","data":{"loading_time":1.3},"level":10})",
                              R"({"eventName":"UE","data":{"button":"开始游戏","view_show":"胜利"},"level":10})",
                          }));
}

TEST_F(SdkRLAdsManagerTest, UserPropertiesTakeWholePairsAndObeyTheSwitch) {
  auto* rec = UseRecorder();
  // Three entries make one whole pair; the trailing fps_scope has no value and is dropped.
  RLAdsManager::Instance()->SetUserProp({"rc_musiclist", "vusk_list_defaultMX", "fps_scope"});
  EXPECT_EQ(rec->userProps, (std::vector<std::string>{R"({"rc_musiclist":"vusk_list_defaultMX"})"}));
  // A static switch, set back to true by the base fixture. While it is off, the request adds
  // nothing, so the count stays at 1.
  TandriSdk::UserPropertyIsEnable = false;
  RLAdsManager::Instance()->SetUserProp({"fps_scope", "60"});
  EXPECT_EQ(rec->userProps.size(), 1u);
}

}  // namespace
