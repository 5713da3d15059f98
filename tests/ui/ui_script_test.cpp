// Scripts drive the UI as a finger would: what they can see and tap, how their lines parse,
// and how taps, drags, typing and reveals land on real controls through the input queue.
#include <nlohmann/json.hpp>

#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_probe.h"
#include "engine/ui/ui_script.h"
#include "ui_fixture.h"

namespace lb::testing {
namespace {

// Each case gives a script and the line its error should name, with 0 for a script that parses. An
// empty errorPart is found in any string, so for good scripts errorLine is the real check.
TEST(ScriptParse, ChecksEveryLineBeforeAnythingRuns) {
  struct Case {
    const char* text;
    int errorLine;
    const char* errorPart;
  };
  const Case cases[] = {
      {"wait 1\n# a comment\n\ntap Playbtn 2  # trailing comment\n", 0, ""},
      {"tap-text \"Start # now\" 1\nexpect Hello world\n", 0, ""},
      {"wait 1\nhop 3\n", 2, "unknown command \"hop\""},
      {"wait\n", 1, "wait takes 1 argument"},
      {"wait soon\n", 1, "\"soon\" is not a number"},
      {"tap Row 1.5\n", 1, "is not an integer"},
      {"drag 1 2 3 4\n", 1, "drag takes 5"},
      {"dump now\n", 1, "dump takes 0"},
      {"expect \"unclosed\n", 1, "unclosed quote"},
      {"play perfect\npref coinNum\n", 0, ""},  // the hook's commands
  };
  for (const Case& c : cases) {
    // The extra names are accepted as commands in every case, so "hop" fails because it is in
    // neither the built-in set nor this list.
    ScriptParse p = ParseScript(c.text, {"play", "pref"});
    EXPECT_EQ(p.errorLine, c.errorLine) << c.text;
    EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << c.text << " -> " << p.error;
  }
  // Quotes keep the # from starting a comment and are removed from the argument. For expect the
  // rest of the line counts as one text, with the spaces around it trimmed. Lines are numbered
  // from 1.
  ScriptParse p = ParseScript("tap-text \"Start # now\" 1\nexpect  Hello world \n");
  ASSERT_EQ(p.commands.size(), 2u);
  EXPECT_EQ(p.commands[0].args, (std::vector<std::string>{"Start # now", "1"}));
  EXPECT_EQ(p.commands[1].rest, "Hello world");
  EXPECT_EQ(p.commands[1].line, 2);
}

// A UI without a picture: scripts only look at objects and feed the input queue.
class ScriptTest : public UITest {
protected:
  void SetUp() override {
    UITest::SetUp();
    render::Close();
  }
  // A clickable image with a text child. The listener keeps the raw clicks pointer, so the counter
  // must outlive every click sent to the button.
  GameObject* MakeButton(const char* name, Vector2 pos, const std::string& label, int* clicks, Transform* parent = nullptr) {
    Image* img = Box(name, pos, {300, 120}, Color::White(), parent);
    img->gameObject()->AddComponent<Button>()->onClick.AddListener([clicks] { ++*clicks; });
    Label("Label", label, img->transform(), {300, 120});
    return img->gameObject();
  }
  Text* Label(const char* name, const std::string& s, Transform* parent, Vector2 size) {
    GameObject* go = GameObject::CreateUI(name, parent ? parent : root());
    go->rectTransform()->SetSizeDelta(size);
    auto* t = go->AddComponent<Text>();
    t->text = s;
    // Otherwise the text would lie over its button as a target of its own.
    t->raycastTarget = false;
    return t;
  }
  // Runs the script to its end (or failure); the error line, empty when it passed.
  std::string Run(const std::string& text, std::vector<std::string>* printed = nullptr, int maxFrames = 20000) {
    // No extra command names are passed, so scripts run here are limited to the built-in ones.
    ScriptParse p = ParseScript(text);
    if (p.errorLine) return "parse: " + p.error;
    ScriptRunner::Hooks hooks;
    hooks.print = [printed](const std::string& l) {
      if (printed) printed->push_back(l);
    };
    hooks.scene = [] { return std::string("Test"); };
    ScriptRunner r("t.txt", p.commands, hooks);
    // A frame follows each successful Step, so the input it queued is handled before the next Step
    // looks at the screen. The limit turns a script that hangs into "did not finish".
    for (int i = 0; i < maxFrames && r.Step(); ++i) Frames(1);
    if (!r.finished() && !r.failed()) return "did not finish";
    return r.error();
  }
};

TEST_F(ScriptTest, SeesOnlyWhatAPersonSees) {
  int clicks = 0;
  GameObject* shown = MakeButton("Use", {0, 300}, "USE", &clicks);
  GameObject* faded = MakeButton("Faded", {0, 0}, "FADED", &clicks);
  // Zero alpha takes the button out of the list altogether, unlike a covered one, which stays
  // listed but not tappable.
  faded->AddComponent<CanvasGroup>()->alpha = 0;
  // A masked window whose second child lies outside it.
  Image* window = Box("Window", {0, -400}, {400, 200}, Color::White());
  window->gameObject()->AddComponent<RectMask2D>();
  Label("Inside", "in view", window->transform(), {200, 100});
  Text* outside = Label("Outside", "out of view", window->transform(), {200, 100});
  // Moved up 400, the 100-high text spans 350 to 450 above the window's middle, while the mask
  // ends at 100. It would still be on the screen, so its absence is due to the mask.
  outside->rectTransform()->SetAnchoredPosition({0, 400});
  // A button under a panel is visible round the panel but a tap cannot reach it.
  int coveredClicks = 0;
  GameObject* covered = MakeButton("Covered", {0, -800}, "COVERED", &coveredClicks);
  // 200 wide over a 300-wide button: 50 stays visible on either side, but the middle is covered.
  Box("Cover", {0, -800}, {200, 200}, Color::Black());

  // A snapshot taken once; find returns pointers into it, so it must stay unchanged while they are
  // used.
  const auto all = ui_probe::VisibleObjects();
  auto find = [&](const std::string& name) -> const UiObject* {
    for (const UiObject& o : all)
      if (o.name == name) return &o;
    return nullptr;
  };
  ASSERT_NE(find("Use"), nullptr);
  EXPECT_TRUE(find("Use")->tappable);
  EXPECT_EQ(find("Use")->path, "Canvas/Use");
  // Centred 300 above the middle: the top-left corner at (390, 600) in canvas units.
  EXPECT_NEAR(find("Use")->rect.x, 390, 0.01f);
  // Measured down from the top of a 1080 by 1920 canvas: 960 - 300 - 60 = 600, and across 540 -
  // 150 = 390.
  EXPECT_NEAR(find("Use")->rect.y, 600, 0.01f);
  EXPECT_EQ(find("Faded"), nullptr);
  EXPECT_EQ(find("Outside"), nullptr);
  ASSERT_NE(find("Inside"), nullptr);
  EXPECT_EQ(*find("Inside")->text, "in view");
  ASSERT_NE(find("Covered"), nullptr);
  EXPECT_FALSE(find("Covered")->tappable);
  EXPECT_EQ(ui_probe::FindTappable(all, "Covered", 0), nullptr);
  EXPECT_EQ(ui_probe::FindTappable(all, "Canvas/Use", 0)->go, shown);
  EXPECT_EQ(ui_probe::FindTappable(all, "nvas/Use", 0), nullptr) << "a path end is whole names";
  // The text belongs to the label, which takes no taps; the search returns the button that holds
  // it.
  EXPECT_EQ(ui_probe::FindTappableByText(all, "USE", 0)->go, shown);
  (void)covered;

  auto dump = nlohmann::json::parse(ui_probe::DumpJson(all, 4, "Test"));
  EXPECT_EQ(dump["dump"], 4);
  EXPECT_EQ(dump["scene"], "Test");
  // Set in the loop and checked after it, so a dump that lacks "Inside" fails too.
  bool sawText = false;
  for (auto& o : dump["objects"]) {
    EXPECT_EQ(o["rect"].size(), 4u);
    if (o["name"] == "Inside") sawText = o["text"] == "in view";
    if (o["name"] == "Use") {
      // The words are on the child label, so the button's own entry has no text.
      EXPECT_FALSE(o.contains("text"));
    }
  }
  EXPECT_TRUE(sawText);
}

// The rows are made in a different order from the one they are read in, so counting by creation
// would tap the wrong ones. Numbers start at 0, and a tap without one takes the first.
TEST_F(ScriptTest, TapsCountTopToBottomThenLeftToRight) {
  int a = 0, b = 0, c = 0, d = 0;
  MakeButton("Row", {200, -200}, "GO", &d);  // lowest
  MakeButton("Row", {200, 200}, "GO", &b);   // top line, right
  MakeButton("Row", {-200, 200}, "GO", &a);  // top line, left
  MakeButton("Other", {-200, -200}, "GO ON", &c);
  EXPECT_EQ(Run("tap Row\ntap Row 1\ntap Row 2\n"), "");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(d, 1);
  // Equal text first: "GO" picks the rows, not "GO ON"; a longer text falls back to containing.
  EXPECT_EQ(Run("tap-text GO 3\n"), "script t.txt line 1: no tappable object showing \"GO\" number 3 on screen");
  // No label equals "ON", so the search falls back to "GO ON". The second command taps the lowest
  // row again, bringing d to 2.
  EXPECT_EQ(Run("tap-text ON\ntap-text \"GO\" 2\n"), "");
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 2);
}

// The whole message is compared, so a change of wording must be made here too. Blank lines count
// towards the line number, and expect-no looks for its full phrase: "hall of fame" is not in "Song
// hall".
TEST_F(ScriptTest, FailuresNameTheLineAndWhy) {
  Label("Title", "Song hall", nullptr, {600, 100});
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"expect Song\nexpect-no hall of fame\n", ""},
      {"wait 0.5\nexpect Settings\n", "script t.txt line 2: no visible text contains \"Settings\""},
      {"\nexpect-no hall\n", "script t.txt line 2: visible text \"Song hall\" (Canvas/Title) contains \"hall\""},
      {"tap Nothing\n", "script t.txt line 1: no tappable object named \"Nothing\" on screen"},
      {"wait-scene Home 0.2\n", "script t.txt line 1: scene \"Home\" did not come within 0.2 s (the active scene is \"Test\")"},
      {"type abc\n", "script t.txt line 1: no input field has the focus to type into"},
      {"reveal Song 40\n", "script t.txt line 1: no scroll view on screen to reveal \"Song 40\""},
  };
  // The cases share one canvas but each gets a new runner. None may leave a field focused or add
  // text, or later cases would fail differently.
  for (const Case& c : cases) EXPECT_EQ(Run(c.script), c.error) << c.script;
}

// Four typed characters must give four changes, each with the text so far, and é counts as one.
TEST_F(ScriptTest, TypingChangesTheFieldOnceACharacterAndClearEmptiesIt) {
  Image* box = Box("SearchList", {0, 0}, {600, 100}, Color::White());
  auto* field = box->gameObject()->AddComponent<InputField>();
  std::vector<std::string> changes;
  field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
  EXPECT_EQ(Run("tap SearchList\ntype Aé b\n"), "");
  EXPECT_EQ(changes, (std::vector<std::string>{"A", "Aé", "Aé ", "Aé b"}));
  // A new run, so this relies on the field keeping the focus from the tap above.
  EXPECT_EQ(Run("clear\n"), "");
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(Run("key Escape\n"), "");
}

// Fifty rows of 100 make 5000 of content in a 1000-high window, so ten rows show at once and the
// scroll range is 4000.
TEST_F(ScriptTest, DragAndRevealMoveAScrollViewLikeAFinger) {
  Image* view = Box("View", {0, 0}, {800, 1000}, Color::White());
  view->gameObject()->AddComponent<RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  GameObject* content = GameObject::CreateUI("Content", view->transform());
  RectTransform* crt = content->rectTransform();
  crt->SetAnchors({0, 1}, {1, 1});
  crt->SetPivot({0.5f, 1});
  crt->SetSizeDelta({0, 50 * 100.f});
  scroll->content = crt;
  for (int i = 0; i < 50; ++i) {
    Text* t = Label("Row", "Song " + std::to_string(i), content->transform(), {600, 100});
    t->rectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
    // Places the middle of row i: row 0 at -50 and row 42 at -4250, which leaves no gaps between
    // rows.
    t->rectTransform()->SetAnchoredPosition({0, -50.f - 100.f * static_cast<float>(i)});
  }
  Frames(1);
  // Script coordinates run down from the top, so -300 moves the finger up. The bound of 150 leaves
  // room for the part of the drag spent on crossing the threshold.
  EXPECT_EQ(Run("drag 540 1200 0 -300 0.3\nwait 2\n"), "");
  EXPECT_GT(crt->anchoredPosition().y, 150) << "content followed the finger up";
  // Far down, then back towards the top, each time fully in the window.
  EXPECT_EQ(Run("reveal Song 42\nexpect Song 42\n"), "");
  EXPECT_EQ(Run("reveal Song 0\nexpect Song 0\n"), "");
  // No such row exists, so reveal must give up by itself; searching on would end in "did not
  // finish".
  EXPECT_EQ(Run("reveal Song 99\n"), "script t.txt line 1: no object showing \"Song 99\" came into view");
  std::vector<std::string> printed;
  EXPECT_EQ(Run("dump\ndump\n", &printed), "");
  ASSERT_EQ(printed.size(), 2u);
  // Dumps are numbered from 1 within a run, so the second one printed carries 2.
  EXPECT_EQ(nlohmann::json::parse(printed[1])["dump"], 2);
}

}  // namespace
}  // namespace lb::testing
