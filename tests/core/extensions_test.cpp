/*
 * Checks the small helpers game code uses on floats, transforms, UI rectangles and visibility. The
 * float test stands alone; the others create objects in the scene that CoreFixture sets up, change
 * them through a helper and read them back.
 */
#include "core_fixture.h"

#include "engine/core/application.h"
#include "engine/core/rect_transform.h"
#include "engine/render/camera.h"
#include "game/core/extensions.h"

namespace {

// The limit itself does not count as zero: 0.00099 does, 0.001 does not, and the sign makes no
// difference.
TEST(StaticUtlisTest, FloatIsZeroBelowOneThousandthOnly) {
  const struct { float v; bool zero; } cases[] = {
      {0.f, true}, {0.00099f, true}, {-0.00099f, true}, {0.001f, false}, {-0.001f, false}, {1.f, false}};
  for (const auto& c : cases) EXPECT_EQ(StaticUtlis::FloatIsZero(c.v), c.zero) << c.v;
}

class ExtensionsTest : public CoreFixture {};

TEST_F(ExtensionsTest, OneCoordinateHelpersKeepTheOthers) {
  lb::Transform* t = lb::GameObject::Create("t")->transform();
  t->SetLocalPosition({1, 2, 3});
  // Each call must leave the other two coordinates alone; one that reset them would spoil the
  // final 7, 8, 9.
  TransformExtension::SetLocalPositionX(t, 7);
  TransformExtension::SetLocalPositionY(t, 8);
  TransformExtension::SetLocalPositionZ(t, 9);
  EXPECT_EQ(t->localPosition(), (lb::Vector3{7, 8, 9}));
  lb::RectTransform* r = lb::GameObject::CreateUI("r")->rectTransform();
  r->SetAnchoredPosition({1, 2});
  RectTransformExtension::SetAnchoredPositionX(r, 5);
  RectTransformExtension::SetAnchoredPositionY(r, -6);
  EXPECT_EQ(r->anchoredPosition(), (lb::Vector2{5, -6}));
  // A preset moves both anchors to the same point, with y counted upwards, so top left is (0, 1).
  // The two numbers become the anchored position.
  RectTransformExtensions::SetAnchor(r, AnchorPresets::TopLeft, 10, -20);
  EXPECT_EQ(r->anchorMin(), (lb::Vector2{0, 1}));
  EXPECT_EQ(r->anchorMax(), (lb::Vector2{0, 1}));
  EXPECT_EQ(r->anchoredPosition(), (lb::Vector2{10, -20}));
  EXPECT_EQ(RectTransformExtensions::AnchorPoint(AnchorPresets::BottomRight), (lb::Vector2{1, 0}));
}

TEST_F(ExtensionsTest, VisibleWhenAnyCornerProjectsInsideTheScreen) {
  lb::GameObject* camGo = lb::GameObject::Create("cam");
  auto* cam = camGo->AddComponent<lb::Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 5;
  camGo->transform()->SetPosition({0, 0, -10});
  lb::RectTransform* r = lb::GameObject::CreateUI("tile")->rectTransform();
  r->SetSizeDelta({1, 1});
  EXPECT_TRUE(RendererExtension::IsVisibleFrom(r, cam));
  // Moved so far sideways that no corner of the 1 by 1 tile is left in view.
  r->SetLocalPosition({100, 0, 0});
  EXPECT_FALSE(RendererExtension::IsVisibleFrom(r, cam));
  // Without a camera the answer is false, so callers need no check of their own.
  EXPECT_FALSE(RendererExtension::IsVisibleFrom(r, nullptr));
}

}  // namespace
