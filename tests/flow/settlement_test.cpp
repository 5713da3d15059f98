#include "game/flow/flow_scenes.h"
#include "game/flow/settlement.h"
#include "tests/flow/flow_fixture.h"

namespace {

struct Results : flow_test::FlowFixture {
  Results() {
    MakeRootWithStores();
    FlowScenes::Register();
  }
  Settlement* Open(const std::string& song, int point, bool win, int starcount = 0) {
    Stored::SetString("SelectedMusic", song);
    LevelOutcome::last = {};
    LevelOutcome::last.musicId = song;
    LevelOutcome::last.point = point;
    LevelOutcome::last.if_success = win;
    LevelOutcome::last.starcount = starcount;
    LevelOutcome::last.coin = 12;
    LevelOutcome::last.perfectCount = 7;
    LevelOutcome::last.greatCount = 3;
    lb::SceneManager::LoadSceneImmediate("Settlement");
    engine.RunFrame();
    return Settlement::Instance;
  }
  static std::string Text(const lb::Ref<TextSlot>& t) { return t ? t->text() : "<none>"; }
};

struct RecordCase {
  int stored;  // -1: no record
  int point;
  const char* recordText;
  int storedAfter;
  int totalRise;
  const char* bestText;  // the best a lower score fell short of
};

TEST_F(Results, RecordAndTotalScore) {
  const RecordCase cases[] = {
      {0, 350, "NEW RECORD", 350, 350, ""},  // first play
      {500, 500, "NEW RECORD", 500, 0, ""},  // equal: shown as new, nothing stored
      {500, 400, "RECORDS", 500, 0, "Best 500"},
      {300, 450, "NEW RECORD", 450, 150, ""},
      {-1, 200, "NEW RECORD", 200, 200, ""},  // never opened counts as 0
      {105, 90, "RECORDS", 105, 0, "Best 105"},
      {105, 20, "RECORDS", 105, 0, "Best 105"},
      {0, 0, "NEW RECORD", 0, 0, ""},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.point);
    if (c.stored >= 0) Stored::SetSongRecord("EN002", c.stored);
    else Stored::DeleteKey("EN002");
    gm->playerCenter->SetTotalPoint(1000);
    Settlement* s = Open("EN002", c.point, false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Text(s->RecordText), c.recordText);
    EXPECT_EQ(Text(s->BestText), c.bestText);
    EXPECT_EQ(Stored::SongRecord("EN002"), c.storedAfter);
    EXPECT_EQ(gm->playerCenter->TotalPoint(), 1000 + c.totalRise);
  }
}

TEST_F(Results, TheHeadingAndTheNextSongLabelFollowTheOutcome) {
  Settlement* s = Open("EN002", 100, true);
  EXPECT_EQ(Text(s->Heading), "Level Complete");
  EXPECT_EQ(Text(s->NextLabel), "Next Song");
  // After a loss the cover is the song to retry: no next-song label.
  s = Open("EN002", 100, false);
  EXPECT_EQ(Text(s->Heading), "Game Over");
  EXPECT_EQ(Text(s->NextLabel), "");
}

TEST_F(Results, StarTotalGrowsByTheImprovementOfTheSongsBest) {
  struct { int best, got, rise; } cases[] = {{3, 2, 0}, {1, 3, 2}, {0, 1, 1}};
  for (auto c : cases) {
    services->stars["EN002"] = c.best;
    CoinStarManager::Instance()->SetStarNum(10);
    Open("EN002", 100, true, c.got);
    EXPECT_EQ(CoinStarManager::Instance()->StarNum(), 10 + c.rise);
    EXPECT_EQ(services->StarNum("EN002"), std::max(c.best, c.got));
    services->stars.clear();
  }
}

TEST_F(Results, AWinUnlocksAndSelectsTheNextSongAndEndsTheNewPlayerState) {
  ASSERT_TRUE(gm->configCenter->IsNewPlayer());
  Stored::SetSongRecord("EN003", 777);  // an existing record stays
  LevelOutcome::last.nextsong = "";
  Settlement* s = Open("EN001", 300, true, 2);
  EXPECT_FALSE(gm->configCenter->IsNewPlayer());
  EXPECT_EQ(s->nextid, "EN002");
  EXPECT_EQ(Stored::SongRecord("EN002"), 0);
  EXPECT_EQ(Stored::GetString("SelectedMusic", ""), "EN002");
  EXPECT_EQ(s->status, "胜利");
  EXPECT_EQ(Text(s->musicName), "Second");
  EXPECT_EQ(Stored::GetInt("DayPlayedMusic", 0), 1);
  EXPECT_EQ(Stored::GetInt("WeekPlayedMusic", 0), 1);
  EXPECT_TRUE(s->NextImage->activeSelf());
  // The next song's clip arrives and plays as the results music.
  engine.RunFrames(2);
  ASSERT_TRUE(services->playing);
  EXPECT_EQ(services->playing->name(), "EN002");
  EXPECT_EQ(gm->NextAudioClip, services->playing);
  EXPECT_TRUE(Tracked(R"({"eventName":"UE","data":{"view_show":"胜利"},"level":10})"));
  EXPECT_TRUE(Tracked(R"({"eventName":"level","data":{"level_status":"胜利","level_name":"First"},"level":10})"));

  Open("EN002", 100, true);
  EXPECT_EQ(Stored::SongRecord("EN003"), 777);
}

TEST_F(Results, OnlyWinningTheFirstPlaySongEndsTheNewPlayerState) {
  const struct { const char* song; bool win; bool stillNew; } cases[] = {
      {"EN002", true, true},    // another song won
      {"EN001", false, true},   // the first-play song lost
      {"EN001", true, false},   // the first-play song won
  };
  ASSERT_EQ(gm->NewPlayerMusic(), "EN001");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.song) + (c.win ? " won" : " lost"));
    gm->configCenter->SetIsNewPlayer(true);
    Open(c.song, 100, c.win, c.win ? 2 : 0);
    EXPECT_EQ(gm->configCenter->IsNewPlayer(), c.stillNew);
  }
}

TEST_F(Results, ALossOffersARetryOfTheSameSong) {
  Settlement* s = Open("EN002", 50, false);
  EXPECT_EQ(s->nextid, "EN002");
  EXPECT_EQ(s->nextBtnTextKey, "RETRY");
  EXPECT_EQ(s->status, "失败");
  EXPECT_FALSE(s->NextImage->activeSelf());
  EXPECT_EQ(Stored::GetString("SelectedMusic", ""), "EN002");
  EXPECT_TRUE(gm->configCenter->IsNewPlayer());
  EXPECT_EQ(Stored::GetInt("DayPlayedMusic", 0), 0);
  // Buttons wait for the results animation, then lead to the level loading screen.
  s->PressNextButton();
  EXPECT_FALSE(lb::SceneManager::IsLoadPending());
  engine.RunSeconds(2);
  s->PressNextButton();
  EXPECT_TRUE(lb::SceneManager::IsLoadPending());
  EXPECT_TRUE(Tracked(R"({"eventName":"UE","data":{"button":"重新挑战","view_show":"失败"},"level":10})"));
}

TEST_F(Results, WeekScoresRiseOnlyByABetterScore) {
  struct { int entry; int point; int rise; int after; } cases[] = {{500, 450, 0, 500}, {500, 600, 100, 600}, {-1, 300, 0, 300}};
  for (auto c : cases) {
    nlohmann::json week = {{"EN001", 0}};
    if (c.entry >= 0) week["EN002"] = c.entry;
    lb::WriteFileAtomic(PlayerCenter::WeekFilePath(), week.dump());
    lb::WriteFileAtomic(PlayerCenter::MonthFilePath(), week.dump());
    // Played earlier today: the rollover keeps this week's and month's files.
    Stored::SetString("date_last_played", PlayerCenter::FormatDate(PlayerCenter::UtcToday()));
    gm->playerCenter->SetWeekTotalPoint(1000);
    gm->playerCenter->SetMonthTotalPoint(2000);
    Open("EN002", c.point, false);
    engine.RunFrames(3);  // the score files are read through web requests
    EXPECT_EQ(gm->playerCenter->WeekTotalPoint(), 1000 + c.rise);
    EXPECT_EQ(gm->playerCenter->MonthTotalPoint(), 2000 + c.rise);
    auto after = nlohmann::json::parse(*lb::ReadFile(PlayerCenter::WeekFilePath()));
    EXPECT_EQ(after["EN002"], c.after);
    EXPECT_EQ(after["EN001"], 0);
  }
}

// The score files are the player's to edit: nothing in them may raise a total by more than
// the play's own improvement, wrap a total round, or stall the results screen.
TEST_F(Results, ScoreFilesAreTakenAsOutsideInput) {
  struct Case {
    const char* what;
    std::string text;
    int totalBefore;
    int totalAfter;
    bool setAside;
  };
  const Case cases[] = {
      {"a negative entry", R"({"EN001":0,"EN002":-1000000})", 1000, 1000, false},
      {"the smallest int", R"({"EN001":0,"EN002":-2147483648})", 1000, 1000, false},
      {"an entry past int32", R"({"EN001":0,"EN002":99999999999})", 1000, 1000, false},
      {"a text entry", R"({"EN001":0,"EN002":"100"})", 1000, 1000, false},
      {"a fraction", R"({"EN001":0,"EN002":1.5})", 1000, 1000, false},
      {"a total near the top", R"({"EN001":0,"EN002":0})", 2147483600, 2147483647, false},
      {"not JSON", R"({"EN001":0,"EN0)", 1000, 1000, true},
      {"not an object", "[1,2,3]", 1000, 1000, true},
      {"past the size cap", "{\"EN001\":0" + std::string(2 << 20, ' ') + "}", 1000, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(data.path()))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) std::filesystem::remove(e.path());
    lb::WriteFileAtomic(PlayerCenter::WeekFilePath(), c.text);
    Stored::SetString("date_last_played", PlayerCenter::FormatDate(PlayerCenter::UtcToday()));
    gm->playerCenter->SetWeekTotalPoint(c.totalBefore);
    log.Clear();
    Open("EN002", 500, false);
    EXPECT_EQ(gm->playerCenter->WeekTotalPoint(), c.totalAfter);
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(data.path()))
      aside += e.path().filename().string().starts_with("weekscore.json.corrupt-");
    EXPECT_EQ(aside, c.setAside ? 1 : 0);
    if (c.setAside) {
      EXPECT_TRUE(log.Contains("weekscore.json is not a scores file")) << ::testing::PrintToString(log.Texts());
    } else {
      EXPECT_EQ(log.Count("weekscore.json: skipped"), c.totalBefore == 1000 ? 1u : 0u) << ::testing::PrintToString(log.Texts());
      auto after = nlohmann::json::parse(*lb::ReadFile(PlayerCenter::WeekFilePath()));
      EXPECT_EQ(after["EN002"], 500);
    }
  }
}

TEST_F(Results, TheFourthResultsScreenOpensTheRatingPopupBeforeTheAnimation) {
  int popups = 0;
  auto saved = Settlement::OpenRatingPopup;
  Settlement::OpenRatingPopup = [&popups](Settlement*) { ++popups; };
  for (int i = 1; i <= 5; ++i) {
    Open("EN002", 10, false);
    EXPECT_EQ(popups, i >= 4 ? 1 : 0) << i;
  }
  EXPECT_EQ(Stored::GetInt("SettlementShowTime", 0), 5);
  Settlement::OpenRatingPopup = saved;
}

TEST_F(Results, EveryThirdResultsScreenUnlocksTheAwardSong) {
  Open("EN001", 10, false);
  EXPECT_EQ(Stored::GetInt("awardCount", 0), 2);
  Open("EN001", 10, false);
  EXPECT_EQ(Stored::GetInt("awardCount", 0), 3);
  EXPECT_FALSE(Stored::HasKey("EN002"));
  Settlement* s = Open("EN001", 10, false);
  EXPECT_EQ(s->awardManager->nextsong, "EN002");
  EXPECT_FALSE(s->awardManager->showAward);
  EXPECT_EQ(Stored::GetInt("awardCount", 0), 1);
  EXPECT_EQ(Stored::SongRecord("EN002"), 0);
}

TEST_F(Results, CountersAndStarsAnimateToTheLevelsValues) {
  Settlement* s = Open("EN002", 1234, true, 2);
  EXPECT_TRUE(s->if_played_animation);
  engine.RunSeconds(2);
  EXPECT_FALSE(s->if_played_animation);
  EXPECT_EQ(Text(s->Points), "1234");
  EXPECT_EQ(Text(s->PerfectCount), "7");
  EXPECT_EQ(Text(s->GreatCount), "3");
  EXPECT_EQ(Text(s->CoinText), "+12");
  EXPECT_EQ(s->starImages[0]->sprite(), s->sprite);
  EXPECT_EQ(s->starImages[1]->sprite(), s->sprite);
  EXPECT_NE(s->starImages[2]->sprite(), s->sprite);
  EXPECT_EQ(s->starParticles[1]->plays(), 1);
  EXPECT_EQ(services->oneShots, (std::vector<std::string>{"胜利结算", "twoStar"}));
}

TEST(CountUp, StepsOfHundredThenTenThenOne) {
  std::vector<int> v = Settlement::CountUpValues(1234);
  ASSERT_GE(v.size(), 4u);
  EXPECT_EQ(v.front(), 0);
  EXPECT_EQ(v[1], 100);
  EXPECT_EQ(v.back(), 1234);
  auto at = [&v](int x) { return std::find(v.begin(), v.end(), x) != v.end(); };
  EXPECT_TRUE(at(800) && at(810) && at(1140) && at(1141));
  EXPECT_FALSE(at(750) || at(1139));
  EXPECT_EQ(Settlement::CountUpValues(0), std::vector<int>{0});
  EXPECT_EQ(Settlement::CountUpValues(3), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
