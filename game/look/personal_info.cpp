#include "game/look/personal_info.h"

#include <cctype>

#include "game/billboard/ranking_list.h"
#include "game/billboard/ranking_placement.h"
#include "game/player/stored_keys.h"

void FindSelfRanking(const RankingInfos& list, int32_t points, RankingInfo& self) {
  self.totalPoint = points;
  size_t before = 0;
  for (const RankingInfo& r : list) {
    if (before >= kRankingRows) {
      self.ranking = 0;
      self.selfranking = RankingList::SelfRankingCalculate(points, 2);
      return;
    }
    if (r.userId == self.userId || r.totalPoint < points) break;
    ++before;
  }
  self.ranking = static_cast<int32_t>(before) + 1;
  self.selfranking = RoundOneDecimal(static_cast<double>(before) * 0.005);
}

void PersonalInfo::Awake() {
  Instance = this;
  Info = RankingList::initSelf();
}

void PersonalInfo::EditName(const std::string& input) {
  bool blank = true;
  for (unsigned char c : input) blank = blank && std::isspace(c);
  if (blank) return;
  Stored::SetEncryptedString("userName", input);
  Info.userName = input;
}

void PersonalInfo::EditCountry(const std::string& id) {
  Stored::SetEncryptedString("rankingCountry", id);
  Info.country = id;
}

void PersonalInfo::EditAvatar(const std::string& id) {
  if (id.empty()) return;
  Stored::SetEncryptedString("rankingAvatar", id);
  Info.head = id;
}
