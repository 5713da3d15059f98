// The frame's layout pass reaches every group and fitter below a canvas, however deep, and
// skips those under an object switched off.
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "screen_fixture.h"

namespace lb::testing {
namespace {

class LayoutPassTest : public ScreenTest {
protected:
  RectTransform* Node(const char* name, Transform* parent) { return GameObject::CreateUI(name, parent)->rectTransform(); }
  // A column of two rows under parent; returns the second row.
  RectTransform* Column(Transform* parent) {
    RectTransform* list = Node("list", parent);
    list->SetSizeDelta({300, 500});
    auto* g = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    g->childForceExpandHeight = false;
    for (int i = 0; i < 2; ++i) {
      RectTransform* row = Node("row", list);
      row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 40;
    }
    return dynamic_cast<RectTransform*>(list->GetChild(1));
  }
  static float Top(RectTransform* rt) {
    Vector3 c[4];
    rt->GetWorldCorners(c);
    return c[1].y;
  }
};

TEST_F(LayoutPassTest, GroupsDeepInTheTreeAreArrangedAndSwitchedOffOnesWait) {
  GameObject* cg = GameObject::CreateUI("Canvas");
  cg->AddComponent<Canvas>();
  Transform* plain = Node("plain", cg->transform());
  Node("leaf", plain);
  RectTransform* deep = Column(Node("inner", Node("outer", cg->transform())));
  RectTransform* off = Column(Node("off", cg->transform()));
  off->parent()->parent()->gameObject()->SetActive(false);
  const float offBefore = Top(off);
  Frames(1);
  RectTransform* list = dynamic_cast<RectTransform*>(deep->parent());
  EXPECT_NEAR(Top(list) - Top(deep), 40, 0.01f);  // the second row sits under the first
  EXPECT_FLOAT_EQ(deep->rect().width, 300);
  EXPECT_FLOAT_EQ(Top(off), offBefore);
  off->parent()->parent()->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_NEAR(Top(dynamic_cast<RectTransform*>(off->parent())) - Top(off), 40, 0.01f);
  // A group added to a subtree that had none is arranged from the next frame on.
  RectTransform* late = Column(plain);
  Frames(1);
  EXPECT_NEAR(Top(dynamic_cast<RectTransform*>(late->parent())) - Top(late), 40, 0.01f);
}

}  // namespace
}  // namespace lb::testing
