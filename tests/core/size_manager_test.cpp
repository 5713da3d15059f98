/*
 * Checks how a size component fits its listed panels to the canvas and the safe area, how it
 * scales listed elements by a recorded screen size, and how a fitter sizes a strip to its
 * children. The fixture builds a canvas, a screen object below it and a size component on that
 * object. A test fills the lists first and then runs a frame, since the sizes are worked out
 * during that frame.
 */
#include "core_fixture.h"

#include "engine/core/application.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/canvas.h"
#include "game/core/size_manager.h"

namespace {

// A 1080 x 1920 screen whose top 100 pixels lie outside the safe area (a notch).
class SizeManagerTest : public CoreFixture {
protected:
  SizeManagerTest() {
    lb::Screen::SetSize(1080, 1920);
    lb::Screen::SetSafeArea({0, 0, 1080, 1820});
    lb::GameObject* root = lb::GameObject::CreateUI("Canvas");
    canvas = root->AddComponent<lb::Canvas>();
    root->AddComponent<lb::CanvasScaler>();
    screen = lb::GameObject::CreateUI("Screen", root->transform());
    fit = screen->AddComponent<SizeManager>();
    fit->canvas = canvas;
  }
  // The safe area and the recorded screen are static and would outlive the fixture, so both are
  // put back for later tests.
  ~SizeManagerTest() override {
    lb::Screen::SetSafeArea({});
    SizeManager::recordedScreen = nullptr;
  }
  lb::RectTransform* Panel(const char* name) {
    auto* r = lb::GameObject::CreateUI(name, screen->transform())->rectTransform();
    fit->list.push_back(r);
    return r;
  }

  lb::Canvas* canvas = nullptr;
  lb::GameObject* screen = nullptr;
  SizeManager* fit = nullptr;
};

TEST_F(SizeManagerTest, PanelsTakeTheCanvasAndTheSafeAreaInset) {
  fit->ifApply = true;
  lb::RectTransform* top = Panel("TopItems");
  lb::RectTransform* body = Panel("Home");
  lb::RectTransform* scroll = Panel("ScrollView");
  scroll->SetAnchoredPosition({0, -40});
  fit->btmItem = lb::GameObject::CreateUI("Bottom", screen->transform())->rectTransform();
  fit->btmItem->SetSizeDelta({1080, 200});
  engine.RunFrame();
  EXPECT_FLOAT_EQ(fit->width, 1080);
  EXPECT_FLOAT_EQ(fit->height, 1920);
  // The safe area ends at 1820 of 1920, so the top inset is 100 and the bottom one 0. The canvas
  // is as large as the screen here, so pixels and units agree.
  EXPECT_NEAR(fit->topUnits, 100, 1e-3);
  EXPECT_NEAR(fit->bottomUnits, 0, 1e-3);
  EXPECT_NEAR(top->offsetMax().y, -100, 1e-3);  // pulled down below the notch
  EXPECT_NEAR(body->offsetMax().y, 100, 1e-3);
  EXPECT_NEAR(top->rect().width, 1080, 1e-3);
  // The scroll area gives up the 200 of the bottom item and its own offset of 40, which leaves
  // 1680.
  EXPECT_NEAR(scroll->rect().height, 1920 - 200 - 40, 1e-3);
}

TEST_F(SizeManagerTest, WithoutTheSafeAreaOtherPanelsTakeTheFullHeight) {
  lb::RectTransform* body = Panel("Home");
  engine.RunFrame();
  EXPECT_NEAR(body->rect().height, 1920, 1e-3);
  EXPECT_NEAR(body->rect().width, 1080, 1e-3);
}

TEST_F(SizeManagerTest, ElementsScaleByTheRecordedScreenNeverAboveOne) {
  // Against the 1080 x 1920 canvas, 540 x 960 gives 0.5 both ways, and 1440 x 2560 would give 1.33
  // but is held at 1. For 1080 x 960 the ratios are 1 and 0.5, and the smaller one is used on both
  // axes. A zero size leaves the scale at 1.
  const struct { float w, h, scale; } cases[] = {{540, 960, 0.5f}, {1440, 2560, 1.f}, {1080, 960, 0.5f}, {0, 0, 1.f}};
  for (const auto& c : cases) {
    SizeManager::recordedScreen = [c] { return lb::Vector2{c.w, c.h}; };
    // Each round builds a new component after the recorded screen is replaced, so no scale from
    // the round before can carry over.
    auto* go = lb::GameObject::CreateUI("scaled", screen->transform());
    auto* m = go->AddComponent<SizeManager>();
    m->canvas = canvas;
    lb::Transform* x = lb::GameObject::CreateUI("x", go->transform())->transform();
    lb::Transform* y = lb::GameObject::CreateUI("y", go->transform())->transform();
    m->needToScaleX.push_back(x);
    m->needToScaleY.push_back(y);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(x->localScale().x, c.scale);
    EXPECT_FLOAT_EQ(x->localScale().y, 1.f);
    EXPECT_FLOAT_EQ(y->localScale().y, c.scale);
  }
}

TEST_F(SizeManagerTest, AFitterSizesItsStripToItsChildrenAtTheEndOfTheFrame) {
  auto* strip = lb::GameObject::CreateUI("strip", screen->transform());
  // The strip is switched off while it is filled, so that the fitter gets going with all three
  // cells in place.
  strip->SetActive(false);
  auto* fitter = strip->AddComponent<SizeFitter>();
  for (float w : {100.f, 200.f, 300.f})
    lb::GameObject::CreateUI("cell", strip->transform())->rectTransform()->SetSizeDelta({w, 50});
  strip->SetActive(true);
  engine.RunFrame();
  EXPECT_TRUE(fitter->ifUse);
  // The width is the sum of the cells, 100 + 200 + 300 = 600. The height of 100 does not come from
  // the cells, which are 50 high.
  EXPECT_EQ(strip->rectTransform()->sizeDelta(), (lb::Vector2{600, 100}));
}

}  // namespace
