#pragma once
// The ranking screen: one of the three leaderboards with the player placed among the rows
// and the player's own row below. Other screens make it on demand for the placement.
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "game/billboard/ranking_info.h"

class RankingList : public lb::Component {
public:
  static RankingList* instance;

  RankingInfo selfInfo;
  std::string listType = "All";

  // The rows to show for `results` ("All", "Week" or "Month") with the player placed by the
  // current local totals; updates selfInfo. Empty for no results or an unknown type.
  RankingInfos HandleRankingList(const std::optional<RankingInfos>& results, const std::string& listType);
  // The top-X% estimate for a player past the last row.
  static double SelfRankingCalculate(int point, int percentage);
  // A new own entry from the stored profile and totals.
  static RankingInfo initSelf();

  void Awake() override;
  void OnDestroy() override;
};
