// What the canvas draws: positions through the scaler, fills, masks, groups and order.
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace lb::testing {
namespace {

// match says which side sets the scale: 0 takes the width, 1 the height, and values between blend
// the two.
struct ScaleCase { int w, h; float match; };

class CanvasScale : public UITest, public ::testing::WithParamInterface<ScaleCase> {
protected:
  // The size has to be in place before the base class sets up the test, which is why it comes
  // first.
  void SetUp() override {
    width_ = GetParam().w;
    height_ = GetParam().h;
    UITest::SetUp();
  }
};

TEST_P(CanvasScale, ImageColourAtItsPredictedCentre) {
  scaler_->matchWidthOrHeight = GetParam().match;
  Image* img = Box("img", {200, -300}, {160, 120}, Color::Hex(0x33CC66));
  Frames(1);
  float w = static_cast<float>(width_), h = static_cast<float>(height_);
  // The two ratios are blended as logarithms, so half and half gives their geometric mean. For
  // 1200 x 1920 the ratios are 1.111 and 1, and the scale is about 1.054.
  float s = std::pow(2.f, Mathf::LerpUnclamped(std::log2(w / 1080.f), std::log2(h / 1920.f), GetParam().match));
  EXPECT_NEAR(canvas_->scaleFactor(), s, 1e-4f);
  Vector2 c{w / 2 + 200 * s, h / 2 - 300 * s};
  EXPECT_TRUE(Near(ScreenPixel(c), img->color));
  // The image reaches 80 by 60 units from its centre. 78 and 58 fall just inside the corner and 84
  // just outside the side, so a wrong size or scale shows as well as a wrong place.
  EXPECT_TRUE(Near(ScreenPixel({c.x + 78 * s, c.y + 58 * s}), img->color));
  EXPECT_FALSE(Near(ScreenPixel({c.x + 84 * s, c.y}), img->color));
  // The canvas's world space is screen pixels.
  Vector3 corners[4];
  img->rectTransform()->GetWorldCorners(corners);
  EXPECT_NEAR(corners[0].x, c.x - 80 * s, 0.01f);
  EXPECT_NEAR(corners[0].y, c.y - 60 * s, 0.01f);
}

// 540 x 960 has the reference shape and scales by 0.5 either way. 720 x 1600 does not: by width it
// gives 0.667, by height 0.833.
INSTANTIATE_TEST_SUITE_P(Sizes, CanvasScale,
                         ::testing::Values(ScaleCase{1080, 1920, 0}, ScaleCase{540, 960, 0}, ScaleCase{720, 1600, 0},
                                           ScaleCase{720, 1600, 1}, ScaleCase{1200, 1920, 0.5f}));

// Counts the pixels near the colour in a rectangle whose right and lower-bound-to-upper ends x1
// and y1 are left out, so a 400 wide range reads exactly 400 columns.
int CountColour(int x0, int y0, int x1, int y1, Color c) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (ScreenTest::Near(render::ReadPixel(x, y), c, 0.05f)) ++n;
  return n;
}

// What origin means depends on the method. For Horizontal, 0 fills from the left and 1 from the
// right.
struct FillCase { Image::FillMethod method; int origin; };

class FilledImage : public UITest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FilledImage, HalfFillCoversHalf) {
  Image* img = Box("fill", {0, 0}, {400, 400}, Color::Hex(0xFF8800));
  img->type = Image::Type::Filled;
  img->fillMethod = GetParam().method;
  img->fillOrigin = GetParam().origin;
  img->fillAmount = 0.5f;
  Frames(1);
  // 540 and 960 are taken as the middle of the screen, so the 400 pixel image starts at 340, 760.
  int x0 = 540 - 200, y0 = 960 - 200;
  int covered = CountColour(x0, y0, x0 + 400, y0 + 400, img->color);
  // Half of 160000 pixels is 80000, and 1600 either way is allowed for the edge pixels of the cut.
  // The radial methods must meet it too: at half fill they also cover half of a square.
  EXPECT_NEAR(covered, 400 * 400 / 2, 400 * 400 / 100) << "covered " << covered << " method " << static_cast<int>(GetParam().method);
  if (GetParam().method == Image::FillMethod::Horizontal) {
    // From the left: the left quarter is filled, the right quarter is not.
    bool fromLeft = GetParam().origin == 0;
    EXPECT_EQ(Near(Pixel(x0 + 100, 960), img->color), fromLeft);
    EXPECT_EQ(Near(Pixel(x0 + 300, 960), img->color), !fromLeft);
  }
  img->fillAmount = 0;
  Frames(1);
  // No tolerance here: an empty fill must not leave even a thin line.
  EXPECT_EQ(CountColour(x0, y0, x0 + 400, y0 + 400, img->color), 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, FilledImage,
                         ::testing::Values(FillCase{Image::FillMethod::Horizontal, 0}, FillCase{Image::FillMethod::Horizontal, 1},
                                           FillCase{Image::FillMethod::Vertical, 0}, FillCase{Image::FillMethod::Radial360, 2},
                                           FillCase{Image::FillMethod::Radial180, 0}, FillCase{Image::FillMethod::Radial90, 0}));

TEST_F(UITest, DrawOrderFollowsHierarchyThenSortingOrder) {
  Box("under", {0, 0}, {300, 300}, Color::Red());
  Box("over", {0, 0}, {100, 100}, Color::Blue());
  Frames(1);
  EXPECT_TRUE(Near(ScreenPixel(Centre()), Color::Blue()));
  // A second canvas with a higher sorting order draws on top of the first.
  GameObject* top = GameObject::CreateUI("Top");
  auto* c2 = top->AddComponent<Canvas>();
  // The sorting order outranks the order in the hierarchy, in both directions. At -5 the small
  // green box is covered by the first canvas again, although it was added last.
  c2->sortingOrder = 5;
  Box("topmost", {0, 0}, {50, 50}, Color::Green(), top->transform());
  Frames(1);
  EXPECT_TRUE(Near(ScreenPixel(Centre()), Color::Green()));
  c2->sortingOrder = -5;
  Frames(1);
  EXPECT_TRUE(Near(ScreenPixel(Centre()), Color::Blue()));
}

TEST_F(UITest, MaskClipsChildrenAndGroupFadesThem) {
  Image* frame = Box("mask", {0, 0}, {200, 200}, Color::White());
  frame->gameObject()->AddComponent<RectMask2D>();
  Box("inside", {0, 0}, {600, 600}, Color::Red(), frame->transform());
  Frames(1);
  EXPECT_TRUE(Near(ScreenPixel(Centre()), Color::Red()));
  // 150 is past the mask's edge at 100 but well inside the child's 300, so black here can only
  // come from clipping.
  EXPECT_TRUE(Near(ScreenPixel({Centre().x + 150, Centre().y}), Color::Black()));  // outside the mask
  auto* group = frame->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  Frames(1);
  // The white frame and the red child are each half transparent: red over grey over black.
  EXPECT_TRUE(Near(ScreenPixel(Centre()), Color{0.75f, 0.25f, 0.25f, 1}, 0.05f));
}

TEST_F(UITest, NativeSizeAndLayoutGroupsPlaceChildren) {
  auto tex = std::make_shared<Texture2D>(64, 32, Color::White());
  Image* img = Box("native", {0, 0}, {10, 10}, Color::White());
  img->sprite = Sprite::Create(tex);
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->rect().size(), (Vector2{64, 32}));

  GameObject* list = GameObject::CreateUI("List", root());
  list->rectTransform()->SetSizeDelta({400, 100});
  auto* column = list->AddComponent<VerticalLayoutGroup>();
  column->spacing = 10;
  // The first two are the sides and the third is the top, as the checks show: rows are 400 - 5 - 5
  // = 390 wide and start 20 down.
  column->padding = {5, 5, 20, 0};
  column->childForceExpandHeight = false;
  auto* fit = list->AddComponent<ContentSizeFitter>();
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) {
    Image* row = Box("row", {0, 0}, {50, 50}, Color::White(), list->transform());
    row->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 40;
    rows.push_back(row->rectTransform());
  }
  // Lays out at once, so the sizes can be read without running a frame.
  LayoutRebuilder::ForceRebuildLayoutImmediate(list->rectTransform());
  // The fitter replaces the height of 100 by that of the content: 20 + 120 + 20 = 160.
  EXPECT_FLOAT_EQ(list->rectTransform()->rect().height, 20 + 3 * 40 + 2 * 10);
  for (int i = 0; i < 3; ++i) {
    Rect r = rows[static_cast<size_t>(i)]->rect();
    EXPECT_FLOAT_EQ(r.width, 390);
    EXPECT_FLOAT_EQ(r.height, 40);
    // Rows run downwards from the top padding.
    Vector3 c[4];
    rows[static_cast<size_t>(i)]->GetWorldCorners(c);
    Vector3 top[4];
    list->rectTransform()->GetWorldCorners(top);
    // Corner 1 is the top left. Row tops lie a row and a gap apart, at 20, 70 and 120 below the
    // top of the list.
    EXPECT_NEAR(top[1].y - c[1].y, 20 + 50 * i, 0.01f);
  }

  GameObject* grid = GameObject::CreateUI("Grid", root());
  // Three columns need 3 * 100 + 2 * 10 = 320 and fit into 330, while a fourth would need 430. The
  // fifth cell therefore wraps to the second row.
  grid->rectTransform()->SetSizeDelta({330, 400});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 100};
  g->spacing = {10, 10};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Box("cell", {0, 0}, {1, 1}, Color::White(), grid->transform())->rectTransform());
  LayoutRebuilder::ForceRebuildLayoutImmediate(grid->rectTransform());
  Vector3 c0[4], c4[4];
  cells[0]->GetWorldCorners(c0);
  cells[4]->GetWorldCorners(c4);
  EXPECT_NEAR(c4[0].x - c0[0].x, 110, 0.01f);  // fifth cell: second column of the second row
  EXPECT_NEAR(c0[0].y - c4[0].y, 110, 0.01f);
}

TEST_F(UITest, TextPreferredSizeFitsItsText) {
  GameObject* go = GameObject::CreateUI("Label", root());
  auto* t = go->AddComponent<Text>();
  t->fontSize = 40;
  t->text = "short";
  // The width follows the text as soon as it is set; only the fitter below needs a frame.
  float shortW = t->preferredWidth();
  t->text = "a much longer line of text";
  EXPECT_GT(t->preferredWidth(), shortW * 3);
  auto* fit = go->AddComponent<ContentSizeFitter>();
  fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  Frames(1);
  EXPECT_NEAR(go->rectTransform()->rect().width, t->preferredWidth(), 0.5f);
  EXPECT_GT(go->rectTransform()->rect().height, 40.f);
}

}  // namespace
}  // namespace lb::testing

#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace lb::testing {
namespace {

TEST_F(ScreenTest, BackdropCanvasDrawsBehindTheWorldAndOverlayInFront) {
  GameObject* camGo = GameObject::Create("Camera");
  auto* cam = camGo->AddComponent<Camera>();
  GameObject* q = CreatePrimitive(PrimitiveType::Quad, nullptr, Color::Red());
  q->transform()->SetPosition({0, 0, 10});
  q->transform()->SetLocalScale({2, 2, 1});

  GameObject* back = GameObject::CreateUI("BackgroundCanvas");
  auto* bc = back->AddComponent<Canvas>();
  bc->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
  bc->worldCamera = cam;
  GameObject* sky = GameObject::CreateUI("sky", back->transform());
  sky->rectTransform()->Stretch();
  sky->AddComponent<Image>()->color = Color::Blue();

  GameObject* front = GameObject::CreateUI("Overlay");
  front->AddComponent<Canvas>();
  GameObject* badge = GameObject::CreateUI("badge", front->transform());
  badge->rectTransform()->SetSizeDelta({40, 40});
  badge->AddComponent<Image>()->color = Color::Green();
  Frames(1);
  EXPECT_TRUE(Near(Pixel(10, 10), Color::Blue()));                            // backdrop where the world is empty
  // The badge reaches 20 pixels from the centre, so 60 to the side is clear of it and still on the
  // quad.
  EXPECT_TRUE(Near(Pixel(width_ / 2 + 60, height_ / 2), Color::Red()));       // world over the backdrop
  EXPECT_TRUE(Near(Pixel(width_ / 2, height_ / 2), Color::Green()));          // overlay over the world
}

}  // namespace
}  // namespace lb::testing

#include "engine/ui/shadow.h"

namespace lb::testing {
namespace {

TEST_F(UITest, ShadowAndOutlineDrawBeneathTheGraphic) {
  Image* img = Box("img", {0, 0}, {100, 100}, Color::White());
  auto* sh = img->gameObject()->AddComponent<Shadow>();
  sh->effectColor = Color::Red();
  sh->effectDistance = {20, -20};
  Frames(1);
  Vector2 c = Centre();
  EXPECT_TRUE(Near(ScreenPixel(c), Color::White()));                 // the graphic stays on top
  // The image ends 50 from the centre and its shadow, moved by 20, ends at 70 down and right. The
  // sample at 60 lies between them; on the opposite side the shadow ends at 30 and leaves black.
  EXPECT_TRUE(Near(ScreenPixel({c.x + 60, c.y - 60}), Color::Red()));  // its shadow down and right
  EXPECT_TRUE(Near(ScreenPixel({c.x - 60, c.y + 60}), Color::Black()));
  // Turned off first, because the red shadow also covers the lower right point where the outline
  // is checked.
  sh->SetEnabled(false);
  auto* ol = img->gameObject()->AddComponent<Outline>();
  ol->effectColor = Color::Blue();
  ol->effectDistance = {10, 10};
  Frames(1);
  // The outline reaches 10 beyond the image on opposite corners, so 55 lies between 50 and 60.
  EXPECT_TRUE(Near(ScreenPixel({c.x - 55, c.y + 55}), Color::Blue()));
  EXPECT_TRUE(Near(ScreenPixel({c.x + 55, c.y - 55}), Color::Blue()));
}

}  // namespace
}  // namespace lb::testing

#include <random>

namespace lb::testing {
namespace {

// A gradient draws what the same rows stretched as a filtered picture draw, every row of
// pixels within a step or two of 8 bits, whatever the rows hold.
TEST_F(UITest, VerticalGradientDrawsLikeItsRowsStretchedAsAPicture) {
  // The fixed seed makes the generator repeat its numbers, so a failing profile comes back on the
  // next run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  // Rounds to the nearest 1/255, so that storing the colours in an 8-bit picture does not change
  // them and the comparison sees only the drawing.
  auto q = [](float v) { return std::floor(v * 255.f + 0.5f) / 255.f; };
  std::vector<std::vector<Color>> profiles;
  std::vector<Color> fall;  // flat, then falling away like a shade
  for (int y = 0; y < 64; ++y) {
    // s stays 0 up to t = 0.45, which keeps rows 0 to 28 flat, then climbs to 1 at the last row,
    // where alpha reaches 0.
    const float t = static_cast<float>(y) / 63.f, s = std::max(0.f, (t - 0.45f) / 0.55f);
    fall.push_back({q(0.9f), q(0.6f), q(0.3f), q(0.82f * (1 - s) * (1 - s))});
  }
  profiles.push_back(fall);
  for (int n : {2, 9, 40}) {
    std::vector<Color> rows;
    for (int y = 0; y < n; ++y) rows.push_back({q(unit(rng)), q(unit(rng)), q(unit(rng)), q(unit(rng))});
    profiles.push_back(rows);
  }
  for (const auto& rows : profiles) {
    auto tex = std::make_shared<Texture2D>(1, static_cast<int>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y) tex->SetPixel(0, static_cast<int>(y), rows[y]);
    tex->Apply();
    Image* picture = Box("picture", {-150, 0}, {200, 600}, Color::White());
    picture->sprite = Sprite::Create(tex);
    GameObject* go = GameObject::CreateUI("gradient", root());
    go->rectTransform()->SetAnchoredPosition({150, 0});
    go->rectTransform()->SetSizeDelta({200, 600});
    auto* gradient = go->AddComponent<VerticalGradient>();
    gradient->rows = rows;
    Frames(1);
    float worst = 0;
    // Both stand at the same height, 150 left and right of the middle, so one y hits the same spot
    // in each. The range leaves out 10 pixels at both ends of the 600.
    for (int y = height_ / 2 - 290; y < height_ / 2 + 290; ++y) {
      const Color a = Pixel(width_ / 2 - 150, y), b = Pixel(width_ / 2 + 150, y);
      // Alpha is not compared directly; it shows in the other channels through blending.
      worst = std::max({worst, std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
    }
    EXPECT_LE(worst, 2.5f / 255.f) << rows.size() << " rows";
    // Removed at once, or the next profile would be drawn over this one.
    DestroyImmediate(picture->gameObject());
    DestroyImmediate(go);
  }
}

// Rows on a straight run add no band.
TEST(VerticalGradient, StraightRunsMergeIntoOneBand) {
  VerticalGradient g;
  // Alpha climbs by the same 4/255 each row and ends at 252/255, so no row bends the line or hits
  // the limit of 1.
  for (int y = 0; y < 64; ++y) g.rows.push_back({1, 1, 1, static_cast<float>(y * 4) / 255.f});
  EXPECT_EQ(g.Stops().size(), 4u);  // both edges and the first and last rows' centres
  // With all rows equal there is no slope to mark, so fewer stops are enough.
  g.rows.assign(64, Color{0.2f, 0.4f, 0.6f, 0.8f});
  EXPECT_LE(g.Stops().size(), 3u);
}

}  // namespace
}  // namespace lb::testing
