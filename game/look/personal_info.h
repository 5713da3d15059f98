#pragma once
// The player's profile: display name, flag and avatar, and the all-time standing.
#include <string>

#include "engine/core/component.h"
#include "engine/core/static_reset.h"
#include "game/billboard/ranking_info.h"

// The player's all-time place among the "All" records for a total of `points`: before the
// first other player with less, or where the player's own earlier record stands.
void FindSelfRanking(const RankingInfos& list, int32_t points, RankingInfo& self);

class PersonalInfo : public lb::Component {
public:
  static inline lb::InstancePtr<PersonalInfo> Instance;
  RankingInfo Info;

  void Awake() override;
  // The name field's edit end: a name of spaces keeps the previous one.
  void EditName(const std::string& input);
  void EditCountry(const std::string& id);
  void EditAvatar(const std::string& id);
};
