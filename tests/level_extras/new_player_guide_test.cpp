// The guide's pieces on their own: the countdown text, the sliding arrows and the tap hint.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/input/event_system.h"
#include "engine/ui/canvas.h"
#include "game/level_extras/new_player_guide.h"

namespace {

// Drives the guide's pieces through a simulated clock of a hundredth of a second per frame under a
// root 300 wide, from which the arrows take their distances. The countdown and the arrows are set
// up while inactive and then shown, because showing them is what starts them. The last test sends
// pointer events to the button's relay by hand and follows the two confirms to the root itself.
struct Guide : ::testing::Test {
  lb::Engine engine{lb::EngineConfig{.simulated = true, .frameDt = 0.01}};
  lb::GameObject* root = lb::GameObject::CreateUI("Root");
  Guide() { root->rectTransform()->SetSizeDelta({300, 100}); }
};

TEST_F(Guide, TheCountdownCountsThreeTwoOneAndRestartsAtThreeWhenShownAgain) {
  lb::GameObject* go = lb::GameObject::CreateUI("Count", root->transform());
  auto* text = go->AddComponent<TextSlot>();
  go->SetActive(false);
  auto* guide = go->AddComponent<NewPlayerGuide>();
  guide->Text = text;
  go->SetActive(true);
  engine.RunSeconds(0.5);
  EXPECT_EQ(text->text(), "3");
  const float half = go->GetComponent<lb::CanvasGroup>()->alpha;
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.9f);  // fading in over the second
  engine.RunSeconds(1);
  EXPECT_EQ(text->text(), "2");
  engine.RunSeconds(1);
  EXPECT_EQ(text->text(), "1");
  // Hidden in the middle of the count, at 2.5 s, so a guide that merely resumed would not show 3
  // again.
  go->SetActive(false);
  go->SetActive(true);
  engine.RunSeconds(0.2);
  EXPECT_EQ(text->text(), "3");
  engine.RunSeconds(3);
  EXPECT_EQ(text->text(), "1");  // it counts once, it does not loop
}

TEST_F(Guide, ArrowsSlideTheirWayAndRepeatFromTheStart) {
  struct Case {
    ArrowEffect::Dir dir;
    float start, atHalf, atOneAndHalf;
  } cases[] = {
      {ArrowEffect::left, 0, -150, -150},   // one parent width (300) to the left in 1 s, again
      {ArrowEffect::right, 0, 150, 150},
      {ArrowEffect::middle, -60, 0, 0},     // a fifth of the width to either side, there and back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.dir));
    lb::GameObject* go = lb::GameObject::CreateUI("Arrow", root->transform());
    go->SetActive(false);
    auto* arrow = go->AddComponent<ArrowEffect>();
    arrow->Direction = c.dir;
    go->SetActive(true);
    // No frame has run yet, so the start position must be set by the showing itself.
    EXPECT_FLOAT_EQ(go->rectTransform()->anchoredPosition().x, c.start);
    engine.RunSeconds(0.5);
    // A side arrow covers 300 in a second, 3 per frame, so the tolerance of 4 allows for one
    // frame's difference.
    EXPECT_NEAR(go->rectTransform()->anchoredPosition().x, c.atHalf, 4);
    engine.RunSeconds(1);
    EXPECT_NEAR(go->rectTransform()->anchoredPosition().x, c.atOneAndHalf, 4);
    lb::Destroy(go);
    engine.RunFrame();
  }
}

TEST_F(Guide, TheMiddleArrowSwingsOutAndBack) {
  lb::GameObject* go = lb::GameObject::CreateUI("Arrow", root->transform());
  go->SetActive(false);
  go->AddComponent<ArrowEffect>()->Direction = ArrowEffect::middle;
  go->SetActive(true);
  // This stops just short of the turn at one second, where the arrow is furthest out; half a
  // second later it crosses the middle on its way back.
  engine.RunSeconds(0.995);
  EXPECT_NEAR(go->rectTransform()->anchoredPosition().x, 60, 2);
  engine.RunSeconds(0.5);
  EXPECT_NEAR(go->rectTransform()->anchoredPosition().x, 0, 2);
}

TEST_F(Guide, TwoConfirmsDismissFirstTheTapHintThenTheGuide) {
  lb::GameObject* tap = lb::GameObject::CreateUI("Tap", root->transform());
  lb::GameObject* holder = lb::GameObject::CreateUI("Row", root->transform());
  lb::GameObject* btn = lb::GameObject::CreateUI("btn", holder->transform());
  auto* leading = root->AddComponent<NewPlayerLeading>();
  leading->Tap = tap;
  // The component finds the button and gives it its relay by itself; the test adds neither link.
  engine.RunFrame();
  ASSERT_EQ(leading->btn.Get(), btn);  // found among the children, however deep
  lb::PointerEventData e;
  auto* relay = btn->GetComponent<NewPlayerLeadingButton>();
  ASSERT_NE(relay, nullptr);
  relay->OnPointerDown(e);
  engine.RunSeconds(0.2);
  EXPECT_NEAR(btn->transform()->localScale().x, 0.8f, 1e-3);
  relay->OnPointerUp(e);
  engine.RunSeconds(0.05);
  EXPECT_TRUE(tap->activeSelf());  // only once the button is back to full size
  engine.RunSeconds(0.1);
  EXPECT_NEAR(btn->transform()->localScale().x, 1.f, 1e-3);
  EXPECT_FALSE(tap->activeSelf());
  EXPECT_TRUE(root->activeSelf());
  // Press and release come with no frame between them, and the confirm must still count. The tap
  // hint is already hidden, so this time the root goes.
  relay->OnPointerDown(e);
  relay->OnPointerUp(e);
  engine.RunSeconds(0.3);
  EXPECT_FALSE(root->activeSelf());
}

}  // namespace
