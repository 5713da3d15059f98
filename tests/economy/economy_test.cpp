/*
 * Drives the daily bonus, the coin flight, the missions and the rating prompt through their
 * screens, and checks what is shown, paid and stored. A typical case writes a stored record, opens
 * the screen that reads it, runs frames so that the screen can build, and then acts on it. Bonus
 * and mission coins are credited as they land, so their balances are read after some seconds of
 * simulated time. For a finished level, the static outcome record is filled before the results
 * scene is loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/resources.h"
#include "game/tables/all_tables.h"

#include "engine/core/random.h"
#include "game/core/object_pool.h"
#include "game/economy/bonus_manager.h"
#include "game/economy/challenge_page.h"
#include "game/economy/economy_screens.h"
#include "game/economy/rating_popup.h"
#include "game/flow/flow_scenes.h"
#include "game/flow/settlement.h"
#include "game/gameplay/sliders.h"
#include "game/ui/back_pages.h"
#include "game/ui/ui_list.h"
#include "tests/flow/flow_fixture.h"

namespace {

struct Economy : flow_test::FlowFixture {
  Sliders* sliders = nullptr;
  // The content folder is set before the tables are reset, so that they are read anew from it. The
  // root and the sliders come after that, and the frame lets them start.
  Economy() {
    // The packaged tables (missions, texts) of this build.
    lb::Resources::SetContentDir(std::filesystem::path(LB_BINARY_DIR) / "content");
    Tessel::TableTool::TableHelper::ResetForTests();
    MakeRootWithStores();
    sliders = lb::GameObject::Create("Sliders")->AddComponent<Sliders>();
    engine.RunFrame();
  }
  int Coins() { return CoinStarManager::Instance()->CoinNum(); }
  // Counts active coins only, because landed coins stay around in the pool under the same name.
  int FlyingCoins() {
    int n = 0;
    for (lb::GameObject* go : lb::AllGameObjects())
      if (go->name() == "CoinItem(Clone)" && go->activeInHierarchy()) ++n;
    return n;
  }
  // Null removes the record, as on a first run. The record is written before the screen opens,
  // since the screen takes its day from it, and the 30 frames let the cards settle.
  BonusManager* OpenBonus(const char* loginDays) {
    if (loginDays) Stored::SetString("loginDays", loginDays);
    else Stored::DeleteKey("loginDays");
    BonusManager* m = economy_screens::OpenBonus();
    engine.RunFrames(30);
    return m;
  }
};

TEST_F(Economy, BonusDayRecordAndTheCentredCard) {
  // The record is the day number, with an "f" added once that day is claimed: "5" is day 5 still
  // open, "4f" is day 4 already claimed. No record and a day past the end, such as "8", both start
  // again at day 1.
  struct Case {
    const char* loginDays;
    int day;
    bool claimed;
    bool claimButton;
  } cases[] = {{nullptr, 1, false, true}, {"8", 1, false, true}, {"5", 5, false, true}, {"4f", 4, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginDays ? c.loginDays : "none");
    BonusManager* m = OpenBonus(c.loginDays);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->day, c.day);
    EXPECT_EQ(m->ifReceived(), c.claimed);
    ASSERT_NE(m->SelectedItem(), nullptr);
    EXPECT_EQ(m->SelectedItem()->nowDay, c.day);
    EXPECT_EQ(m->ReceiveBtn->activeSelf(), c.claimButton);
    EXPECT_EQ(m->ReceivedText->activeSelf(), c.claimed);
    // The card before the current day shows as claimed; the next one as not yet reached.
    for (const auto& card : m->s_card) {
      if (!card || !card->gameObject()->activeSelf()) continue;
      // The order is a card's place in the row, 0 before the current day and 2 after it. Day 1 has
      // no day before it, so its first card is not checked.
      if (card->order == 0 && c.day > 1) {
        EXPECT_TRUE(card->receivedItem);
      }
      if (card->order == 2) {
        EXPECT_FALSE(card->receivedItem);
      }
    }
    BackPages::Back();
  }
}

TEST_F(Economy, ClaimsPayTheDaysCoinsThroughTheFlight) {
  // Each flying coin is worth 10 here: day 1 sends 8 coins for 80, day 6 sends 28 for 280. Days 3
  // and 7 pay no coins, yet the claim is still recorded with the "f".
  struct Case {
    const char* loginDays;
    int flying;
    int paid;
    const char* stored;
  } cases[] = {{"1", 8, 80, "1f"}, {"6", 28, 280, "6f"}, {"3", 0, 0, "3f"}, {"7", 0, 0, "7f"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginDays);
    CoinStarManager::Instance()->SetCoinNum(200);
    BonusManager* m = OpenBonus(c.loginDays);
    ASSERT_TRUE(m->ReceiveBtn->activeSelf());
    m->Claim();
    // After 1.2 s the coins are all out but none has landed, so the balance is still 200. The
    // three further seconds bring them all down.
    engine.RunSeconds(1.2);
    EXPECT_EQ(FlyingCoins(), c.flying);
    EXPECT_EQ(Coins(), 200) << "coins add as they land, not at the claim";
    engine.RunSeconds(3);
    EXPECT_EQ(Coins(), 200 + c.paid);
    EXPECT_EQ(Stored::GetEncryptedInt("coinNum", 0), 200 + c.paid);
    EXPECT_EQ(Stored::GetString("loginDays", ""), c.stored);
    EXPECT_FALSE(m->ReceiveBtn->activeSelf());
    EXPECT_TRUE(m->ifReceived());
    EXPECT_EQ(FlyingCoins(), 0);
    BackPages::Back();
  }
}

TEST_F(Economy, TheFlightAddsExactlyTheAmountForAnyAmount) {
  for (int amount : {1, 9, 10, 57, 300, 1234}) {
    CoinStarManager::Instance()->SetCoinNum(0);
    std::vector<int> seen;
    CoinStarManager::Instance()->AddCoinCB(this, [&] { seen.push_back(CoinStarManager::Instance()->CoinNum()); });
    sliders->ShowCoins(amount);
    engine.RunSeconds(3.5);
    EXPECT_EQ(Coins(), amount) << amount;
    // An amount is split into tens and single units: 57 makes 5 + 7 = 12 coins, and 1234 makes 123
    // + 4 = 127.
    EXPECT_EQ(static_cast<int>(seen.size()), amount / 10 + amount % 10) << "one announced change per coin";
    // The callback refers to this round's vector, so it has to be removed before the vector goes
    // out of scope.
    CoinStarManager::Instance()->RemoveCallbacks(this);
  }
  // The landed coins wait in the pool for the next flight.
  EXPECT_NE(ObjectPool::Instance()->GetInPool("CoinItem(Clone)"), nullptr);
}

TEST_F(Economy, ThePulseRunsWhileTheBonusIsUnclaimed) {
  lb::GameObject* entry = lb::GameObject::CreateUI("BonusEntry", lb::GameObject::CreateUI("Canvas")->transform());
  DailyBonusEffect* e = lb::GameObject::CreateUI("Effect", entry->transform())->AddComponent<DailyBonusEffect>();
  e->rect = e->gameObject()->rectTransform();
  e->Play(true);
  float top = 0;
  // The highest point over 60 frames is kept, because a single sample could catch the hop near the
  // bottom.
  for (int i = 0; i < 60; ++i) {
    engine.RunFrame();
    top = std::max(top, e->rect->anchoredPosition().y);
  }
  EXPECT_GT(top, 35.f) << "the hop rises towards 45";
  e->Play(false);
  EXPECT_FALSE(e->Playing());
  Stored::SetString("loginDays", "2");
  BonusManager* m = OpenBonus("2");
  m->effect = e;
  // The effect is already stopped at this point, so this shows that marking the bonus as claimed
  // does not start it. The opposite mark below has to start it.
  m->SetIfReceived(true);
  EXPECT_FALSE(e->Playing());
  m->SetIfReceived(false);
  EXPECT_TRUE(e->Playing());
}

struct Missions : Economy {
  ChallengeManager& cm() { return *gm->challengeManager; }
  ChallengePage* Open() {
    ChallengePage* p = economy_screens::OpenChallenges();
    engine.RunFrames(3);
    return p;
  }
  // Cards stand in the order of Infos: 0 and 1 are the daily pair, 2 is the weekly mission.
  ChallengeItem* Card(ChallengePage* p, int i) { return p->items[static_cast<size_t>(i)].Get(); }
};

TEST_F(Missions, FirstRunDrawsTheDailyPairAndAWeeklyMission) {
  // Both records are deleted in each round, since a stored mission would be restored instead of
  // drawn. Over the twenty seeds the daily pair stays the same, while the weekly draw may give
  // either of two codes.
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    lb::Random::InitState(seed);
    Stored::DeleteKey("DayMission");
    Stored::DeleteKey("WeekMission");
    cm().Init();
    EXPECT_EQ(Stored::GetString("DayMission", ""), "d1,d3");
    const std::string week = Stored::GetString("WeekMission", "");
    EXPECT_TRUE(week == "w10" || week == "w25") << week;
    ASSERT_EQ(cm().Infos.size(), 3u);
    EXPECT_EQ(cm().Infos[2].Code, week);
  }
}

TEST_F(Missions, RestoresClaimedMarksAndCountsOnTheCards) {
  Stored::SetString("DayMission", "d1f,d3");
  Stored::SetString("WeekMission", "w10");
  cm().SetDayPlayedMusic(2);
  cm().SetWeekPlayedMusic(4);
  cm().Init();
  ASSERT_EQ(cm().Infos.size(), 3u);
  EXPECT_TRUE(cm().Infos[0].finished);
  EXPECT_FALSE(cm().Infos[1].finished);
  // Init leaves the progress at 0 although two plays are stored. The count is taken up when the
  // page opens, hence "2/3" on the card below.
  EXPECT_EQ(cm().Infos[1].Now, 0);
  ChallengePage* p = Open();
  EXPECT_EQ(Card(p, 1)->buttonText->text(), "2/3");
  EXPECT_EQ(Card(p, 2)->buttonText->text(), "4/10");
  EXPECT_TRUE(Card(p, 0)->doneMark->activeSelf());
  EXPECT_FALSE(Card(p, 1)->doneMark->activeSelf());
  // A full bar is 388 wide, so two of three plays fill about 258.7.
  EXPECT_NEAR(Card(p, 1)->progressBar->sizeDelta().x, 388.f * 2 / 3, 0.01f);
}

TEST_F(Missions, ASongMissionCompletesOnTheThirdWinAndPaysOnce) {
  Stored::SetString("DayMission", "d1,d3");
  Stored::SetString("WeekMission", "w10");
  cm().SetDayPlayedMusic(2);
  ChallengePage* p = Open();
  ChallengeItem* d3 = Card(p, 1);
  EXPECT_EQ(d3->buttonText->text(), "2/3");
  // A third successful play, settled by the results screen.
  FlowScenes::Register();
  Stored::SetString("SelectedMusic", "EN001");
  LevelOutcome::last = {};
  LevelOutcome::last.musicId = "EN001";
  LevelOutcome::last.if_success = true;
  lb::SceneManager::LoadSceneImmediate("Settlement");
  engine.RunFrame();
  // One win counts for both periods: the daily count goes from 2 to 3, and the weekly one, which
  // was not set here, from 0 to 1.
  EXPECT_EQ(cm().DayPlayedMusic(), 3);
  EXPECT_EQ(cm().WeekPlayedMusic(), 1);
  // The scene load took the old scene's objects with it, so the sliders are made again for the
  // coin flight, and the page and its card are fetched anew.
  sliders = lb::GameObject::Create("Sliders")->AddComponent<Sliders>();
  p = Open();
  d3 = Card(p, 1);
  EXPECT_EQ(d3->buttonText->text(), "Claim");
  CoinStarManager::Instance()->SetCoinNum(100);
  // Only the first press may pay: 100 + 120 = 220. Reopening the page between presses shows that
  // the claim is kept in the record and not just on the card.
  for (int i = 0; i < 3; ++i) {
    d3->Press();
    BackPages::Back();
    p = Open();
    d3 = Card(p, 1);
  }
  engine.RunSeconds(4);
  EXPECT_EQ(Coins(), 220);
  EXPECT_EQ(Stored::GetString("DayMission", ""), "d1,d3f");
  EXPECT_TRUE(d3->doneMark->activeSelf());
}

TEST_F(Missions, ARankingMissionCompletesWithAPlaceInsideItsGoal) {
  // The goal is a place from 1 to 100. Place 0 does not count as a rank, so it must not pass as
  // better than 1, and 101 lies just outside.
  struct Case {
    int place;
    bool done;
  } cases[] = {{0, false}, {1, true}, {100, true}, {101, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    Stored::SetString("DayMission", "d1,d3");
    Stored::SetString("WeekMission", "wr100");
    ChallengeItem::WeeklyPlace = [&] { return c.place; };
    cm().Init();
    ChallengeItem item;
    // Index 2 picks the weekly mission, which is the ranking one here.
    item.Init(2);
    item.UpdateNow();
    EXPECT_EQ(item.canReceive, c.done);
  }
}

TEST_F(Missions, CountdownsToTomorrowAndNextMonday) {
  using namespace std::chrono;
  // 2026-12-24 is a Thursday.
  const sys_seconds thu = sys_days(year(2026) / 12 / 24) + hours(21) + minutes(30);
  EXPECT_EQ(ChallengePage::NextMonday(thu), sys_seconds(sys_days(year(2026) / 12 / 28)));
  const sys_seconds mon = sys_days(year(2026) / 12 / 28) + hours(1);
  // On a Monday, even at one in the morning, the next Monday is a week away: 28 December leads to
  // 4 January.
  EXPECT_EQ(ChallengePage::NextMonday(mon), sys_seconds(sys_days(year(2027) / 1 / 4)));
  EXPECT_EQ(ChallengePage::DayText(seconds(2 * 3600 + 30 * 60)), "2h 30m");
  // From Thursday 21:30 it is 2 h 30 min to midnight, and three whole days follow until Monday
  // begins.
  EXPECT_EQ(ChallengePage::WeekText(sys_seconds(sys_days(year(2026) / 12 / 28)) - thu), "3d 2h 30m");
}

TEST_F(Missions, ARolloverDeletingTheCountReadsZeroWhileRunning) {
  cm().SetDayPlayedMusic(5);
  EXPECT_EQ(cm().DayPlayedMusic(), 5);
  // The key is deleted without telling the manager. Reading 0 afterwards shows that the count
  // comes from the store and not from a copy in memory.
  Stored::DeleteKey("DayPlayedMusic");
  EXPECT_EQ(cm().DayPlayedMusic(), 0);
}

// Answers both review steps within the call itself, so the tests need no frames between a press
// and its result. The settings are static because the instance is made by a factory and a test
// never holds it.
class FakeReview : public ReviewService {
public:
  static inline int requests = 0;
  static inline bool success = false;
  static inline std::string requestError;
  void RequestReviewFlow(std::function<void(ReviewResult)> done) override {
    ++requests;
    ReviewResult r;
    r.error = requestError;
    done(r);
  }
  void LaunchReviewFlow(int, std::function<void(ReviewResult)> done) override {
    ReviewResult r;
    r.success = success;
    done(r);
  }
};

struct Rating : Economy {
  int continued = 0;
  Rating() {
    FakeReview::requests = 0;
    FakeReview::requestError.clear();
    // The factory is static, so the destructor has to put the desktop service back for the tests
    // that follow.
    ReviewService::Create = [] { return std::unique_ptr<ReviewService>(std::make_unique<FakeReview>()); };
  }
  ~Rating() override { ReviewService::Create = [] { return std::unique_ptr<ReviewService>(std::make_unique<DesktopReviewService>()); }; }
};

TEST_F(Rating, TheButtonStartsOneReviewAndPaysOnlyOnSuccess) {
  for (bool success : {false, true}) {
    SCOPED_TRACE(success);
    FakeReview::requests = 0;
    FakeReview::success = success;
    CoinStarManager::Instance()->SetCoinNum(50);
    RatingPopup* popup = economy_screens::BuildRatingPopup(nullptr);
    popup->OpenPopUp();
    popup->JumpToBtnClick();
    // The second press must not send another request, even when the review failed and the prompt
    // is still open.
    popup->JumpToBtnClick();
    EXPECT_EQ(FakeReview::requests, 1);
    // Success pays 200, so 50 becomes 250; a failed review leaves the balance as it was.
    EXPECT_EQ(Coins(), success ? 250 : 50);
    EXPECT_EQ(popup->IsOpen(), !success);
    if (!success) {
      popup->CloseBtnClick();
      EXPECT_FALSE(popup->IsOpen());
    }
    lb::Destroy(popup->gameObject());
    engine.RunFrame();
  }
}

TEST_F(Rating, ARequestErrorLeavesThePromptOpenAndStarsFollowTheChoice) {
  FakeReview::requestError = "NO_NETWORK";
  RatingPopup* popup = economy_screens::BuildRatingPopup(nullptr);
  popup->OpenPopUp();
  popup->JumpToBtnClick();
  EXPECT_TRUE(popup->IsOpen());
  popup->SetValue(2);
  // The choice is an index from zero, so 2 lights the first three of the five stars.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(popup->StarBtnList[i]->sprite(), i <= 2 ? popup->OnSprite : popup->OffSprite);
}

TEST_F(Rating, TheFourthResultsScreenOpensThePromptAndClosingItContinues) {
  InstallEconomyScreens();
  FlowScenes::Register();
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    Stored::SetString("SelectedMusic", "EN001");
    LevelOutcome::last = {};
    LevelOutcome::last.musicId = "EN001";
    lb::SceneManager::LoadSceneImmediate("Settlement");
    engine.RunFrames(3);
    // The prompt may not have been built yet, so the pointer is tested before it is used.
    const bool open = RatingPopup::Instance && RatingPopup::Instance->IsOpen();
    // n counts from zero, so 3 is the fourth results screen. The fifth must not open the prompt
    // again.
    EXPECT_EQ(open, n == 3);
    if (open) {
      EXPECT_TRUE(Settlement::CloseOpenPrompt());
      EXPECT_FALSE(RatingPopup::Instance->IsOpen());
      // The return value tells whether a prompt was closed, so a second call with nothing open
      // gives false.
      EXPECT_FALSE(Settlement::CloseOpenPrompt());
    }
  }
}

}  // namespace
