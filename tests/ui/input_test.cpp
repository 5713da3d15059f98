// Pointer events: the topmost target takes them, covered or disabled controls get nothing,
// drags move scroll views and sliders, typing fills an input field.
#include "engine/render/render_device.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace lb::testing {
namespace {

// Both boxes are centred on the canvas, so Centre() lies in each, and hits[0] must be the box made
// later, which is drawn over the other. Turning front off as a target takes it out of the list
// instead of moving it down.
TEST_F(UITest, RaycastPicksTheTopmostTarget) {
  Image* back = Box("back", {0, 0}, {400, 400}, Color::Red());
  Image* front = Box("front", {0, 0}, {100, 100}, Color::Blue());
  // The same vector goes into each call without being cleared, so the sizes checked below also
  // need RaycastAll to replace the old hits.
  std::vector<RaycastResult> hits;
  EventSystem::current()->RaycastAll(Centre(), hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject, front->gameObject());
  EXPECT_EQ(hits[1].gameObject, back->gameObject());
  front->raycastTarget = false;
  EventSystem::current()->RaycastAll(Centre(), hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject, back->gameObject());
  // Set back first, so that the CanvasGroup alone accounts for the next miss.
  front->raycastTarget = true;
  front->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EventSystem::current()->RaycastAll(Centre(), hits);
  ASSERT_EQ(hits.size(), 1u);
  // 150 to the right is past front's half width of 50 but within back's 200. The next point, near
  // the screen corner, is outside both.
  EventSystem::current()->RaycastAll({Centre().x + 150, Centre().y}, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject, back->gameObject());
  EventSystem::current()->RaycastAll({10, 10}, hits);
  EXPECT_TRUE(hits.empty());
}

// The counter runs through the whole test. A blocked click must leave it alone, and a later click
// that gets through shows that the blocker, not a broken button, was the cause.
TEST_F(UITest, ButtonClicksOnlyWhenReachable) {
  Image* img = Box("button", {0, 0}, {300, 120}, Color::White());
  auto* button = img->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Click(Centre());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), img->gameObject());

  // Made after the button, so it lies on top; being half transparent does not let the click
  // through.
  Image* panel = Box("panel", {0, 0}, {800, 800}, Color{0, 0, 0, 0.5f});
  Click(Centre());
  EXPECT_EQ(clicks, 1) << "a button behind a panel gets no click";
  panel->gameObject()->SetActive(false);
  Click(Centre());
  EXPECT_EQ(clicks, 2);

  button->interactable = false;
  Click(Centre());
  EXPECT_EQ(clicks, 2);
  button->interactable = true;
  // The button's own flag is on again here, so this case tests the group's flag by itself.
  img->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  Click(Centre());
  EXPECT_EQ(clicks, 2);
  // Without this the release-elsewhere case below would pass for the wrong reason, as the button
  // would still be disabled.
  img->gameObject()->GetComponent<CanvasGroup>()->interactable = true;

  // Pressing on the button and releasing elsewhere is no click.
  Input::InjectPointerDown(Centre());
  // Press and release are queued together and handled in one frame. The click after it checks that
  // the abandoned press leaves nothing behind that blocks the next one.
  Input::InjectPointerUp({50, 50});
  Frames(1);
  EXPECT_EQ(clicks, 2);
  Click(Centre());
  EXPECT_EQ(clicks, 3);
}

// Counts the pointer calls it receives and adds up the drag deltas, so a test can check both which
// events arrived and how far they moved.
struct DragProbe : Component, IBeginDragHandler, IDragHandler, IEndDragHandler, IPointerDownHandler {
  int begins = 0, ends = 0, downs = 0;
  Vector2 total;
  void OnPointerDown(PointerEventData&) override { ++downs; }
  void OnBeginDrag(PointerEventData&) override { ++begins; }
  void OnDrag(PointerEventData& e) override { total += e.delta; }
  void OnEndDrag(PointerEventData&) override { ++ends; }
};

// An object outside the canvas can take the pointer when no UI is under it. Ten moves of 40 pixels
// must add up to 400, so the move that crosses the threshold also reaches OnDrag.
TEST_F(UITest, PointerMissingTheUiGoesToThePlayArea) {
  Box("menu", {0, 700}, {400, 200}, Color::White());
  GameObject* area = GameObject::Create("DragControl");
  auto* probe = area->AddComponent<DragProbe>();
  EventSystem::SetPlayAreaHandler(area);
  Drag({300, 500}, {700, 500}, 10);
  EXPECT_EQ(probe->downs, 1);
  EXPECT_EQ(probe->begins, 1);
  EXPECT_EQ(probe->ends, 1);
  // Deltas are screen pixels, every move counted once the threshold is crossed.
  EXPECT_NEAR(probe->total.x, 400, 0.01f);
  EXPECT_NEAR(probe->total.y, 0, 0.01f);
  // The press lands in the middle of the menu: 960 + 700 = 1660. The drag ends outside the menu,
  // yet the play area still gets no press, because the target is settled at pointer down.
  Drag({540, 1660}, {900, 1660});  // on the menu: the play area hears nothing
  EXPECT_EQ(probe->downs, 1);
  // The handler is set on EventSystem itself, not on this fixture, so it is cleared before area
  // goes away.
  EventSystem::SetPlayAreaHandler(nullptr);
}

// The key is injected as "Space" and read as "space", so case must not matter. Three frames with a
// count of one show that GetKeyDown is true for a single frame per press.
TEST_F(UITest, KeysAreReadByName) {
  struct Reader : Component {
    int spaces = 0;
    void Update() override { spaces += Input::GetKeyDown("space") ? 1 : 0; }
  };
  auto* r = GameObject::Create("reader")->AddComponent<Reader>();
  Input::InjectKey("Space");
  Frames(3);
  EXPECT_EQ(r->spaces, 1);
}

// A 1000-high window over 3000-high content, which leaves 2000 units to scroll. The tests derive
// their expected positions from that range.
class ScrollTest : public UITest {
protected:
  void SetUp() override {
    UITest::SetUp();
    Image* view = Box("view", {0, 0}, {600, 1000}, Color{1, 1, 1, 0.1f});
    view->gameObject()->AddComponent<RectMask2D>();
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    GameObject* c = GameObject::CreateUI("content", view->transform());
    content = c->rectTransform();
    // Anchors and pivot sit at the top edge, so anchoredPosition().y is the distance scrolled: 0
    // at the top, 2000 at the bottom. The zero width delta makes the content as wide as the view.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 3000});
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    render::Close();  // positions only: no picture needed, and many frames run
    Frames(1);
  }
  float Y() const { return content->anchoredPosition().y; }
  // Enough frames for inertia and the elastic return to die out before a resting position is
  // compared.
  void Settle() { Frames(240); }
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
};

TEST_F(ScrollTest, ContentFollowsTheDrag) {
  // With inertia on, the content would drift after the release and the second check of 270 would
  // fail.
  scroll->inertia = false;
  Vector2 c = Centre();
  Input::InjectPointerDown(c);
  Frames(1);
  for (int i = 1; i <= 10; ++i) {
    // Ten moves of 30 make 300, but the first is used up starting the drag, leaving 9 * 30 = 270.
    Input::InjectPointerMove({c.x, c.y + 30.f * static_cast<float>(i)});
    Frames(1);
  }
  // The move that crosses the drag threshold only starts the drag.
  EXPECT_NEAR(Y(), 270, 0.5f);
  Input::InjectPointerUp({c.x, c.y + 300});
  Frames(2);
  EXPECT_NEAR(Y(), 270, 0.5f);
  // The normalized position runs from 1 at the top to 0 at the bottom, here 1 - 0.135 = 0.865.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 270.f / 2000.f, 1e-3f);
}

TEST_F(ScrollTest, StopsAtItsEdges) {
  for (auto mode : {ScrollRect::MovementType::Elastic, ScrollRect::MovementType::Clamped}) {
    scroll->movementType = mode;
    // The previous mode's round ends at the bottom edge, so each round starts again from the top.
    content->SetAnchoredPosition({0, 0});
    Drag(Centre(), {Centre().x, Centre().y - 400});  // pull down past the top
    if (mode == ScrollRect::MovementType::Clamped) EXPECT_NEAR(Y(), 0, 0.01f);
    else EXPECT_LT(Y(), -1);  // stretches, less than the finger moved
    EXPECT_GT(Y(), -400);
    Settle();
    EXPECT_NEAR(Y(), 0, 0.5f);
    // Three moves of 300, the first of which starts the drag, so the finger itself accounts for
    // 600. Passing 800 takes inertia.
    Drag(Centre(), {Centre().x, Centre().y + 900}, 3);  // fast flick towards the end
    Settle();
    EXPECT_LE(Y(), 2000.5f);
    EXPECT_GT(Y(), 800);  // inertia carried it on after the release
    // The second move alone adds 900 to the 800 or more already scrolled; momentum covers what is
    // left up to the edge.
    Drag(Centre(), {Centre().x, Centre().y + 1800}, 2);
    Settle();
    EXPECT_NEAR(Y(), 2000, 0.5f) << "the bottom edge holds";
  }
  scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(Y(), 1000, 0.5f);
  // A negative wheel value raises Y, scrolling towards the end. Starting halfway leaves room, so
  // no edge cuts the step short.
  Input::InjectScroll(Centre(), {0, -2});  // two wheel steps towards the user
  Frames(1);
  EXPECT_NEAR(Y(), 1000 + 2 * scroll->scrollSensitivity, 0.5f);
}

// The press lands on the button, but the button does not handle drags, so the scroll view above it
// takes the movement and the click is cancelled.
TEST_F(UITest, ButtonInsideAScrollViewLosesItsClickWhenDragged) {
  Image* view = Box("view", {0, 0}, {600, 1000}, Color::White());
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->inertia = false;
  render::Close();
  GameObject* c = GameObject::CreateUI("content", view->transform());
  c->rectTransform()->SetSizeDelta({600, 3000});
  scroll->content = c->rectTransform();
  Image* row = Box("row", {0, 0}, {500, 200}, Color::Red(), view->transform());
  row->rectTransform()->SetParent(c->transform(), false);
  row->rectTransform()->SetAnchoredPosition({0, 0});
  auto* b = row->gameObject()->AddComponent<Button>();
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Frames(1);
  // The release is 80 above the centre, still within the row's half height of 100. The click is
  // therefore lost to the drag, not to letting go outside the button.
  Drag(Centre(), {Centre().x, Centre().y + 80});
  EXPECT_EQ(clicks, 0);
  Frames(120);
  // With inertia off the row has moved by no more than 80, so it still covers the centre.
  Click(Centre());
  EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, SliderAndToggleFollowThePointer) {
  Image* track = Box("slider", {0, 0}, {500, 40}, Color::White());
  auto* s = track->gameObject()->AddComponent<Slider>();
  GameObject* fill = GameObject::CreateUI("fill", track->transform());
  s->fillRect = fill->rectTransform();
  // With no size of its own the fill is shaped by its anchors, which the slider moves; hence the
  // check on anchorMax().x.
  fill->rectTransform()->SetSizeDelta({0, 0});
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // From the left end of a 500-wide track to 125 right of its middle: (250 + 125) / 500 = 0.75.
  Drag({Centre().x - 250, Centre().y}, {Centre().x + 125, Centre().y});
  EXPECT_NEAR(s->value(), 0.75f, 0.01f);
  EXPECT_FALSE(seen.empty());
  EXPECT_NEAR(fill->rectTransform()->anchorMax().x, 0.75f, 0.01f);
  s->wholeNumbers = true;
  // Raised before SetValue so that 29.6 is in range and the result shows rounding, not clamping.
  s->maxValue = 60;
  s->SetValue(29.6f);
  EXPECT_FLOAT_EQ(s->value(), 30);

  Image* box = Box("toggle", {0, 300}, {80, 80}, Color::White());
  auto* t = box->gameObject()->AddComponent<Toggle>();
  // Starts as true, so the last check passes only if the listener was called with false.
  bool last = true;
  t->onValueChanged.AddListener([&](bool on) { last = on; });
  Click({Centre().x, Centre().y + 300});
  EXPECT_FALSE(t->isOn());
  EXPECT_FALSE(last);
}

TEST_F(UITest, InputFieldTakesTypedTextAndSubmits) {
  Image* box = Box("field", {0, 0}, {600, 100}, Color::White());
  auto* field = box->gameObject()->AddComponent<InputField>();
  GameObject* tg = GameObject::CreateUI("text", box->transform());
  tg->rectTransform()->Stretch();
  field->textComponent = tg->AddComponent<Text>();
  field->characterLimit = 5;
  std::string submitted;
  field->onSubmit.AddListener([&](const std::string& s) { submitted = s; });
  // This text must be dropped, not held back until the field gets the focus.
  Input::InjectText("ignored");  // not focused yet
  Frames(1);
  EXPECT_EQ(field->text(), "");
  Click(Centre());
  EXPECT_TRUE(field->isFocused());
  EXPECT_TRUE(Input::isTextInputActive());
  // In UTF-8 é takes two bytes, so a limit counted in bytes would stop at "héll". Backspace
  // likewise removes a whole character.
  Input::InjectText("héllo wörld");
  Frames(1);
  EXPECT_EQ(field->text(), "héllo");  // five characters, not five bytes
  Input::InjectKey("backspace");
  Frames(1);
  EXPECT_EQ(field->text(), "héll");
  // Return submits the text, then gives up both the focus and text input.
  Input::InjectKey("return");
  Frames(1);
  EXPECT_EQ(submitted, "héll");
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(Input::isTextInputActive());
}

}  // namespace
}  // namespace lb::testing

namespace lb::testing {
namespace {

// Handles drags as well as presses, so the event system has it as both press target and drag
// target when it is destroyed.
struct SelfDestroyingPress : Component, IPointerDownHandler, IDragHandler {
  void OnPointerDown(PointerEventData&) override { Destroy(gameObject()); }
  void OnDrag(PointerEventData&) override {}
};

// The move and the release arrive after the object is gone. They must not reach it, and it must
// not stay selected.
TEST_F(UITest, TargetDestroyedBetweenPressAndReleaseIsForgotten) {
  Image* img = Box("popup", {0, 0}, {300, 300}, Color::White());
  img->gameObject()->AddComponent<SelfDestroyingPress>();
  Input::InjectPointerDown(Centre());
  Frames(1);  // the press destroys its target at the end of the frame
  Input::InjectPointerMove({Centre().x + 50, Centre().y});
  Input::InjectPointerUp({Centre().x + 50, Centre().y});
  Frames(1);
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr);
  Click(Centre());  // and the pointer still works afterwards
}

}  // namespace
}  // namespace lb::testing
