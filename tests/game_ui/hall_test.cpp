// The song hall and the home menu on the real home screen: tabs from the catalogue's groups
// with their scroll positions, rows, search, previews, starting a song, the menu's tabs.
#include <cmath>

#include "engine/core/scene_manager.h"
#include "engine/ui/scroll_rect.h"
#include "game/flow/flow_ui.h"
#include "game/gameplay/sliders.h"
#include "game/ui/music_content_hall.h"
#include "hall_fixture.h"

namespace {

using hall_test::HallFixture;

struct Hall : HallFixture {
  // Has to return void, because the ASSERT macros leave the function with a plain return.
  void OpenHall(const std::string& song = "EN001") {
    OpenHome(song);
    ASSERT_EQ(Script("tap music\nwait 0.5\n"), "");
    ASSERT_TRUE(List()->IsOpen());
  }
};

TEST_F(Hall, TabsComeFromTheGroupsAndEachKeepsItsScrollPosition) {
  OpenHall();
  std::vector<std::string> tabs;
  for (lb::Transform* t : List()->search->Navigation->transform()->children()) tabs.push_back(t->gameObject()->name());
  // The groups follow their first songs: EN001 is classic, EN002 new and EN003 hot. The blank
  // state of EN007 makes no tab.
  EXPECT_EQ(tabs, (std::vector<std::string>{"All", "classic", "new", "hot"}));
  EXPECT_TRUE(Tracked(R"({"eventName":"UE","data":{"view_show":"歌曲列表"},"level":10})"));
  // Scroll "All" with a finger, look at another tab, come back.
  ASSERT_EQ(Script("drag 540 1400 0 -500 0.5\nwait 6\n"), "");
  // Read after a six-second wait, because a list still gliding would not match the position
  // compared after returning to this tab.
  const float scrolled = ContentY();
  EXPECT_GT(scrolled, 200);
  ASSERT_EQ(Script("tap Navigation/hot\nwait 0.5\n"), "");
  EXPECT_EQ(List()->listType, "hot");
  // A tab opened for the first time starts at the top instead of taking over the offset of "All".
  EXPECT_FLOAT_EQ(ContentY(), 0);
  std::vector<std::string> hot;
  for (auto& [i, row] : Rows()) hot.push_back(row->MusicInfo()->musicId);
  EXPECT_EQ(hot, (std::vector<std::string>{"EN003", "EN005", "EN009"}));
  ASSERT_EQ(Script("tap Navigation/All\nwait 0.5\n"), "");
  EXPECT_FLOAT_EQ(ContentY(), scrolled);
  EXPECT_EQ(List()->AllsongText->text, "ALL SONGS");
}

TEST_F(Hall, TheFirstBuildScrollsToThePreviewedSongOnlyOnce) {
  OpenHall("EN005");
  // EN005 is the fifth song, so its index is 4. Item positions run downward as negative y while
  // the scroll offset is positive, hence fabs.
  const float expected = std::fabs(List()->uiList->GetItemPosition(4).y);
  EXPECT_FLOAT_EQ(ContentY(), expected);
  EXPECT_FALSE(List()->Allsong);
  ASSERT_EQ(Script("drag 540 1400 0 300 0.5\nwait 2\n"), "");
  const float moved = ContentY();
  // Rebuilds the list directly. If the first-build scroll ran again, the content would jump back
  // to EN005 and lose the dragged position.
  List()->CreateItem("");
  EXPECT_FLOAT_EQ(ContentY(), moved) << "a later build keeps the stored position";
}

TEST_F(Hall, TheNewPlayersSongDoesNotScrollTheFirstBuild) {
  OpenHall("EN001");
  EXPECT_FLOAT_EQ(ContentY(), 0);
}

TEST_F(Hall, RowsShowTheirSongsDifficultyStarsAndBadges) {
  // Stored before the hall opens, under the song id followed by starNum, so the row finds it when
  // it is filled.
  Stored::SetEncryptedInt("EN003starNum", 2);
  OpenHall();
  // The colour is a pointer to member because the palette belongs to the row: row->*c.color reads
  // it from the very row being checked.
  struct Case { const char* id; const char* key; lb::Color MusicUIItem::*color; int stars; const char* badge; bool classic; };
  const Case cases[] = {
      {"EN001", "Easy", &MusicUIItem::easyColor, 0, "", true},
      {"EN002", "Normal", &MusicUIItem::normalColor, 0, "NEW", false},
      {"EN003", "Hard", &MusicUIItem::hardColor, 2, "HOT", false},
      {"EN004", "Crazy", &MusicUIItem::crazyColor, 0, "", false},
      {"EN007", "Normal", &MusicUIItem::normalColor, 0, "", false},  // a blank state shows no badge
  };
  for (const Case& c : cases) {
    MusicUIItem* row = RowOf(c.id);
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_EQ(row->afterDifficulty->text, c.key) << c.id;
    EXPECT_EQ(row->afterDifficulty->color, row->*c.color) << c.id;
    for (int n = 0; n < 3; ++n) {
      // Stars light up from the left: with 2 stored, n = 0 and 1 are lit and n = 2 is not.
      const bool lit = n < c.stars;
      EXPECT_EQ(row->Star[n]->sprite(), lit ? "02.结算界面/点亮星星" : "04.歌曲列表/未点亮星星") << c.id << n;
      EXPECT_FLOAT_EQ(row->Star[n]->transform()->localScale().x, lit ? 1.03f : 1.f);
    }
    // *c.badge is the first character, so an empty string means no badge. A classic song has none
    // either and shows classicTexture instead.
    EXPECT_EQ(row->Addtional->gameObject()->activeSelf(), *c.badge != 0) << c.id;
    if (*c.badge) {
      EXPECT_EQ(row->AddtionalText->text, c.badge);
      EXPECT_EQ(row->AddtionalText->color, std::string(c.badge) == "NEW" ? lb::Color::White() : lb::Color(1, 0.92f, 0.016f, 1));
    }
    EXPECT_EQ(row->classicTexture->activeSelf(), c.classic) << c.id;
    EXPECT_FALSE(row->beforeunlock->activeSelf());
    EXPECT_TRUE(row->afterunlock->activeSelf());
  }
}

TEST_F(Hall, OnlyATabsLastRowShowsTheSeparator) {
  OpenHall();
  for (const char* tab : {"classic", "new", "hot"}) {
    List()->CreateItem(tab);
    engine.RunFrames(1);
    const auto rows = Rows();
    ASSERT_FALSE(rows.empty()) << tab;
    // classic and hot have three songs each and new has two, so the separator belongs on row 2, 2
    // and 1 in turn.
    const int last = static_cast<int>(List()->infos.size()) - 1;
    for (auto& [i, row] : rows) EXPECT_EQ(row->underborderline->activeSelf(), i == last) << tab << " row " << i;
  }
}

TEST_F(Hall, SearchMatchesTitleOrArtistIgnoringCaseAndCancelGoesBack) {
  OpenHall();
  // Starts from the "new" tab so that cancelling can be seen to return there and not to "All".
  ASSERT_EQ(Script("tap Navigation/new\nwait 0.5\ntap SearchList\nwait 0.5\n"), "");
  SearchList* search = List()->search.Get();
  EXPECT_TRUE(search->search);
  EXPECT_TRUE(Tracked(R"({"eventName":"UE","data":{"view_show":"搜索"},"level":10})"));
  EXPECT_EQ(hall->oneShots, (std::vector<std::string>{"小分页切换"}));
  EXPECT_FALSE(search->mainList->activeSelf());
  EXPECT_TRUE(search->cancelBtn->activeSelf());
  // Reads the result list afresh on each call; the ids come in index order, which here is
  // catalogue order.
  auto found = [&] {
    std::vector<std::string> ids;
    for (auto& [i, row] : Rows(search->uiList.Get())) ids.push_back(row->MusicInfo()->musicId);
    return ids;
  };
  struct Case { const char* typed; std::vector<std::string> ids; };
  const Case cases[] = {
      {"zzz", {}},
      {"relay", {"EN003", "EN011"}},  // a title, then an artist
      {"RELAY", {"EN003", "EN011"}},
      {"  lantern ", {"EN008", "EN012"}},
      {"kiro", {"EN003"}},
  };
  for (const Case& c : cases) {
    // The quotes keep the spaces of "  lantern " in the typed text, so the search has to trim them
    // itself. It then finds both "Runaway Lanterns" and "Last Lantern".
    ASSERT_EQ(Script(std::string("clear\ntype \"") + c.typed + "\"\nwait 0.5\n"), "") << c.typed;
    EXPECT_EQ(found(), c.ids) << c.typed;
    // The message object is visible exactly when a search finds nothing.
    EXPECT_EQ(search->text->gameObject()->activeSelf(), c.ids.empty()) << c.typed;
  }
  // Emptying the box empties the list rather than keeping the last results.
  ASSERT_EQ(Script("clear\nwait 0.5\n"), "");
  EXPECT_TRUE(found().empty());
  EXPECT_EQ(search->uiList->ItemNum(), 0);
  // "glass" leaves text in the box, so the later check for an empty box proves that cancelling
  // cleared it.
  ASSERT_EQ(Script("type glass\nwait 0.5\ntap cancelBtn\nwait 1\n"), "");
  EXPECT_FALSE(search->search);
  EXPECT_FALSE(search->searchResultPanel->activeSelf());
  EXPECT_TRUE(search->mainList->activeSelf());
  EXPECT_TRUE(search->Navigation->activeSelf());
  EXPECT_EQ(List()->listType, "new");
  EXPECT_EQ(Rows().begin()->second->MusicInfo()->musicId, "EN002");
  EXPECT_EQ(search->GetComponent<lb::InputField>()->text(), "");
}

TEST_F(Hall, OnlyTheLastTappedRowsPreviewPlays) {
  OpenHall();
  hall->holdClips = true;
  // Both passes tap EN002 and then EN003, and only the order of the answers differs. EN003 must
  // win each time, even when the clip of EN002 arrives last.
  for (bool answerInOrder : {true, false}) {
    hall->AudioStop();
    hall->player.SetClip(nullptr);
    // Without this the second pass would find both clips kept from the first, and no load would be
    // held for Release to answer.
    MusicList::music.clear();
    gm->backgroundPlaying.clear();
    // The second row's button hides once its preview starts: the third row's is then number 1.
    ASSERT_EQ(Script("wait 0.3\ntap btnplay 1\nwait 0.3\ntap btnplay 1\nwait 0.3\n"), "");
    MusicUIItem* a = Rows()[1];
    MusicUIItem* b = Rows()[2];
    EXPECT_TRUE(a->PlayingText->gameObject()->activeSelf()) << "loading";
    if (answerInOrder) hall->Release(hall->heldClips, "EN002");
    hall->Release(hall->heldClips, "EN003");
    if (!answerInOrder) hall->Release(hall->heldClips, "EN002");
    engine.RunFrames(3);
    ASSERT_NE(hall->player.clip(), nullptr);
    EXPECT_EQ(hall->player.clip()->name(), "EN003");
    EXPECT_TRUE(hall->player.loop());
    EXPECT_EQ(gm->backgroundPlaying, "EN003");
    EXPECT_TRUE(b->Playing->activeSelf());
    EXPECT_FALSE(b->btnplay->gameObject()->activeSelf());
    EXPECT_TRUE(a->btnplay->gameObject()->activeSelf()) << "the other row shows its button again";
    // The clip that lost is not played, but it is still stored.
    EXPECT_EQ(MusicList::music.size(), 2u) << "both clips are kept for the next preview";
  }
  // A clip that fails leaves the loading text and plays nothing.
  hall->AudioStop();
  hall->player.SetClip(nullptr);
  gm->backgroundPlaying.clear();
  // Has to come before the tap, because the held request fixes its outcome when it is made.
  hall->failClip.insert("EN004");
  ASSERT_EQ(Script("wait 0.3\ntap btnplay 3\nwait 0.3\n"), "");
  hall->Release(hall->heldClips, "EN004");
  engine.RunFrames(3);
  EXPECT_EQ(hall->player.clip(), nullptr);
  EXPECT_TRUE(Rows()[3]->PlayingText->gameObject()->activeSelf());
}

TEST_F(Hall, ACoverThatArrivesForAnotherSongIsIgnored) {
  hall_test::HallServices* h = nullptr;
  OpenHall();
  h = hall;
  // Set after the hall has opened, so the covers requested while opening are not held and only the
  // two requests below wait.
  h->holdCovers = true;
  MusicUIItem* row = Rows()[0];
  row->Init(List()->infos[0], "歌曲列表");
  // Gives the same row a second song while the first cover is still pending, as happens when a
  // scrolling list reuses a row.
  row->Init(List()->infos[5], "歌曲列表");
  EXPECT_EQ(row->albumIcon->sprite(), "歌曲列表/DefaultCover");
  // The late cover of EN001 must leave the default picture alone, since the row now belongs to
  // EN006.
  h->Release(h->heldCovers, "EN001");
  EXPECT_EQ(row->albumIcon->sprite(), "歌曲列表/DefaultCover");
  h->Release(h->heldCovers, "EN006");
  EXPECT_EQ(row->albumIcon->sprite(), "cover:EN006");
}

TEST_F(Hall, APlayButtonStartsItsSongThroughTheLoadingScreen) {
  OpenHall();
  int finished = 0;
  // Counts how often the finish event fires: leaving for another song must end the running track
  // exactly once.
  Sliders::sliders->FinishEventHandler.Add(991, [&finished] { ++finished; });
  // Buttons are counted from 0, so number 2 belongs to the third row, EN003.
  ASSERT_EQ(Script("tap Playbtn 2\nwait 0.2\n"), "");
  EXPECT_TRUE(Tracked(R"({"eventName":"UE","data":{"button":"开始游戏","view_show":"歌曲列表"},"level":10})"));
  EXPECT_EQ(Stored::GetString("SelectedMusic", ""), "EN003");
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(lb::SceneManager::GetActiveScene().name, "LoadingGame");
}

TEST_F(Hall, ClosingPlaysThePreviewAndTheBackButtonClosesThePageOnTop) {
  OpenHall();
  // Despite its name this is the position while the hall is open: 1080 * 0.25 = 270. Once the hall
  // closes, the totals move to 1080 * -0.125 = -135.
  const float homeX = LevelFlow::Instance->CoinStarGroup->anchoredPosition().x;
  EXPECT_FLOAT_EQ(homeX, 1080 * 0.25f) << "the totals sit in the hall's top bar";
  ASSERT_EQ(Script("tap SearchList\nwait 0.5\nkey Escape\nwait 0.5\n"), "");
  EXPECT_FALSE(List()->search->search) << "the first back ends the search";
  EXPECT_TRUE(List()->IsOpen());
  // Stops the preview first, so the playback checked below comes from closing the hall.
  hall->AudioStop();
  ASSERT_EQ(Script("key Escape\nwait 1\n"), "");
  EXPECT_FALSE(List()->list->activeSelf());
  EXPECT_FLOAT_EQ(LevelFlow::Instance->CoinStarGroup->anchoredPosition().x, 1080 * -0.125f);
  ASSERT_NE(hall->player.clip(), nullptr) << "the home screen's song loops again";
  EXPECT_EQ(hall->player.clip(), gm->playingItem);
  EXPECT_TRUE(hall->player.loop());
  EXPECT_FALSE(BackPages::Back()) << "nothing left to close";
}

TEST_F(Hall, TheMenuMovesTheTotalsOnlyForScreensThatCoverTheTrack) {
  OpenHome();
  TabPanel* tp = TabPanel::Instance;
  ASSERT_NE(tp, nullptr);
  // The test supplies its own plane, so it can watch the menu hide and show it.
  lb::GameObject* plane = lb::GameObject::Create("Plane_");
  tp->Plane_ = plane;
  int opened = 0;
  // A tab opens a screen only when one is registered under its name. The callbacks refer to the
  // local counter, and the fixture clears the map when the test ends.
  TabPanel::Screens["setting"] = {[&opened](TabPanel&) { ++opened; }, {}};
  TabPanel::Screens["ranking"] = {[&opened](TabPanel&) { ++opened; }, {}};
  auto totalsX = [] { return LevelFlow::Instance->CoinStarGroup->anchoredPosition().x; };
  const float home = totalsX();
  ASSERT_EQ(Script("tap setting\nwait 0.5\n"), "");
  EXPECT_EQ(tp->lastClick, "setting");
  EXPECT_EQ(opened, 1);
  // The settings screen leaves the track in view, so totals, plane and top bar stay as they were;
  // ranking below changes all three.
  EXPECT_FLOAT_EQ(totalsX(), home);
  EXPECT_TRUE(plane->activeSelf());
  EXPECT_TRUE(Sliders::sliders->top->gameObject()->activeSelf());
  EXPECT_TRUE(Tracked(R"({"eventName":"UE","data":{"view_show":"设置"},"level":10})"));
  ASSERT_EQ(Script("tap ranking\nwait 0.5\n"), "");
  EXPECT_EQ(tp->lastClick, "ranking");
  EXPECT_FLOAT_EQ(totalsX(), 1080 * 0.25f);
  EXPECT_FALSE(plane->activeSelf());
  EXPECT_FALSE(Sliders::sliders->top->gameObject()->activeSelf());
  // A tab without a screen in this build does nothing.
  ASSERT_EQ(Script("tap skin\nwait 0.5\n"), "");
  EXPECT_EQ(tp->lastClick, "ranking");
  // Going home restores the plane and the top bar that the ranking screen had hidden.
  tp->BackHome();
  EXPECT_TRUE(plane->activeSelf());
  EXPECT_TRUE(Sliders::sliders->top->gameObject()->activeSelf());
}

TEST_F(Hall, TheHighlightShowsOnlyTheChosenTab) {
  OpenHome();
  TabPanel* tp = TabPanel::Instance;
  ASSERT_NE(tp, nullptr);
  // Image and label are found through their shared parent, so each highlight is compared with the
  // text of its own tab.
  auto label = [](lb::Image* img) { return img->transform()->parent()->gameObject()->GetComponentInChildren<lb::Text>(); };
  // "nothing" matches no tab, so the second pass expects every highlight gone and every label at
  // half strength.
  for (const std::string name : {"music", "nothing"}) {
    tp->SwitchPanel(name);
    engine.RunFrames(10);
    for (auto& img : tp->topImages) {
      const bool chosen = img->gameObject()->name() == name;
      EXPECT_FLOAT_EQ(img->color.a, chosen ? 1.f : 0.f) << name;
      EXPECT_FLOAT_EQ(label(img.Get())->color.a, chosen ? 1.f : 0.5f) << name;
      if (chosen) {
        EXPECT_FLOAT_EQ(img->transform()->localScale().x, 1.f);
      }
    }
  }
  EXPECT_EQ(tp->selectedEffect->sizeDelta(), lb::Vector2(251, 29));
}

TEST_F(Hall, ANewPlayersHomeShowsNoMenu) {
  // Set before the home screen is built, because that is when the menu is made or left out.
  gm->configCenter->SetIsNewPlayer(true);
  OpenHome();
  const auto all = lb::ui_probe::VisibleObjects();
  EXPECT_EQ(lb::ui_probe::FindTappable(all, "music", 0), nullptr);
  EXPECT_EQ(TabPanel::Instance, nullptr);
}

TEST_F(Hall, TheColumnViewLaysOutEverySongOnceAndKeepsItsRows) {
  OpenHome();
  lb::GameObject* view = flow_ui::Panel("Column", LevelFlow::Instance->forfunctionalgroup->transform(), {0, 0}, {1000, 1200}, {0, 0, 0, 0});
  auto* scroll = view->AddComponent<lb::ScrollRect>();
  lb::GameObject* content = lb::GameObject::CreateUI("Content", view->transform());
  // Anchored and pivoted at the top left, so rows lie at negative y and the content grows
  // downward.
  content->rectTransform()->SetAnchors({0, 1}, {0, 1});
  content->rectTransform()->SetPivot({0, 1});
  scroll->content = content->rectTransform();
  // Adds another view to the same object and content each time it is called. The factory and
  // scroll view are assigned before any frame runs, so the component has them when it starts
  // laying out.
  auto make = [&] {
    auto* hallView = view->AddComponent<MusicContentHall>();
    hallView->musicPre = MusicUIItem::Create;
    hallView->ScrollRect = scroll;
    engine.RunFrames(10);
    return hallView;
  };
  MusicContentHall* first = make();
  ASSERT_EQ(first->AnimUIItems.size(), 12u);
  for (size_t i = 0; i < first->AnimUIItems.size(); ++i) {
    auto* rt = static_cast<lb::RectTransform*>(first->AnimUIItems[i]->transform());
    // The first row sits at -35 and each further one 70 lower, so row 4 is at -35 - 280 = -315.
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, -35 - 70.f * static_cast<float>(i));
    EXPECT_NEAR(rt->anchoredPosition().x, -1, 1e-3f);
  }
  // Twelve rows of 70 and the top margin of 35 make 875.
  EXPECT_FLOAT_EQ(content->rectTransform()->sizeDelta().y, 70 * 12 + 35);
  MusicContentHall* second = make();
  ASSERT_EQ(second->AnimUIItems.size(), 12u);
  // Comparing pointers shows that the second view took over the existing row objects; equal
  // contents alone would not prove that.
  EXPECT_EQ(second->AnimUIItems[4].Get(), first->AnimUIItems[4].Get()) << "rows are kept for the run";
}

}  // namespace
