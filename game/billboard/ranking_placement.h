#pragma once
// Placing the player into a downloaded leaderboard by the current local totals, and the
// top-X% estimate for a player outside the shown rows.
#include <optional>
#include <string>

#include "game/billboard/ranking_info.h"

// What a list compares and how its top-X% figure is worked out.
struct RankingListRule {
  std::string type;  // "All", "Week", "Month"
  int32_t RankingInfo::*field;
  double rate;     // per place above the player
  int percentage;  // estimate factor past the last row
};
// Null for any other type.
const RankingListRule* FindRankingListRule(const std::string& type);

// Rounded to one decimal, halves to the even neighbour (0.25 -> 0.2, 0.35 -> 0.4).
double RoundOneDecimal(double v);

// 100 - percentage * (point div 3000) - the remainder's share, rounded to one decimal.
double SelfRankingCalculateValue(int point, int percentage);

// At most this many rows are shown.
inline constexpr size_t kRankingRows = 100;

// The rows to show with the player among them, `points` being the player's total for the
// list. `self` is updated: its points, and its place or estimate.
RankingInfos PlaceInRankingList(const RankingInfos& entries, const RankingListRule& rule, int32_t points, RankingInfo& self);
