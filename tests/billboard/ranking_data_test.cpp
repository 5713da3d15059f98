/*
 * Drives the ranking data path from stored point totals to uploaded record, and from exported
 * billboard back to the three ranking lists. The fixture puts a local folder in place of the cloud
 * store and one settable clock behind both the data manager and the cloud tool, so dates and
 * waiting times are exact. Transfers finish on another thread and their answers arrive during
 * engine frames, so a test has to wait for the tool and then run frames before it looks at
 * results. The last test checks the date text that stored dates are written in and read from.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "billboard.pb.h"
#include "engine/storage/file_io.h"
#include "game/billboard/billboard_file.h"
#include "game/billboard/my_tencent_cloud_tool.h"
#include "game/billboard/ranking_data_manager.h"
#include "game/billboard/ranking_list.h"
#include "game/player/player_center.h"
#include "game/player/stored_keys.h"
#include "tests/player/player_fixture.h"

namespace {

using namespace std::chrono;
namespace pb = ViravOzarozavaRozeVoreru;

// 16 March 2023, 10:00 UTC.
const system_clock::time_point kT0 = sys_days{2023y / March / 16} + hours{10};

// Builds the bytes of an exported billboard. Each number becomes one record with that value as its
// total, week and month points, and ids count up per list, so {900, 500} in the first list gives
// a0 and a1. An empty list still leaves its billboard message present, with no records.
std::string Billboard(std::initializer_list<int> all, std::initializer_list<int> week, std::initializer_list<int> month) {
  pb::BillboardData data;
  auto fill = [](pb::BillboardInfo* info, std::initializer_list<int> points, const char* tag) {
    int i = 0;
    for (int p : points) {
      pb::UserInfo* u = info->add_userrecordlist();
      u->set_userid(std::string(tag) + std::to_string(i++));
      u->set_username("name");
      u->set_totalpoint(p);
      u->set_weekpoint(p);
      u->set_monthpoint(p);
      // Only the first record of a list gets a country, so the second one shows how a missing
      // field is read.
      if (i == 1) u->set_country("VN");
    }
  };
  fill(data.mutable_totalbillboard(), all, "a");
  fill(data.mutable_weekbillboard(), week, "w");
  fill(data.mutable_monthbillboard(), month, "m");
  data.set_updatetime("2023-03-16T00:00:00Z");
  return data.SerializeAsString();
}

// Tests move time by changing now; both clock hooks read it on every call.
struct RankingData : player_test::PlayerFixture {
  player_test::Folder cloud{"cloud"};
  system_clock::time_point now = kT0;
  RankingDataManager* rdm = nullptr;

  // The hooks are set before the manager is first asked for here, so it sees the fixed clock and
  // country from the start.
  RankingData() {
    Tandri::SdkPlatform::TestOverrides().deviceUniqueIdentifier = "abcdef0123456789abcdef0123456789";
    RankingDataManager::Now = [this] { return now; };
    MyTencentCloudTool::Now = [this] { return now; };
    RankingDataManager::DetectedCountry = [] { return std::string("DE"); };
    MyTencentCloudTool::Instance()->Init(std::shared_ptr<lb::ObjectStore>(lb::MakeFolderStore(cloud.path())));
    rdm = RankingDataManager::Instance();
  }
  // The clock hooks capture this fixture, so they go back to the real clock before now is
  // destroyed. Resetting the singleton keeps one test's lists out of the next.
  ~RankingData() override {
    MyTencentCloudTool::Instance()->Init(std::shared_ptr<lb::ObjectStore>(lb::MakeFolderStore(cloud.path())));
    RankingDataManager::Now = [] { return system_clock::now(); };
    MyTencentCloudTool::Now = [] { return system_clock::now(); };
    MonoSingleton<RankingDataManager>::ResetForTests();
  }
  // The day is given without zero padding, as in 2023/3/16, and the file is named after the device
  // id.
  std::filesystem::path Uploaded(const char* day) const {
    return cloud.path() / "keyfable/remote/rank" / day / "abcdef0123456789abcdef0123456789.json";
  }
  // Lets the transfer thread finish and its answers run on the main thread.
  void Settle() {
    // The order matters: frames run before the transfer is done would find no answer to deliver.
    MyTencentCloudTool::Instance()->WaitIdle();
    engine.RunFrames(2);
  }
};

// No user name is stored, so the record carries Player-abcd, whose ending matches the first four
// characters of the device id. The comparison is on exact text, so field order and the final line
// end count too.
TEST_F(RankingData, TheRecordIsWrittenInOrderAndUploadedIntoTheDatedFolder) {
  Stored::SetEncryptedInt("totalPoint", 4200);
  Stored::SetEncryptedInt("weekTotalPoint", 300);
  Stored::SetEncryptedInt("monthTotalPoint", 900);
  rdm->Upload();
  Settle();
  const std::string expected =
      R"({"userId":"abcdef0123456789abcdef0123456789","userName":"Player-abcd","totalPoint":4200,"weekPoint":300,)"
      R"("monthPoint":900,"date":"03/16/2023 00:00:00","country":"DE","head":"TR008"})"
      "\n";
  // The record's date is cut to midnight, while date_last_uploaded keeps the time of day, which a
  // wait counted in minutes needs.
  EXPECT_EQ(lb::ReadFile(data.path() / "userPoint.json"), expected);
  EXPECT_EQ(lb::ReadFile(Uploaded("2023/3/16")), expected);
  EXPECT_EQ(Stored::GetString("date_last_uploaded", ""), "03/16/2023 10:00:00");
  EXPECT_TRUE(log.Contains("upload"));
}

TEST_F(RankingData, TheGateWaitsThreeMinutesBetweenUploads) {
  rdm->Upload();
  Settle();
  // With the first upload removed, the file can only exist again if a later call really uploads.
  std::filesystem::remove(Uploaded("2023/3/16"));
  now += minutes(2);
  EXPECT_FALSE(rdm->AllowToUpload());
  rdm->Upload();
  Settle();
  EXPECT_FALSE(std::filesystem::exists(Uploaded("2023/3/16")));
  // It is now four minutes after the upload but only two after the refused try, so a refusal must
  // not restart the wait.
  now += minutes(2);
  rdm->Upload();
  Settle();
  EXPECT_TRUE(std::filesystem::exists(Uploaded("2023/3/16")));
}

// No case uploads anything, so the wait between uploads plays no part and only the lists and
// totals decide.
TEST_F(RankingData, TheGateAsksWhetherThePlayerCouldEnterAList) {
  struct Case {
    const char* name;
    std::vector<RankingInfos> lists;
    int total, week, month;
    bool allowed;
  };
  auto list = [](std::initializer_list<int> points) {
    RankingInfos out;
    for (int p : points) out.push_back(RankingInfo{.totalPoint = p, .weekPoint = p, .monthPoint = p});
    return out;
  };
  // Lists stand in all, week, month order. Beating a last row of 800 takes 801, since 800 in all
  // three is refused, and one list is enough. An empty month list lets even a total of 0 through.
  const Case cases[] = {
      {"no lists", {}, 0, 0, 0, true},
      {"short all list", {list({900}), list({900, 800}), list({900, 800})}, 0, 0, 0, true},
      {"beats the last all-time row", {list({900, 800}), list({900, 800}), list({900, 800})}, 801, 0, 0, true},
      {"beats the last week row", {list({900, 800}), list({900, 800}), list({900, 800})}, 0, 801, 0, true},
      {"beats nothing", {list({900, 800}), list({900, 800}), list({900, 800})}, 800, 800, 800, false},
      {"empty month list ends the walk", {list({900, 800}), list({900, 800}), {}}, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    rdm->rankingList = c.lists;
    Stored::SetEncryptedInt("totalPoint", c.total);
    Stored::SetEncryptedInt("weekTotalPoint", c.week);
    Stored::SetEncryptedInt("monthTotalPoint", c.month);
    EXPECT_EQ(rdm->AllowToUpload(), c.allowed) << c.name;
  }
}

TEST_F(RankingData, TheBillboardIsDownloadedAndReadInAllWeekMonthOrder) {
  lb::WriteFileAtomic(cloud.path() / "keyfable/remote/rank/export/billboardData", Billboard({900, 500}, {}, {70}));
  // Before a billboard is loaded the answer is no list at all, which differs from a loaded list
  // without rows.
  EXPECT_FALSE(rdm->GetRankingList("All"));
  bool done = false;
  rdm->DownloadRankingList().ContinueWith([&](const lb::Task<void>&) { done = true; });
  // The condition waits for the transfer each time it is checked, and the frames in between let
  // the continuation set done.
  ASSERT_TRUE(engine.RunUntil([&] { MyTencentCloudTool::Instance()->WaitIdle(); return done; }, 20));
  EXPECT_TRUE(std::filesystem::exists(data.path() / "rankingList/billboardData"));
  auto all = rdm->GetRankingList("All");
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[0].totalPoint, 900);
  EXPECT_EQ((*all)[0].country, "VN");
  EXPECT_EQ((*all)[1].country, "");  // no country in the record
  EXPECT_EQ((*all)[1].head, "");
  // The week was exported without records, so it is present but empty, while the unknown name Day
  // below gives no list.
  EXPECT_TRUE(rdm->GetRankingList("Week")->empty());
  EXPECT_EQ(rdm->GetRankingList("Month")->at(0).userId, "m0");
  EXPECT_FALSE(rdm->GetRankingList("Day"));
}

// The cloud folder holds no export here. The failure is logged, yet the task still completes and
// the local file supplies the lists.
TEST_F(RankingData, AMissingExportFallsBackToTheFileOfAnEarlierRun) {
  lb::WriteFileAtomic(data.path() / "rankingList/billboardData", Billboard({100}, {100}, {100}));
  bool done = false;
  rdm->DownloadRankingList().ContinueWith([&](const lb::Task<void>&) { done = true; });
  ASSERT_TRUE(engine.RunUntil([&] { MyTencentCloudTool::Instance()->WaitIdle(); return done; }, 20));
  EXPECT_TRUE(log.Contains("错误："));
  ASSERT_TRUE(rdm->GetRankingList("All"));
  EXPECT_EQ(rdm->GetRankingList("All")->size(), 1u);

  // A damaged local file leaves every list empty.
  lb::WriteFileAtomic(data.path() / "rankingList/billboardData", "\xff\xff\xff not protobuf");
  // The folder is joined by plain string addition, so the constant must bring its own separators.
  // This load also drops the lists read before it.
  rdm->Load(RankingDataManager::kBillboardKey, data.path().string() + RankingDataManager::kBillboardFolder);
  EXPECT_FALSE(rdm->GetRankingList("All"));
}

TEST_F(RankingData, ScoreFilesAreReadAndWrittenWithALineEnd) {
  rdm->SaveWeekOrMonthScore("weekscore", std::map<std::string, int>{{"EN001", 120}});
  EXPECT_EQ(lb::ReadFile(data.path() / "weekscore.json"), "{\"EN001\":120}\n");
  std::string text;
  bool failed = false;
  // Both callbacks write to locals by reference, so the test has to keep running frames until both
  // loads have answered.
  rdm->LoadScore("weekscore", [&](const std::string& t) { text = t; });
  rdm->LoadScore("monthscore", [&](const std::string&) { ADD_FAILURE(); }, [&] { failed = true; });
  // The result is not checked here; if the limit runs out first, the expectations below fail
  // instead.
  engine.RunUntil([&] { return !text.empty() && failed; }, 50);
  EXPECT_EQ(text, "{\"EN001\":120}\n");
  EXPECT_TRUE(failed);
  EXPECT_TRUE(log.Contains("fail  "));
}

TEST_F(RankingData, TheOwnEntryAndTheWeeklyPlaceFollowTheLocalTotals) {
  PlayerCenter pc;
  pc.SetTotalPoint(600);
  pc.SetWeekTotalPoint(50);
  Stored::SetEncryptedString("userName", "Kim");
  RankingInfo self = RankingList::initSelf();
  EXPECT_EQ(self.userName, "Kim");
  EXPECT_EQ(self.country, "DE");
  EXPECT_EQ(self.head, "TR008");
  EXPECT_EQ(self.totalPoint, 600);

  // Without a loaded week list the place is 0, which no real place uses.
  EXPECT_EQ(rdm->PlayerWeekRanking(), 0);
  lb::WriteFileAtomic(data.path() / "rankingList/billboardData", Billboard({900, 500, 100}, {90, 60, 40}, {}));
  rdm->Load(RankingDataManager::kBillboardKey, data.path().string() + RankingDataManager::kBillboardFolder);
  // 50 points stand below 90 and 60 and above 40, which makes third place.
  EXPECT_EQ(rdm->PlayerWeekRanking(), 3);

  lb::GameObject* go = lb::GameObject::Create("RankingList");
  RankingList* list = go->AddComponent<RankingList>();
  // The own 600 goes between 900 and 500, so three records become four rows, with the player at
  // index 1 and ranking 2.
  RankingInfos rows = list->HandleRankingList(rdm->GetRankingList("All"), "All");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].userName, "Kim");
  EXPECT_EQ(list->selfInfo.ranking, 2);
  // A missing list and an unknown list name both give no rows, not even the player's own.
  EXPECT_TRUE(list->HandleRankingList(std::nullopt, "All").empty());
  EXPECT_TRUE(list->HandleRankingList(rdm->GetRankingList("All"), "Year").empty());
}

}  // namespace

namespace {

// Stored and uploaded dates come back from the store and other devices.
TEST(InvariantTime, WrittenDatesReadBackAndDatesNoClockHoldsAreRefused) {
  // Whole seconds only, because the text has no smaller part and the round trip must be exact.
  const system_clock::time_point t = sys_days{2023y / March / 16} + hours{10} + minutes{5} + seconds{7};
  EXPECT_EQ(InvariantGeneralTime(t), "03/16/2023 10:05:07");
  EXPECT_EQ(ParseInvariantGeneralTime("03/16/2023 10:05:07"), t);
  // A 64-bit nanosecond clock counted from 1970 spans roughly the years 1677 to 2262, so years 6
  // and 9999 do not fit. The others are a day February lacks, an hour past 23 and a date without a
  // time.
  for (const char* bad : {"1/1/6 00:00:00", "12/31/9999 23:59:59", "02/30/2023 00:00:00", "03/16/2023 24:00:00", "03/16/2023"})
    EXPECT_FALSE(ParseInvariantGeneralTime(bad)) << bad;
}

}  // namespace
