#pragma once
// One leaderboard row, also the player's own entry.
#include <cstdint>
#include <string>
#include <vector>

struct RankingInfo {
  std::string userId;
  std::string head;     // avatar id (a song id)
  std::string country;  // country code
  std::string userName;
  int32_t totalPoint = 0;
  int32_t weekPoint = 0;
  int32_t monthPoint = 0;
  int32_t ranking = 0;       // 1-based place; 0 while not placed
  double selfranking = 0;    // the own row's top-X% figure
};

using RankingInfos = std::vector<RankingInfo>;
