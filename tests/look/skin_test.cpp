// Skins: the first run wears the default, a preview never outlives the screen, and the skin
// put on is the one stored and worn after a restart.
#include <gtest/gtest.h>

#include "game/flow/game_manager.h"
#include "game/look/skin.h"
#include "game/player/stored_keys.h"
#include "tests/look/look_fixture.h"

namespace {

class SkinTest : public LookTest {
protected:
  SkinTest() { Wire(); }
  void Wire() {
    GameManager::Instance()->playerCenter = std::make_unique<PlayerCenter>();
    PlayerCenter::ApplyBallSkin = [this](EnumSkinType s) { ball = PlayerCenter::SkinTexture(s); };
  }
  SkinUIItem* Card(const char* name) {
    for (auto& c : Skin::Instance->SkinUIItems)
      if (c && std::string(SkinTypeName(c->skinName)) == name) return c.Get();
    return nullptr;
  }
  std::string ball = "(untouched)";
};

TEST_F(SkinTest, PreviewEndsWithTheScreenAndThePutOnSkinSurvivesARestart) {
  PlayerCenter* pc = SkinPlayer();
  EXPECT_EQ(pc->SkinName, EnumSkinType::DefaultSkin);
  OpenSkin();
  engine_->RunFrames(2);
  ASSERT_EQ(Skin::Instance->SkinUIItems.size(), 3u);
  EXPECT_TRUE(Card("DefaultSkin")->InUse->activeSelf());
  EXPECT_FALSE(Card("DefaultSkin")->Use->activeSelf());
  EXPECT_FALSE(Card("Soccer")->InUse->activeSelf());

  Card("Soccer")->OnTouch();
  EXPECT_EQ(ball, "03.皮肤/球/Soccer");
  EXPECT_TRUE(Card("Soccer")->selected->activeSelf());
  CloseSkin();
  EXPECT_EQ(ball, "");
  EXPECT_EQ(Stored::GetString("SkinName", "DefaultSkin"), "DefaultSkin");
  EXPECT_FALSE(Skin::Instance->selectItem);

  OpenSkin();
  engine_->RunFrames(1);
  Card("Basketball")->SelectNewSkin();
  EXPECT_EQ(Stored::GetString("SkinName", ""), "Basketball");
  EXPECT_TRUE(Card("Basketball")->InUse->activeSelf());
  EXPECT_TRUE(Card("DefaultSkin")->Use->activeSelf());
  CloseSkin();
  EXPECT_EQ(ball, "03.皮肤/球/Basketball");

  Restart();
  Wire();
  EXPECT_EQ(SkinPlayer()->SkinName, EnumSkinType::Basketball);
  SkinPlayer()->SetSkin(SkinPlayer()->SkinName);
  EXPECT_EQ(ball, "03.皮肤/球/Basketball");
  EXPECT_EQ(SkinPlayer()->skin.itemName, "1");
}

}  // namespace
