/*
 * Checks where a player's current score lands in a downloaded ranking list, and which place and
 * percentage the player is shown. The helpers build lists sorted from the best score down, and
 * each case passes one to PlaceInRankingList with a list rule and the player's points. The call
 * returns the rows to show and writes the results into the self record, so a case starts each
 * placement with a new one. The last case checks the estimate and the rounding directly.
 */
#include <gtest/gtest.h>

#include "game/billboard/ranking_placement.h"

namespace {

// The member pointer selects which score is filled; ids follow the order given, from u0.
RankingInfos Entries(std::initializer_list<int> points, int32_t RankingInfo::*field = &RankingInfo::totalPoint) {
  RankingInfos out;
  for (int p : points) {
    RankingInfo e;
    e.userId = "u" + std::to_string(out.size());
    e.*field = p;
    out.push_back(e);
  }
  return out;
}

// Gives n rows that all beat points, falling by one to points + 1: three rows above 10 score 13,
// 12 and 11.
RankingInfos Above(int n, int points, int32_t RankingInfo::*field) {
  RankingInfos out;
  for (int i = 0; i < n; ++i) {
    RankingInfo e;
    e.userId = "u" + std::to_string(i);
    e.*field = points + n - i;
    out.push_back(e);
  }
  return out;
}

RankingInfo Self() {
  RankingInfo s;
  s.userId = "me";
  return s;
}

TEST(Placement, PlayerGoesBelowEveryBetterOrEqualScore) {
  struct Case {
    const char* name;
    std::initializer_list<int> points;
    int p;
    std::vector<std::string> order;
    int ranking;
  } cases[] = {
      {"between", {900, 500, 100}, 600, {"u0", "me", "u1", "u2"}, 2},
      {"tie stays above", {900, 600, 100}, 600, {"u0", "u1", "me", "u2"}, 3},
      {"best", {900, 500}, 1000, {"me", "u0", "u1"}, 1},
      {"last", {900, 500}, 10, {"u0", "u1", "me"}, 3},
  };
  for (const Case& c : cases) {
    RankingInfo self = Self();
    RankingInfos rows = PlaceInRankingList(Entries(c.points), *FindRankingListRule("All"), c.p, self);
    std::vector<std::string> ids;
    for (const RankingInfo& r : rows) ids.push_back(r.userId);
    EXPECT_EQ(ids, c.order) << c.name;
    EXPECT_EQ(self.ranking, c.ranking) << c.name;
    EXPECT_EQ(self.totalPoint, c.p) << c.name;
  }
}

TEST(Placement, SelfRankingComesFromThePlacesAboveAndTheListRate) {
  RankingInfo self = Self();
  PlaceInRankingList(Entries({900, 500, 100}), *FindRankingListRule("All"), 600, self);
  EXPECT_DOUBLE_EQ(self.selfranking, 0.0);  // 1 x 0.005 rounds to 0

  self = Self();
  RankingInfos rows = PlaceInRankingList(Above(60, 500, &RankingInfo::weekPoint), *FindRankingListRule("Week"), 500, self);
  EXPECT_EQ(self.ranking, 61);
  // 1.2 over 60 places is 0.02 for each place above the player.
  EXPECT_DOUBLE_EQ(self.selfranking, 1.2);
  EXPECT_EQ(self.weekPoint, 500);
  EXPECT_EQ(rows[60].userId, "me");

  self = Self();
  PlaceInRankingList(Above(35, 10, &RankingInfo::monthPoint), *FindRankingListRule("Month"), 10, self);
  EXPECT_DOUBLE_EQ(self.selfranking, 0.4);  // 0.35 to even
  self = Self();
  // Together with the 35 rows before, this shows that halves go to the even digit: 0.35 goes up,
  // 0.25 goes down.
  PlaceInRankingList(Above(25, 10, &RankingInfo::monthPoint), *FindRankingListRule("Month"), 10, self);
  EXPECT_DOUBLE_EQ(self.selfranking, 0.2);  // 0.25 to even
}

TEST(Placement, AFullListWithoutThePlayerGivesTheEstimate) {
  RankingInfo self = Self();
  self.ranking = 7;  // from an earlier placement: left as it is
  // All 150 rows beat 4500, so the player falls outside the 100 shown. The percentage then comes
  // from the points: 97.0, as for SelfRankingCalculateValue(4500, 2).
  RankingInfos rows = PlaceInRankingList(Above(150, 4500, &RankingInfo::totalPoint), *FindRankingListRule("All"), 4500, self);
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(rows.back().userId, "u99");
  EXPECT_EQ(self.ranking, 7);
  EXPECT_DOUBLE_EQ(self.selfranking, 97.0);

  // Placed as the hundredth row: the list ends with the player.
  self = Self();
  RankingInfos full = Above(99, 50, &RankingInfo::totalPoint);
  // The hundredth row has 1 point, so the player's 50 takes its place and pushes it past the
  // limit.
  full.push_back(Entries({1})[0]);
  rows = PlaceInRankingList(full, *FindRankingListRule("All"), 50, self);
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(rows.back().userId, "me");
  EXPECT_EQ(self.ranking, 100);
}

TEST(Placement, TheOwnEarlierRecordGivesWayToTheCurrentTotals) {
  RankingInfos list = Entries({900, 700, 300});
  list[2].userId = "me";  // the upload of an earlier day, with the player's current points
  RankingInfo self = Self();
  RankingInfos rows = PlaceInRankingList(list, *FindRankingListRule("All"), 300, self);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].userId, "me");
  // A tie normally puts the player below the other row, which would give 4. The player's own old
  // record doesn't count, so the place is 3.
  EXPECT_EQ(self.ranking, 3);

  // Placed above it by a better total: the old record is dropped, not shown twice.
  self = Self();
  list = Entries({900, 100});
  list[1].userId = "me";
  rows = PlaceInRankingList(list, *FindRankingListRule("All"), 500, self);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].userId, "me");
  EXPECT_EQ(rows[1].totalPoint, 500);
  EXPECT_EQ(self.ranking, 2);
}

TEST(Placement, EstimateAndRounding) {
  // The expected values fit 100 minus points / 3000 times the second argument, with that product
  // rounded to one decimal: 6000 / 3000 x 12 is 24, leaving 76.
  EXPECT_DOUBLE_EQ(SelfRankingCalculateValue(6000, 12), 76.0);
  EXPECT_DOUBLE_EQ(SelfRankingCalculateValue(0, 4), 100.0);
  EXPECT_DOUBLE_EQ(SelfRankingCalculateValue(4500, 2), 97.0);
  EXPECT_DOUBLE_EQ(SelfRankingCalculateValue(1000, 4), 98.7);  // 1.333.. rounds to 1.3
  EXPECT_LT(SelfRankingCalculateValue(3000 * 30, 4), 0.0);     // large totals fall below 0
  EXPECT_DOUBLE_EQ(RoundOneDecimal(0.25), 0.2);
  EXPECT_DOUBLE_EQ(RoundOneDecimal(0.35), 0.4);
  EXPECT_DOUBLE_EQ(RoundOneDecimal(1.26), 1.3);
  // An unknown list name gives null, so the result may be dereferenced only for known names, as
  // the cases above do.
  EXPECT_EQ(FindRankingListRule("Day"), nullptr);
}

}  // namespace
