// The desktop host's ad card: the game behind it is paused while it plays, and the events
// reach the channel in a network's order once it is over.
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/desktop_native_host.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"
#include "game/flow/ad_card.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Keeps each message as "adType:eventType", so one vector comparison checks both the kind and the
// order of the events. A member absent from the JSON gives an empty half instead of an exception.
struct Inbox : lb::Component, lb::MessageReceiver {
  std::vector<std::string> events;
  bool ReceiveMessage(const std::string&, const std::string& argument) override {
    auto j = nlohmann::json::parse(argument);
    events.push_back(j.value("adType", "") + ":" + j.value("eventType", ""));
    return true;
  }
};

TEST(AdCardScreen, PausesTheGameWhileItPlaysAndThenPaysOut) {
  lb::Engine engine{lb::EngineConfig{.simulated = true, .frameDt = 0.1}};
  lb::test::TempFolder dir;
  ASSERT_TRUE(lb::render::UseOffscreen(1080, 1920));
  lb::Screen::SetSize(1080, 1920);
  lb::DesktopNativeHost::Settings s;
  s.dataFolder = dir.path();
  auto host = std::make_shared<lb::DesktopNativeHost>(s);
  lb::NativeBridge::SetHost(host);
  AdCard::Install();
  // The inbox has to sit on an object with the host's callback name, because that is where the ad
  // events are delivered.
  auto* inbox = lb::GameObject::Create(lb::DesktopNativeHost::kCallbackObject)->AddComponent<Inbox>();

  lb::NativeObject ads = host->Invoke({lb::DesktopNativeHost::kAdBridgeClass, 0}, true, "getInstance", {}).AsObject();
  host->Invoke(ads, false, "showRewardAd", {"sliders"});
  // One second in, the card must still be up. Three more seconds later it must be gone, so its
  // whole life has to fit in those four.
  engine.RunSeconds(1);
  EXPECT_EQ(lb::Time::timeScale(), 0.f) << "the level behind the card is paused";
  EXPECT_TRUE(lb::AudioListener::pause());
  ASSERT_NE(lb::GameObject::Find("AdCard"), nullptr);
  const std::string path = std::string(LB_BINARY_DIR) + "/ad_card.png";
  ASSERT_TRUE(lb::render::SaveScreenshot(path));
  auto shot = lb::Texture2D::LoadFile(path);
  ASSERT_TRUE(shot);
  // The gold title on the card's dark face (the only gold on the screen).
  int gold = 0;
  // Samples the middle of the 1080 by 1920 picture, 240 columns by 280 rows around the centre,
  // since the title's exact place doesn't matter.
  for (int x = 300; x < 780; x += 2) {
    for (int y = 400; y < 1520; y += 4) {
      lb::Color c = shot->GetPixel(x, y);
      // Adds 1 for a pixel with strong red and green but weak blue; white text fails on the blue
      // limit.
      gold += c.r > 0.8f && c.g > 0.6f && c.b < 0.5f;
    }
  }
  EXPECT_GT(gold, 10);
  // The reward and the close must not have arrived yet, or the player would be paid before the
  // card ended.
  EXPECT_EQ(inbox->events, (std::vector<std::string>{"reward:onAdReady", "reward:onAdShow"}));

  engine.RunSeconds(3);
  EXPECT_EQ(lb::Time::timeScale(), 1.f);
  EXPECT_FALSE(lb::AudioListener::pause());
  EXPECT_EQ(lb::GameObject::Find("AdCard"), nullptr);
  EXPECT_EQ(inbox->events,
            (std::vector<std::string>{"reward:onAdReady", "reward:onAdShow", "reward:onAdReward", "reward:onAdClose"}));
  lb::NativeBridge::SetHost(nullptr);
  lb::render::Close();
}

}  // namespace
