// The exporter over a folder store: who is in which list, in what order, and which records
// it refuses.
#include <gtest/gtest.h>

#include <chrono>

#include "billboard.pb.h"
#include "engine/storage/file_io.h"
#include "game/billboard/upload_record.h"
#include "tests/player/player_fixture.h"
#include "tools/billboard/billboard_export.h"

namespace {

using namespace std::chrono;
namespace pb = ViravOzarozavaRozeVoreru;

// Thursday 16 March 2023; its week began on Monday the 13th.
const sys_days kToday = sys_days{2023y / March / 16};

// gtest builds a new fixture for each case, so records and warnings never carry over. root must
// stay declared above store, since store is built from its path.
struct Export : ::testing::Test {
  player_test::Folder root{"export"};
  std::unique_ptr<lb::ObjectStore> store = lb::MakeFolderStore(root.path());
  std::vector<std::string> warnings;

  // Month and day go into the key without leading zeros, so "a" on the 16th becomes
  // keyfable/remote/rank/2023/3/16/a.json. The id is used for both the file name and the record,
  // which the exporter expects to agree.
  void Record(sys_days day, const std::string& id, int total, int week, int month) {
    const year_month_day d{day};
    const std::string key = "keyfable/remote/rank/" + std::to_string(static_cast<int>(d.year())) + "/" +
                            std::to_string(static_cast<unsigned>(d.month())) + "/" + std::to_string(static_cast<unsigned>(d.day())) +
                            "/" + id + ".json";
    store->PutBytes(key, WriteUploadRecord({id, "n-" + id, total, week, month, InvariantGeneralTime(day), "VN", "EN001"}));
  }
  // The clock is fixed at 09:00 on kToday, so weeks, months and the update time don't depend on
  // when the test runs. The check is EXPECT because ASSERT can't be used in a function that
  // returns a value.
  pb::BillboardData Run(size_t top = 100) {
    lb::tools::ExportOptions o;
    o.now = kToday + hours{9};
    o.top = top;
    o.warn = [this](const std::string& line) { warnings.push_back(line); };
    pb::BillboardData data;
    std::string error;
    EXPECT_TRUE(lb::tools::BuildBillboard(*store, o, &data, nullptr, &error)) << error;
    return data;
  }
  // Shows the total points whichever list is passed in, so a week or month list may look unsorted
  // here.
  static std::vector<std::string> Ids(const pb::BillboardInfo& info) {
    std::vector<std::string> ids;
    for (const auto& u : info.userrecordlist()) ids.push_back(u.userid() + ":" + std::to_string(u.totalpoint()));
    return ids;
  }
};

TEST_F(Export, EachPlayersLatestRecordRanksAndThePeriodsCountTheirOwnRecords) {
  Record(kToday, "a", 900, 100, 300);
  Record(kToday - days{20}, "a", 100, 50, 50);  // older: not counted for the total
  // Sunday the 12th is outside the week but inside March, so "b" appears in the month list and not
  // in the week list.
  Record(kToday - days{4}, "b", 900, 80, 800);   // the Sunday before this week
  Record(kToday - days{16}, "c", 700, 10, 10);    // last month
  Record(kToday + days{1}, "d", 5000, 5000, 5000);  // after the export's day
  Record(kToday - days{2}, "e", 50, 900, 900);      // Tuesday of this week
  // Monday the 13th is the first day that counts for the week.
  Record(kToday - days{3}, "f", 20, 5, 5);          // its Monday
  pb::BillboardData data = Run();
  // Ties by user id.
  EXPECT_EQ(Ids(data.totalbillboard()), (std::vector<std::string>{"a:900", "b:900", "c:700", "e:50", "f:20"}));
  // Ranked by week points: e 900, a 100, f 5. The numbers after the ids are still totals.
  EXPECT_EQ(Ids(data.weekbillboard()), (std::vector<std::string>{"e:50", "a:900", "f:20"}));
  // Month points decide: e 900, b 800, a 300, f 5. The February record of "a" adds nothing.
  EXPECT_EQ(Ids(data.monthbillboard()), (std::vector<std::string>{"e:50", "b:900", "a:900", "f:20"}));
  EXPECT_EQ(data.weekbillboard().userrecordlist(0).weekpoint(), 900);
  // Row 3 is "e", and its date is that of its own record, two days before the export.
  EXPECT_EQ(data.totalbillboard().userrecordlist(3).datetime(), "03/14/2023 00:00:00");
  EXPECT_EQ(data.updatetime(), "2023-03-16T09:00:00Z");
  EXPECT_TRUE(warnings.empty());
}

TEST_F(Export, BadRecordsAreSkippedWithOneLineNamingTheirKey) {
  Record(kToday, "good", 10, 1, 1);
  const std::string day = "keyfable/remote/rank/2023/3/16/";
  store->PutBytes(day + "broken.json", "{not json");
  // This one parses, but the user inside isn't the one the file is named after. Its 99999 points
  // would lead the list if it were let in.
  store->PutBytes(day + "other.json", WriteUploadRecord({"someone-else", "x", 99999, 0, 0, "", "", ""}));
  store->PutBytes(day + "typed.json", R"({"userId":"typed","totalPoint":"12"})");
  // Id and file name agree here; only the zero-padded month folder makes the key wrong.
  store->PutBytes("keyfable/remote/rank/2023/03/16/zero.json", WriteUploadRecord({"zero", "", 1, 1, 1, "", "", ""}));
  // The export lies under the same prefix as the records. It must give neither a row nor a
  // warning, hence four warnings for five extra objects.
  store->PutBytes("keyfable/remote/rank/export/billboardData", "old export, not a record");
  pb::BillboardData data = Run();
  EXPECT_EQ(Ids(data.totalbillboard()), (std::vector<std::string>{"good:10"}));
  ASSERT_EQ(warnings.size(), 4u);
  for (const char* key : {"broken.json", "other.json", "typed.json", "2023/03/16/zero.json"}) {
    int lines = 0;
    // Each matching line adds one, so a sum of 1 rules out both a missing and a repeated warning.
    for (const std::string& w : warnings) lines += w.find(key) != std::string::npos;
    EXPECT_EQ(lines, 1) << key;
  }
}

TEST_F(Export, TopKAndTheScoreBands) {
  for (int i = 0; i < 200; ++i) Record(kToday, "u" + std::to_string(1000 + i), (i + 1) * 10, 0, 0);
  pb::BillboardData data = Run(25);
  ASSERT_EQ(data.totalbillboard().userrecordlist_size(), 25);
  EXPECT_EQ(data.totalbillboard().userrecordlist(0).totalpoint(), 2000);
  // The points of the players at the top 1, 5, 10, 25 and 50 percent of 200.
  std::vector<std::pair<int, int>> bands;
  for (const auto& b : data.totalbillboard().rangelist()) bands.emplace_back(b.percent(), b.point());
  // Bands count all 200 players, not just the 25 rows kept: 1 percent is place 2 with 1990 points,
  // and 25 percent is place 50 with 1510.
  EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{1, 1990}, {5, 1910}, {10, 1810}, {25, 1510}, {50, 1010}}));
  EXPECT_EQ(data.weekbillboard().rangelist_size(), 5);
}

TEST(ExportTimes, IsoTimesInAndOut) {
  auto t = lb::tools::ParseIsoTime("2023-03-16T12:00:00+02:00");
  ASSERT_TRUE(t);
  EXPECT_EQ(lb::tools::FormatIsoTime(*t), "2023-03-16T10:00:00Z");
  EXPECT_EQ(lb::tools::FormatIsoTime(*lb::tools::ParseIsoTime("2023-03-16")), "2023-03-16T00:00:00Z");
  // 2023-02-30 has the right shape but names no real day, so the parser has to check the calendar
  // as well as the format.
  for (const char* bad : {"", "2023-3-16", "2023-02-30", "2023-03-16T25:00:00Z", "2023-03-16 10:00", "yesterday"})
    EXPECT_FALSE(lb::tools::ParseIsoTime(bad)) << bad;
}

}  // namespace
