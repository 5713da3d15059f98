// The recycling list: how many row objects it keeps, where it puts them in each order, which
// indices it fills as the content scrolls, and how rows are reused across bindings.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "game/ui/ui_list.h"

namespace {

// Exercises a recycling list on a live simulated engine. Row, OtherRow and Banner are the
// component types the bindings are told apart by. SetUp builds an 800 x 1000 viewport with a
// scroll rect and the list as its content; a test binds items, moves the content, lets a frame run
// and then compares the indices shown. The counters made and fills, shared by the row factory and
// the fill handler, separate reuse from creation and refilling from standing still. Looped tests
// call SetUp again to start each case from zero.
struct Row : UIComponent {
  int fills = 0;
  // -1 lies outside the item range 0 to n - 1, so a row that was never filled is not taken for one
  // showing item 0.
  int shows = -1;
};
struct OtherRow : UIComponent {};
struct Banner : UIComponent {};

class UIListTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Assigning a new engine would construct it while the old one still lives, because unique_ptr
    // destroys the old object last. Looped tests call SetUp with an engine running, so the old one
    // is destroyed first.
    engine.reset();
    lb::Input::Reset();
    made = fills = 0;
    engine = std::make_unique<lb::Engine>(lb::EngineConfig{.simulated = true});
    lb::GameObject* cg = lb::GameObject::CreateUI("Canvas");
    cg->AddComponent<lb::Canvas>();
    view = lb::GameObject::CreateUI("Viewport", cg->transform())->rectTransform();
    view->SetSizeDelta({800, 1000});
    view->gameObject()->AddComponent<lb::Image>();  // what the finger presses
    scroll = view->gameObject()->AddComponent<lb::ScrollRect>();
    lb::GameObject* content = lb::GameObject::CreateUI("Content", view);
    // With anchor and pivot at the top left, cells lie at negative y and a positive content y
    // moves the content up. ScrollTo relies on this sign to reach later items.
    content->rectTransform()->SetAnchors({0, 1}, {0, 1});
    content->rectTransform()->SetPivot({0, 1});
    scroll->content = content->rectTransform();
    scroll->viewport = view;
    list = content->AddComponent<UIList>();
    list->ViewPort = view;
    engine->RunFrames(1);
  }
  void TearDown() override {
    engine.reset();
    lb::Input::Reset();
  }
  // Returns a factory that counts each object it builds in made. It captures the fixture and reads
  // CellSize when called, so the list must still exist then and a changed cell size applies to
  // rows built later.
  template <typename T> RowTemplate Template() {
    return [this](lb::Transform* parent) {
      ++made;
      lb::GameObject* go = lb::GameObject::CreateUI("Row", parent);
      go->rectTransform()->SetSizeDelta(list->CellSize);
      go->AddComponent<T>();
      return go;
    };
  }
  // The cast to Row holds because the same binding passes Template<Row>, which puts a Row on each
  // object. Each fill is counted twice: on the row, to follow one object, and in fills, for the
  // total.
  void Bind(int n) {
    list->BindItemsRenderHandle<Row>([this](int i, UIComponent* c) {
      auto* r = static_cast<Row*>(c);
      ++r->fills;
      r->shows = i;
      ++fills;
    }, Template<Row>(), n);
  }
  // Two rows with the same index would merge in the set, so this shows which indices are covered
  // but not that each has a single row.
  std::set<int> Shown() {
    std::set<int> s;
    for (UIListElement* e : list->GetRendererElements()) s.insert(e->Index);
    return s;
  }
  // Keeps x and sets only y, then runs one frame so the list can react before the caller checks
  // it.
  void ScrollTo(float y) {
    auto p = list->transform() ? static_cast<lb::RectTransform*>(list->transform())->anchoredPosition() : lb::Vector2{};
    static_cast<lb::RectTransform*>(list->transform())->SetAnchoredPosition({p.x, y});
    engine->RunFrames(1);
  }
  std::unique_ptr<lb::Engine> engine;
  // These are assigned afresh by SetUp for each engine; a pointer taken before a repeated SetUp
  // belongs to the old scene.
  lb::RectTransform* view = nullptr;
  lb::ScrollRect* scroll = nullptr;
  UIList* list = nullptr;
  int made = 0, fills = 0;
};

TEST_F(UIListTest, RowObjectsAreBoundedByTheWindowNotTheItems) {
  struct Case { StartAxis axis; int constraint; float spacing, lead; int rows; };
  const Case cases[] = {
      {StartAxis::Vertical, 1, 0, 0, 14},    // ceil(1000 / 100) + 4
      {StartAxis::Vertical, 3, 0, 0, 42},    // per column
      {StartAxis::Vertical, 1, 25, 50, 12},  // ceil(950 / 125) + 4
      {StartAxis::Horizontal, 2, 0, 0, 24},  // ceil(800 / 100) + 4, two rows
  };
  for (const Case& c : cases) {
    list->StartAxis = c.axis;
    list->ConstraintCount = c.constraint;
    list->Spacing = {c.spacing, c.spacing};
    // lead goes to both paddings, so one table works for either axis.
    list->Padding.Top = list->Padding.Left = c.lead;
    Bind(10000);
    EXPECT_EQ(list->_listElements.size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(made, c.rows);
    // made keeps counting and rows of an earlier binding would be reused, so each case needs a new
    // scene.
    SetUp();
  }
}

TEST_F(UIListTest, AFewItemsSitFromTheTopInAContentAsHighAsTheWindow) {
  Bind(3);
  EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2}));
  std::set<float> ys;
  for (UIListElement* e : list->GetRendererElements())
    ys.insert(static_cast<lb::RectTransform*>(e->Com->transform())->anchoredPosition().y);
  // Positions are cell centres: item i sits at -(100 * i + 50).
  EXPECT_EQ(ys, (std::set<float>{-50, -150, -250}));
  auto* content = static_cast<lb::RectTransform*>(list->transform());
  // Three cells need only 300, so the content is raised to the viewport's 1000.
  EXPECT_FLOAT_EQ(content->rect().height, 1000);
  EXPECT_FLOAT_EQ(content->rect().width, 100);
}

TEST_F(UIListTest, ScrollingFillsOnlyTheIndicesThatEnterTheRange) {
  Bind(100);
  // Ten lines fit and two more are kept below. The two kept above do not exist at the top, so 12
  // of the 14 rows are in use.
  EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(fills, 12);
  Row* first = nullptr;
  for (UIListElement* e : list->GetRendererElements())
    if (e->Index == 0) first = static_cast<Row*>(e->Com.Get());
  ScrollTo(200);  // two cells down: index 0 is still within the two lines kept above
  EXPECT_EQ(fills, 14);
  EXPECT_EQ(Shown().count(0), 1u);
  EXPECT_EQ(first->fills, 1) << "a row that stays in range is not filled again";
  ScrollTo(400);
  EXPECT_EQ(Shown(), (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(fills, 16);
  EXPECT_EQ(first->shows, 14) << "the row that left at the top came back for an index at the bottom";
  engine->RunFrames(5);
  EXPECT_EQ(fills, 16) << "a frame without scrolling fills nothing";
  // Far down in one step: the whole window anew, no more rows than before.
  ScrollTo(9000);
  EXPECT_EQ(*Shown().begin(), 88);
  EXPECT_EQ(*Shown().rbegin(), 99);
  EXPECT_EQ(made, 14);
}

TEST_F(UIListTest, EveryOrderPlacesCellsAndReadsItsFirstIndex) {
  struct Case { StartAxis axis; VerticalSortSequence v; HorizontalSortSequence h; int index; lb::Vector2 pos; lb::Vector2 reset; };
  // 50 items, 2 across, cells 100 x 100 with 10 apart: 25 lines, 100 * 25 + 10 * 24 = 2740 long.
  const Case cases[] = {
      {StartAxis::Vertical, VerticalSortSequence::TopToBottom, {}, 5, {160, -270}, {0, 0}},
      {StartAxis::Vertical, VerticalSortSequence::BottomToTop, {}, 5, {160, -2470}, {0, 2740 - 1000}},
      {StartAxis::Horizontal, {}, HorizontalSortSequence::LeftToRight, 5, {270, -160}, {0, 0}},
      {StartAxis::Horizontal, {}, HorizontalSortSequence::RightToLeft, 5, {2470, -160}, {-(2740 - 800), 0}},
  };
  for (const Case& c : cases) {
    list->StartAxis = c.axis;
    list->VerticalSortSequence = c.v;
    list->HorizontalSortSequence = c.h;
    list->ConstraintCount = 2;
    list->Spacing = {10, 10};
    Bind(50);
    lb::Vector2 p = list->GetItemPosition(c.index);
    EXPECT_NEAR(p.x, c.pos.x, 1e-3f);
    EXPECT_NEAR(p.y, c.pos.y, 1e-3f);
    auto* content = static_cast<lb::RectTransform*>(list->transform());
    EXPECT_NEAR(content->anchoredPosition().x, c.reset.x, 1e-3f);
    EXPECT_NEAR(content->anchoredPosition().y, c.reset.y, 1e-3f);
    EXPECT_EQ(list->CurIndex(), 0) << "the reset shows index 0's line first";
    EXPECT_EQ(Shown().count(0), 1u);
    SetUp();
  }
}

TEST_F(UIListTest, BindingsReuseRowsOfTheirTypeAndGiveOthersBack) {
  Bind(100);
  std::set<UIComponent*> rows;
  for (auto& e : list->_listElements) rows.insert(e.Com.Get());
  Bind(40);
  EXPECT_EQ(made, 14);
  for (auto& e : list->_listElements) EXPECT_EQ(rows.count(e.Com.Get()), 1u);
  list->BindItemsRenderHandle<OtherRow>([](int, UIComponent*) {}, Template<OtherRow>(), 20);
  // OtherRow cannot use the 14 Row objects, so 14 more are made and the first ones wait inactive
  // in the pool.
  EXPECT_EQ(made, 28);
  EXPECT_EQ(list->uiComponents.size(), 14u);
  for (auto& r : list->uiComponents) EXPECT_FALSE(r->gameObject()->activeSelf());
  Bind(5);  // back to the first type: its rows come out of the pool
  EXPECT_EQ(made, 28);
  EXPECT_EQ(Shown(), (std::set<int>{0, 1, 2, 3, 4}));

  Bind(0);
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(list->_openSync);
  list->ClearResetAll();
  EXPECT_TRUE(list->_listElements.empty());
  EXPECT_EQ(static_cast<lb::RectTransform*>(list->transform())->rect().height, 0);
}

TEST_F(UIListTest, BannerRowsAreMadeAnewAndNeverPooled) {
  list->BindItemsRenderHandle<Banner>([](int, UIComponent*) {}, Template<Banner>(), 3);
  // The refs turn false once their object is destroyed, which a raw pointer could not tell.
  std::vector<lb::Ref<lb::GameObject>> banners;
  for (auto& e : list->_listElements) banners.emplace_back(e.Com->gameObject());
  Bind(3);
  engine->RunFrames(1);
  for (auto& b : banners) EXPECT_FALSE(b) << "destroyed with their binding";
  EXPECT_TRUE(list->uiComponents.empty());
  // 14 banners and 14 rows: the number made follows the window even for three items.
  EXPECT_EQ(made, 28);
}

TEST_F(UIListTest, JumpsAndBonusIndices) {
  Bind(100);
  list->JumpToIndex(100);
  engine->RunFrames(1);
  EXPECT_EQ(list->CurIndex(), 0) << "an index past the end only logs";
  list->JumpToIndex(50);
  engine->RunFrames(1);
  EXPECT_EQ(*Shown().begin(), 48);

  list->ifRenderBonus = true;
  Bind(5);
  // With the bonus switched on the range is not cut to the items: 0 - 2 up to 0 + 10 + 2 - 1 = 11.
  EXPECT_EQ(*Shown().begin(), -2);
  EXPECT_EQ(*Shown().rbegin(), 11);
}

TEST_F(UIListTest, AFingerDragScrollsTheListThroughItsScrollView) {
  Bind(1000);
  const lb::Vector2 c{540, 960};
  lb::Input::InjectPointerDown(c);
  engine->RunFrames(1);
  for (int i = 1; i <= 10; ++i) {
    lb::Input::InjectPointerMove({c.x, c.y + 60.f * static_cast<float>(i)});
    engine->RunFrames(1);
  }
  lb::Input::InjectPointerUp({c.x, c.y + 600});
  engine->RunFrames(120);
  // A lower bound only; the finger travels 600, six cells.
  EXPECT_GT(list->CurIndex(), 3);
  EXPECT_EQ(*Shown().begin(), list->CurIndex() - 2);
  EXPECT_EQ(made, 14);
}

}  // namespace
