#include "game/billboard/ranking_list.h"

#include "game/billboard/ranking_data_manager.h"
#include "game/billboard/ranking_placement.h"
#include "game/player/player_center.h"
#include "game/player/stored_keys.h"
#include "game/sdk/sdk_platform.h"

RankingList* RankingList::instance = nullptr;

void RankingList::Awake() {
  instance = this;
  selfInfo = initSelf();
}

void RankingList::OnDestroy() {
  if (instance == this) instance = nullptr;
}

double RankingList::SelfRankingCalculate(int point, int percentage) { return SelfRankingCalculateValue(point, percentage); }

RankingInfo RankingList::initSelf() {
  RankingInfo self;
  self.head = Stored::GetEncryptedString("rankingAvatar", "TR008");
  self.country = Stored::GetEncryptedString("rankingCountry", RankingDataManager::DetectedCountry ? RankingDataManager::DetectedCountry() : "");
  self.userId = Tandri::SdkPlatform::DeviceUniqueIdentifier();
  self.userName = Stored::GetEncryptedString("userName", RankingDataManager::DefaultUserName(self.userId));
  self.totalPoint = PlayerCenter::Instance ? PlayerCenter::Instance->TotalPoint() : 0;
  return self;
}

RankingInfos RankingList::HandleRankingList(const std::optional<RankingInfos>& results, const std::string& type) {
  if (!results) return {};
  const RankingListRule* rule = FindRankingListRule(type);
  if (!rule || results->empty()) return {};
  const PlayerCenter* pc = PlayerCenter::Instance;
  int32_t points = 0;
  if (pc) points = rule->type == "All" ? pc->TotalPoint() : rule->type == "Week" ? pc->WeekTotalPoint() : pc->MonthTotalPoint();
  return PlaceInRankingList(*results, *rule, points, selfInfo);
}
