/*
 * Merges the player's current points into a downloaded leaderboard, so the rows show where the
 * player stands now. FindRankingListRule picks the compared field and the percentage factors, and
 * PlaceInRankingList walks the entries once, relying on them being sorted by that field from high
 * to low. A player who gets no row receives an estimate from SelfRankingCalculateValue instead.
 */
#include "game/billboard/ranking_placement.h"

#include <cmath>

namespace {

const RankingListRule kRules[] = {
    {"All", &RankingInfo::totalPoint, 0.005, 2},
    {"Week", &RankingInfo::weekPoint, 0.02, 12},
    {"Month", &RankingInfo::monthPoint, 0.01, 4},
};

}  // namespace

const RankingListRule* FindRankingListRule(const std::string& type) {
  for (const RankingListRule& r : kRules)
    if (r.type == type) return &r;
  return nullptr;
}

double RoundOneDecimal(double v) {
  // nearbyint follows the default rounding mode: to nearest, ties to even.
  return std::nearbyint(v * 10.0) / 10.0;
}

double SelfRankingCalculateValue(int point, int percentage) {
  // 4500 points at percentage 2: the remainder 1500 is half of 3000, so the share is 1.0 and the
  // result 100 - 2 - 1.0 = 97.
  const float share = static_cast<float>(point % 3000) / 3000.0f * static_cast<float>(percentage);
  return 100.0 - static_cast<double>(percentage) * (point / 3000) - RoundOneDecimal(share);
}

RankingInfos PlaceInRankingList(const RankingInfos& entries, const RankingListRule& rule, int32_t points, RankingInfo& self) {
  // Set for Week and Month too, because a row prints totalPoint as its score.
  self.totalPoint = points;
  if (rule.field == &RankingInfo::weekPoint) self.weekPoint = points;
  if (rule.field == &RankingInfo::monthPoint) self.monthPoint = points;

  RankingInfos result;
  result.reserve(kRankingRows);
  bool placed = false;
  auto place = [&] {
    self.ranking = static_cast<int32_t>(result.size()) + 1;
    // Ten rows above on the Week list give 10 x 0.02 = 0.2.
    self.selfranking = RoundOneDecimal(static_cast<double>(result.size()) * rule.rate);
    result.push_back(self);
    placed = true;
  };
  for (const RankingInfo& e : entries) {
    if (result.size() >= kRankingRows) break;
    if (e.userId == self.userId) {
      // The player's own earlier record gives way to the current totals.
      if (!placed) place();
      continue;
    }
    // Ties go against the player: an equal score stays above.
    if (!placed && e.*rule.field < points) {
      place();
      if (result.size() >= kRankingRows) return result;
    }
    result.push_back(e);
  }
  if (placed) return result;
  // The list is full without the player: only the estimate changes, and self.ranking keeps its
  // earlier value.
  if (result.size() >= kRankingRows) {
    self.selfranking = SelfRankingCalculateValue(points, rule.percentage);
    return result;
  }
  place();
  return result;
}
