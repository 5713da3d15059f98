/*
 * Checks where transforms and rects end up in the world after changes to their own values, their
 * parents or their order among siblings. Expected values are worked out by hand from small
 * hierarchies, and two parameterised suites run one body over a table of cases. The cache tests
 * read positions before making a change, because only a transform that has already been read can
 * return a stale result.
 */
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"

#include <gtest/gtest.h>

using namespace lb;

namespace {

// Compares with a tolerance, since rotations by 90 degrees leave small rounding errors in float.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TransformTest, WorldPoseComposesThroughParents) {
  Engine engine;
  Transform* root = GameObject::Create("root")->transform();
  Transform* child = GameObject::Create("child", root)->transform();
  root->SetPosition({10, 0, 0});
  root->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  root->SetLocalScale({2, 2, 2});
  child->SetLocalPosition({0, 0, 1});
  // Scale, then rotation, then translation: (0,0,1) doubles to (0,0,2), the yaw turns it to
  // (2,0,0), and adding the root's (10,0,0) gives 12.
  ExpectNear(child->position(), {12, 0, 0});  // forward of a 90 degree yaw is +x
  ExpectNear(child->InverseTransformPoint(child->position()), {0, 0, 0});

  // True keeps the world pose, so the root's scale of 2 moves into the child's own local scale.
  child->SetParent(nullptr, true);
  ExpectNear(child->position(), {12, 0, 0});
  ExpectNear(child->localScale(), {2, 2, 2});
  // False keeps the local values instead: local stays (12,0,0), and the world position is free to
  // change.
  child->SetParent(root, false);
  ExpectNear(child->localPosition(), {12, 0, 0});

  root->SetParent(child);  // a cycle is refused
  EXPECT_EQ(root->parent(), nullptr);
}

TEST(TransformTest, SiblingOrder) {
  Engine engine;
  Transform* root = GameObject::Create("root")->transform();
  Transform* a = GameObject::Create("a", root)->transform();
  Transform* b = GameObject::Create("b", root)->transform();
  b->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), b);
  // b moved to the front, which pushed a from index 0 to 1.
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  a->SetSiblingIndex(0);
  EXPECT_EQ(root->GetChild(0), a);
}

TEST(TransformTest, EulerRoundTrip) {
  for (Vector3 e : {Vector3{10, 20, 30}, Vector3{45, 0, 0}, Vector3{0, 270, 0}, Vector3{-30, 10, 5}}) {
    Vector3 back = Quaternion::Euler(e).EulerAngles();
    Quaternion a = Quaternion::Euler(e), b = Quaternion::Euler(back);
    // Compares rotations and not angles, because different Euler triples can describe one turn,
    // such as 270 and -90 degrees. A quaternion and its negative are also the same rotation, hence
    // the absolute value.
    float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(dot, 1.f, 1e-4f);
  }
}

// The fields are in the order the table below fills them. The world rect is given by its
// lower-left corner and its size.
struct RectCase {
  Vector2 amin, amax, pivot, pos, size;
  Rect expectedWorld;
};

class RectLayoutTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectLayoutTest, AnchorsPivotAndSizePlaceTheRect) {
  Engine engine;
  GameObject* canvas = GameObject::CreateUI("canvas");
  auto* crt = canvas->rectTransform();
  // With the pivot at the lower-left, the canvas covers (0,0) to (1080,1920) in world space, so
  // expected values read as plain canvas coordinates.
  crt->SetPivot({0, 0});
  crt->SetSizeDelta({1080, 1920});
  auto* rt = GameObject::Create("img", crt)->rectTransform();
  ASSERT_NE(rt, nullptr);  // a child of a rect gets a rect
  const RectCase& c = GetParam();
  rt->SetAnchorMin(c.amin);
  rt->SetAnchorMax(c.amax);
  rt->SetPivot(c.pivot);
  rt->SetAnchoredPosition(c.pos);
  rt->SetSizeDelta(c.size);
  Rect w = rt->worldRect();
  EXPECT_NEAR(w.x, c.expectedWorld.x, 1e-3f);
  EXPECT_NEAR(w.y, c.expectedWorld.y, 1e-3f);
  EXPECT_NEAR(w.width, c.expectedWorld.width, 1e-3f);
  EXPECT_NEAR(w.height, c.expectedWorld.height, 1e-3f);
}

// Size delta adds to the span between the anchors. In the last case the width is 1080 - 40 = 1040,
// centred on x = 540, so the left edge is 20. In the third the anchor is the top-left (0,1920):
// the offset puts the rect's top at 1890, and its height of 100 puts the bottom at 1790.
INSTANTIATE_TEST_SUITE_P(Cases, RectLayoutTest, ::testing::Values(
    RectCase{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {490, 935, 100, 50}},
    RectCase{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
    RectCase{{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {20, 1790, 200, 100}},
    RectCase{{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 120}, {20, 10, 1040, 120}}));

TEST(RectTransformTest, OffsetsMoveEdgesOnly) {
  Engine engine;
  auto* canvas = GameObject::CreateUI("canvas")->rectTransform();
  canvas->SetSizeDelta({1000, 1000});
  auto* rt = GameObject::Create("r", canvas)->rectTransform();
  rt->Stretch();
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  Rect r = rt->rect();
  // 1000 less 10 on the left and 30 on the right; the height loses 20 and 40 in the same way.
  EXPECT_FLOAT_EQ(r.width, 960);
  EXPECT_FLOAT_EQ(r.height, 940);
  Rect w = rt->worldRect();
  // The canvas reaches from -500 to 500, so the offset minimum (10,20) lands on (-490,-480).
  EXPECT_FLOAT_EQ(w.x, -490);  // canvas pivot is its centre
  EXPECT_FLOAT_EQ(w.y, -480);
  EXPECT_EQ(rt->offsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(rt->offsetMax(), (Vector2{-30, -40}));
}

}  // namespace

// World matrices are cached per transform: every kind of change above a transform that has
// already been read must still reach it.
struct CacheCase {
  // Also becomes the test's name, so it must differ from case to case.
  const char* change;
  // A plain function pointer, so the lambdas in the table cannot capture and must work through the
  // three transforms passed in.
  void (*apply)(Transform* grand, Transform* parent, Transform* other);
  Vector3 expected;  // world position of the leaf at local (0, 0, 1) after the change
};

class WorldCacheTest : public ::testing::TestWithParam<CacheCase> {};

TEST_P(WorldCacheTest, AChangeAboveAReadTransformReachesIt) {
  Engine engine;
  Transform* grand = GameObject::Create("grand")->transform();
  Transform* parent = GameObject::Create("parent", grand)->transform();
  Transform* leaf = GameObject::Create("leaf", parent)->transform();
  Transform* other = GameObject::Create("other")->transform();
  other->SetPosition({0, 100, 0});
  leaf->SetLocalPosition({0, 0, 1});
  ExpectNear(leaf->position(), {0, 0, 1});
  ExpectNear(other->position(), {0, 100, 0});  // every matrix read once, so all are cached
  GetParam().apply(grand, parent, other);
  ExpectNear(leaf->position(), GetParam().expected);
}

// A reparented transform keeps its local values here, so the leaf takes on the new parent's height
// of 100. The case after it moves that new parent too, which fails if changes still travel only
// along the old parent's links. The last case guards the other side: an unrelated move must leave
// the leaf alone.
INSTANTIATE_TEST_SUITE_P(Changes, WorldCacheTest, ::testing::Values(
    CacheCase{"grandparent moves", [](Transform* g, Transform*, Transform*) { g->SetPosition({5, 0, 0}); }, {5, 0, 1}},
    CacheCase{"parent turns", [](Transform*, Transform* p, Transform*) { p->SetLocalRotation(Quaternion::Euler(0, 90, 0)); }, {1, 0, 0}},
    CacheCase{"grandparent scales", [](Transform* g, Transform*, Transform*) { g->SetLocalScale({3, 3, 3}); }, {0, 0, 3}},
    CacheCase{"parent moves under another", [](Transform*, Transform* p, Transform* o) { p->SetParent(o, false); }, {0, 100, 1}},
    CacheCase{"the new parent moves later", [](Transform*, Transform* p, Transform* o) { p->SetParent(o, false); o->SetPosition({0, 50, 0}); }, {0, 50, 1}},
    CacheCase{"an unrelated object moves", [](Transform*, Transform*, Transform* o) { o->SetPosition({7, 7, 7}); }, {0, 0, 1}}),
    [](const auto& info) {
      std::string n = info.param.change;
      // GoogleTest accepts only letters, digits and underscores in the names of parameterised
      // tests.
      for (char& ch : n) if (ch == ' ') ch = '_';
      return n;
    });

TEST(RectTransformTest, AParentsNewSizeMovesChildrenAlreadyRead) {
  Engine engine;
  auto* canvas = GameObject::CreateUI("canvas")->rectTransform();
  canvas->SetPivot({0, 0});
  canvas->SetSizeDelta({1000, 1000});
  auto* panel = GameObject::Create("panel", canvas)->rectTransform();
  panel->Stretch();
  auto* corner = GameObject::Create("corner", panel)->rectTransform();
  corner->SetAnchors({1, 1}, {1, 1});
  corner->SetSizeDelta({10, 10});
  // The corner is anchored to the panel's upper right at 1000 and centred there, so its 10 units
  // begin at 995.
  EXPECT_FLOAT_EQ(corner->worldRect().x, 995);
  canvas->SetSizeDelta({600, 800});  // two levels up: the panel stretches, the corner follows
  EXPECT_FLOAT_EQ(corner->worldRect().x, 595);
  EXPECT_FLOAT_EQ(corner->worldRect().y, 795);
  panel->SetPivot({1, 1});  // moves nothing: the panel still fills the canvas
  EXPECT_FLOAT_EQ(corner->worldRect().x, 595);
  // Pulls the panel's right edge from 600 to 500, and the corner's left edge with it to 495.
  panel->SetOffsetMax({-100, 0});
  EXPECT_FLOAT_EQ(corner->worldRect().x, 495);
}
