// The ranking screen as a page of its own over a returning player's home: the own row whole
// above the menu, its hints beside what they point at, the totals out of its title, its list
// tab and the menu's ranking tab shown chosen; and the home menu whole again after each page's back button.
#include <algorithm>

#include "tests/look/profile_runs.h"

namespace {

using RankingPage = ProfileRuns;

// Canvas units from the frame's centre.
constexpr float kOwnRowY = -635, kRowHeight = 150, kMenuTop = -760, kTabIconY = -826;
constexpr lb::Vector2 kEdge{-352, kOwnRowY};  // between the place text and the flag
const lb::Color kOwnRow = lb::Color::Hex(0x5c4ddc), kHint = lb::Color::Hex(0xff4d6d), kTotals = lb::Color::Hex(0xffd64a),
                kPickerTitle = lb::Color::Hex(0xfff3b0);

// Lit pixels in a tab's icon box: a chosen or resting tab shows its icon, the others none.
int TabIcon(const lb::Texture2D& t, int tab) {
  return CountIn(t, {-405.f + 270.f * static_cast<float>(tab), kTabIconY}, {80, 80},
                 [](lb::Color p) { return std::max({p.r, p.g, p.b}) > 0.45f; });
}

std::shared_ptr<lb::Texture2D> Load(const std::string& file) { return lb::Texture2D::LoadFile(file); }

TEST_F(RankingPage, OpensAsAPageOfItsOwnAboveTheMenu) {
  std::ofstream(dir.path() / "f.json") << "{}";
  Result r = Lanebeat("screen ranking --fixture " + (dir.path() / "f.json").string() + " --screenshot " + Shot("page"));
  ASSERT_EQ(r.code, 0) << r.err;
  auto t = Load(Shot("page"));
  ASSERT_TRUE(t);

  // The own row shows its whole height, and ends above the menu's top edge.
  const float box = 24 * (kRowHeight - 4);
  EXPECT_GT(CountIn(*t, kEdge, {24, kRowHeight - 4}, Near(kOwnRow, 0.08f)), box * 0.95f);
  EXPECT_EQ(CountIn(*t, {kEdge.x, (kOwnRowY - kRowHeight / 2 + kMenuTop) / 2}, {24, 30}, Near(kOwnRow, 0.08f)), 0);

  // The first-edit dots stand beside the flag, the picture and the name, never over them.
  EXPECT_EQ(CountIn(*t, {-295, kOwnRowY}, {78, 52}, Near(kHint)), 0);
  EXPECT_EQ(CountIn(*t, {-185, kOwnRowY}, {104, 104}, Near(kHint)), 0);
  for (lb::Vector2 dot : {lb::Vector2{-250, kOwnRowY + 40}, lb::Vector2{-118, kOwnRowY + 50}, lb::Vector2{232, kOwnRowY + 30}})
    EXPECT_GT(CountIn(*t, dot, {30, 30}, Near(kHint)), 60) << dot.x;

  // The totals are away while the page is open: nothing of theirs over its title.
  EXPECT_LT(CountIn(*t, {0, 765}, {760, 90}, Near(kTotals)), 20);
  EXPECT_GT(CountIn(*t, {0, 770}, {760, 90}, Near(lb::Color::White(), 0.05f)), 3000);

  // The list's own tab stands out; the other two are faded.
  const auto white = Near(lb::Color::White(), 0.05f);
  EXPECT_GT(CountIn(*t, {-330, 650}, {200, 70}, white), 800);
  for (float x : {0.f, 330.f}) EXPECT_LT(CountIn(*t, {x, 650}, {200, 70}, white), 50) << x;

  // The menu shows the ranking tab chosen: its icon alone is up.
  EXPECT_GT(TabIcon(*t, 2), 1500);
  for (int tab : {0, 1, 3}) EXPECT_LT(TabIcon(*t, tab), 100) << tab;
}

TEST_F(RankingPage, TheOwnRowsFlagOpensTheCountryPickerWhenOpenedAlone) {
  std::ofstream(dir.path() / "f.json") << R"({"press": "country"})";
  Result r = Lanebeat("screen ranking --fixture " + (dir.path() / "f.json").string() + " --screenshot " + Shot("picker"));
  ASSERT_EQ(r.code, 0) << r.err;
  auto t = Load(Shot("picker"));
  ASSERT_TRUE(t);
  EXPECT_GT(CountIn(*t, {0, 745}, {600, 80}, Near(kPickerTitle, 0.06f)), 2000);

  std::ofstream(dir.path() / "f.json") << R"({"press": "flag"})";
  r = Lanebeat("screen ranking --fixture " + (dir.path() / "f.json").string() + " --screenshot " + Shot("none"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("\"press\" is \"country\" or \"avatar\""), std::string::npos) << r.err;
}

// Each page left with the back button gives back the whole home menu and the totals.
TEST_F(RankingPage, TheBackButtonOnEveryTabPageGivesTheHomeMenuBack) {
  std::string script = "wait-scene MainGame\nplay perfect\ntap-text HOME\nwait-scene MainGame 30\nwait 1\n";
  for (const char* tab : {"skin", "setting", "ranking"})
    script += std::string("tap ") + tab + "\nwait 1.5\nkey Escape\nwait 1\nshot " + Shot(std::string("back-") + tab) + "\n";
  Result r = Script("back", script);
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* tab : {"skin", "setting", "ranking"}) {
    SCOPED_TRACE(tab);
    auto t = Load(Shot(std::string("back-") + tab));
    ASSERT_TRUE(t);
    for (int i = 0; i < 4; ++i) EXPECT_GT(TabIcon(*t, i), 1500) << i;
    // The totals stand at home, left of the centre.
    EXPECT_GT(CountIn(*t, {-200, 765}, {300, 90}, Near(kTotals)), 300);
    EXPECT_LT(CountIn(*t, {300, 765}, {360, 90}, Near(kTotals)), 20);
  }
}

// The other tab pages keep their own texts clear of the home screen's parts: the skin title
// left of the totals that move aside for it, the settings version above the menu bar.
TEST_F(RankingPage, TheSkinTitleAndTheSettingsVersionStayClearOfTheHomeParts) {
  Result r = Script("clear", "wait-scene MainGame\nplay perfect\ntap-text HOME\nwait-scene MainGame 30\nwait 1\n"
                             "tap skin\nwait 1.5\nshot " + Shot("clear-skin") + "\nkey Escape\nwait 1\n"
                             "tap setting\nwait 1.5\nshot " + Shot("clear-setting") + "\n");
  ASSERT_EQ(r.code, 0) << r.err;
  auto skin = Load(Shot("clear-skin"));
  ASSERT_TRUE(skin);
  EXPECT_GT(CountIn(*skin, {-290, 760}, {300, 90}, Near(kPickerTitle)), 300);  // the title
  EXPECT_GT(CountIn(*skin, {300, 765}, {360, 90}, Near(kTotals)), 300);        // the totals moved aside
  EXPECT_LT(CountIn(*skin, {-50, 760}, {90, 90}, Near(kPickerTitle)), 20);     // the centre, where they begin
  auto setting = Load(Shot("clear-setting"));
  ASSERT_TRUE(setting);
  const lb::Color version = lb::Color::Hex(0xc9c2ff);
  EXPECT_GT(CountIn(*setting, {0, -700}, {400, 60}, Near(version)), 100);
  EXPECT_LT(CountIn(*setting, {0, kMenuTop - 80}, {400, 100}, Near(version)), 20);
}

}  // namespace
