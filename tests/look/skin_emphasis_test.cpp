// The skin screen's large card: the skin in use on opening, the touched card after, and the
// card Set puts on; going back to the level wears the skin in use.
#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "game/flow/game_manager.h"
#include "game/look/skin.h"
#include "game/player/stored_keys.h"
#include "tests/look/look_fixture.h"

namespace {

class SkinEmphasis : public LookTest {
protected:
  SkinEmphasis() {
    GameManager::Instance()->playerCenter = std::make_unique<PlayerCenter>();
    PlayerCenter::ApplyBallSkin = [this](EnumSkinType s) { ball = PlayerCenter::SkinTexture(s); };
  }
  // Which cards are large (full size, ring shown); the rest must be at 0.85 with no ring.
  std::string Large() {
    std::string large;
    Skin* s = Skin::Instance;
    for (auto& c : s->SkinUIItems) {
      const lb::Vector2 size = c->gameObject()->rectTransform()->sizeDelta();
      const bool ring = c->transform()->GetChild(0)->gameObject()->GetComponent<lb::Image>()->enabled();
      if (size.x == s->size_x && size.y == s->size_y && ring) large += SkinTypeName(c->skinName) + std::string(" ");
      else EXPECT_TRUE(size.x == 0.85f * s->size_x && size.y == 0.85f * s->size_y && !ring) << SkinTypeName(c->skinName);
    }
    return large;
  }
  SkinUIItem* Card(int i) { return Skin::Instance->SkinUIItems[static_cast<size_t>(i)].Get(); }
  std::string ball = "(untouched)";
};

TEST_F(SkinEmphasis, TheSkinInUseOpensLargeTheTouchedCardFollowsAndSetPutsItOn) {
  SkinPlayer()->SetSkin(EnumSkinType::Basketball);
  OpenSkin();
  engine_->RunFrames(2);
  EXPECT_FLOAT_EQ(Skin::Instance->size_x, 310);
  EXPECT_EQ(Large(), "Basketball ");
  EXPECT_EQ(Skin::Instance->newEleIdx, 1);

  Card(2)->OnTouch();
  EXPECT_EQ(Large(), "Soccer ");
  EXPECT_EQ(Skin::Instance->originalEleIdx, 1);
  EXPECT_EQ(ball, "03.皮肤/球/Soccer");  // previewed, not put on
  EXPECT_EQ(Stored::GetString("SkinName", ""), "Basketball");
  Skin::Instance->SetContent(0);
  EXPECT_EQ(Large(), "DefaultSkin ");
  Skin::Instance->Set(true);
  EXPECT_EQ(Stored::GetString("SkinName", ""), "DefaultSkin");

  Card(1)->OnTouch();
  Skin::Instance->ReturnGame();
  EXPECT_EQ(ball, "");  // the preview gives way to the skin in use
  CloseSkin();
  OpenSkin();
  engine_->RunFrames(1);
  EXPECT_EQ(Large(), "DefaultSkin ");
}

}  // namespace
