// The ranking screen's object tree: waiting, rows, colours and medals, the own row, titles,
// slides and the own row's editors.
#include <gtest/gtest.h>

#include <chrono>

#include "billboard.pb.h"
#include "engine/core/rect_transform.h"
#include "engine/storage/file_io.h"
#include "game/billboard/ranking_data_manager.h"
#include "game/billboard/ranking_ui_item.h"
#include "game/billboard/screens/ranking_screen.h"
#include "game/player/player_center.h"
#include "game/player/stored_keys.h"
#include "game/ui/ui_list.h"
#include "tests/player/player_fixture.h"

namespace {

using namespace std::chrono;
namespace pb = ViravOzarozavaRozeVoreru;

// Builds the real screen over fresh player data and feeds it billboards through the local file, so
// the tests look at the same objects and the same loading path as the running screen.
struct RankingScreen : player_test::PlayerFixture {
  PlayerCenter pc;
  RankingList* screen = nullptr;

  // The name is stored before the screen is built, so the own row has it from the start.
  RankingScreen() {
    Tandri::SdkPlatform::TestOverrides().deviceUniqueIdentifier = "0000000000000000000000000000beef";
    Stored::SetEncryptedString("userName", "Me");
    screen = ranking_screen::Build();
  }
  // The manager outlives the screen, so it is reset here; otherwise the next test would begin with
  // this one's billboard and never see the waiting state.
  ~RankingScreen() override { MonoSingleton<RankingDataManager>::ResetForTests(); }

  // A billboard with the same players in all three lists, best first.
  void LoadBillboard(std::initializer_list<std::pair<const char*, int>> players) {
    // The points differ per list so that a row tells which list it came from: 900 in total gives
    // 90 for the week and 225 for the month.
    pb::BillboardData data;
    for (pb::BillboardInfo* info : {data.mutable_totalbillboard(), data.mutable_weekbillboard(), data.mutable_monthbillboard()})
      for (auto [id, points] : players) {
        pb::UserInfo* u = info->add_userrecordlist();
        u->set_userid(id);
        u->set_username(std::string("name-") + id);
        u->set_totalpoint(points);
        u->set_weekpoint(points / 10);
        u->set_monthpoint(points / 4);
        // The id "nocountry" is special: its record leaves the country unset.
        if (std::string(id) != "nocountry") u->set_country("VN");
      }
    const std::string folder = data_path() + RankingDataManager::kBillboardFolder;
    lb::WriteFileAtomic(folder + RankingDataManager::kBillboardKey, data.SerializeAsString());
    RankingDataManager::Instance()->Load(RankingDataManager::kBillboardKey, folder);
  }
  std::string data_path() const { return data.path().string(); }
  // Sorted by ranking, so that index 0 is first place whatever order the list hands out its
  // elements. The cast holds because this list's elements carry RankingUIItem components.
  std::vector<RankingUIItem*> Rows() {
    std::vector<RankingUIItem*> rows;
    for (UIListElement* e : screen->uiList->GetRendererElements()) rows.push_back(static_cast<RankingUIItem*>(e->Com.Get()));
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->info.ranking < b->info.ranking; });
    return rows;
  }
};

// The player's 600 points fall between 500 and 900, so the own row should come second.
TEST_F(RankingScreen, WaitsForTheBillboardThenShowsTheRowsWithThePlayerAmongThem) {
  pc.SetTotalPoint(600);
  screen->ActiveRankingList();
  // No billboard is loaded yet, so the loading object stays up and not even the player's own row
  // is listed.
  engine.RunFrames(3);
  EXPECT_TRUE(screen->loadingobj->activeSelf());
  EXPECT_EQ(screen->uiList->ItemNum(), 0);

  LoadBillboard({{"a", 900}, {"b", 500}, {"nocountry", 100}});
  // The list is not activated again: the waiting screen has to notice the loaded billboard by
  // itself within this time.
  engine.RunSeconds(0.6);
  EXPECT_FALSE(screen->loadingobj->activeSelf());
  // Three records and the player.
  ASSERT_EQ(screen->uiList->ItemNum(), 4);
  std::vector<RankingUIItem*> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1]->info.userName, "Me");
  EXPECT_EQ(rows[1]->score->text(), "600");
  EXPECT_EQ(screen->title->text(), "Global Leaderboard");

  struct Look { const char* background; const char* gradient; const char* medal; bool top1; };
  // One entry per place. The fourth has no medal and takes the plain colours.
  const Look looks[] = {{"#ffa235", "#ffb535", "05.排行榜/rank1", true},
                        {"#4cd4bc", "#4cd4bc", "05.排行榜/rank2", false},
                        {"#2f8dea", "#2455d2", "05.排行榜/rank3", false},
                        {"#5c4ddc", "#7d50d9", "", false}};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->color1, looks[i].background);
    EXPECT_EQ(rows[i]->bgImg->color(), RankingUIItem::ParseColor(looks[i].background));
    EXPECT_EQ(rows[i]->gradint->color(), RankingUIItem::ParseColor(looks[i].gradient));
    EXPECT_EQ(rows[i]->bgTex->sprite(), looks[i].medal);
    EXPECT_EQ(rows[i]->top1Effect->activeSelf(), looks[i].top1);
    EXPECT_EQ(rows[i]->rankingText->text(), std::to_string(i + 1));
  }
  EXPECT_EQ(rows[0]->country->sprite(), "22排行-切图/国旗/VN");
  // The last row is the record without a country, which falls back to the Aearth picture instead
  // of a flag.
  EXPECT_EQ(rows[3]->country->sprite(), "22排行-切图/国旗/Aearth");
  // The separate own row gives its place as a percentage, unlike the numbered rows in the list.
  EXPECT_EQ(screen->selfUnit->rankingText->text(), "0%");
  EXPECT_EQ(screen->selfUnit->gameObject()->name(), "PersonalInfoUnit");

  // The week tab shows the week points on the rows and the week's dates in the title.
  screen->ClickPanel("Week");
  engine.RunFrames(2);
  // The rows are fetched again because the tab change fills the list anew. First place then shows
  // 900 / 10 = 90.
  rows = Rows();
  EXPECT_EQ(rows[0]->score->text(), "90");
  EXPECT_EQ(screen->title->text(), screen->week_key + "-" + screen->week_value);
}

// 5000 beats the best record, so the player's row must take the first place's colours and effect
// rather than a look of its own. The billboard is loaded before activation, so two frames are
// enough.
TEST_F(RankingScreen, TheBestPlayerStandsFirstInFirstPlaceColours) {
  pc.SetTotalPoint(5000);
  LoadBillboard({{"a", 900}, {"b", 500}});
  screen->ActiveRankingList();
  engine.RunFrames(2);
  std::vector<RankingUIItem*> rows = Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0]->info.userName, "Me");
  EXPECT_EQ(rows[0]->color1, "#ffa235");
  EXPECT_TRUE(rows[0]->top1Effect->activeSelf());
  EXPECT_EQ(screen->selfUnit->rankingText->text(), "0%");
}

TEST_F(RankingScreen, RowsSlideInFromTheSide) {
  LoadBillboard({{"a", 900}, {"b", 500}, {"c", 100}});
  screen->ActiveRankingList();
  // Just one frame, so that the row is caught before its slide has moved it far.
  engine.RunFrames(1);
  RankingUIItem* row = Rows().at(2);
  auto* rt = static_cast<lb::RectTransform*>(row->transform());
  EXPECT_GT(rt->anchoredPosition().x, 900);  // still at the start of its slide
  // Long enough for the third row to have come in from the side.
  engine.RunSeconds(1.5);
  EXPECT_LT(rt->anchoredPosition().x, 600);
}

// A Sunday closes its week rather than opening one: 19 March 2023 gives 13 to 19 March, the same
// as Monday the 13th. For 1 January 2023 the week starts in the old year, yet the month title
// follows the day itself and reads 1月.
TEST_F(RankingScreen, WeekTitlesRunFromMondayToSunday) {
  struct Case { sys_days day; const char* from; const char* to; const char* month; };
  const Case cases[] = {
      {sys_days{2023y / March / 19}, "3/13/2023", "3/19/2023", "3月"},  // a Sunday
      {sys_days{2023y / March / 13}, "3/13/2023", "3/19/2023", "3月"},  // a Monday
      {sys_days{2023y / January / 1}, "12/26/2022", "1/1/2023", "1月"},
  };
  for (const Case& c : cases) {
    std::string from, to, month;
    RankingList::WeekTitles(c.day, &from, &to, &month);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
    EXPECT_EQ(month, c.month);
  }
}

// Follows name, country and avatar edits from the own row into storage, into the row itself and at
// last into the list.
TEST_F(RankingScreen, TheOwnRowsEditorsStoreTheProfileAndTheFirstEdit) {
  LoadBillboard({{"a", 900}});
  screen->ActiveRankingList();
  engine.RunFrames(2);
  RankingUIItem* own = screen->selfUnit.Get();
  EXPECT_TRUE(own->forUserName->activeSelf());
  // A name of spaces is not stored, but it still counts as the first edit: both flags are set and
  // the hint goes away.
  own->EditName("   ");
  EXPECT_EQ(Stored::GetEncryptedString("userName", ""), "Me");
  EXPECT_EQ(Stored::GetInt("click_edit_username", 0), 1);
  EXPECT_EQ(Stored::GetInt("if_click_edit", 0), 1);
  EXPECT_FALSE(own->forUserName->activeSelf());
  own->EditName("Kim");
  EXPECT_EQ(own->username->text(), "Kim");
  EXPECT_EQ(screen->selfInfo.userName, "Kim");

  int opened = 0;
  // The hook is static and captures a local by reference, so it is cleared again before the test
  // ends.
  RankingUIItem::OpenCountryPicker = [&](RankingUIItem*) { ++opened; };
  // Pressing the button already removes the hint, before any country is chosen.
  own->OnCountryButton();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(own->forCountry->activeSelf());
  own->EditCountry("TH");
  EXPECT_EQ(Stored::GetEncryptedString("rankingCountry", ""), "TH");
  EXPECT_EQ(own->country->sprite(), "22排行-切图/国旗/TH");
  RankingUIItem::OpenCountryPicker = nullptr;

  int refreshed = 0;
  // Static as well, and cleared below for the same reason. It must run exactly once per avatar
  // edit.
  RankingUIItem::AvatarChanged = [&] { ++refreshed; };
  own->EditAvatar("EN002");
  EXPECT_EQ(Stored::GetEncryptedString("rankingAvatar", ""), "EN002");
  EXPECT_EQ(refreshed, 1);
  RankingUIItem::AvatarChanged = nullptr;
  // Gives the list time to redraw with the edited profile.
  engine.RunFrames(2);
  // The list shows the edited profile on the player's row too.
  bool seen = false;
  // Looks through every row instead of a fixed index, and wants name and country together on one
  // row.
  for (RankingUIItem* r : Rows()) seen = seen || (r->info.userName == "Kim" && r->info.country == "TH");
  EXPECT_TRUE(seen);
}

}  // namespace
