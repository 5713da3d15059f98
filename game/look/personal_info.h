#pragma once
// The player's profile: display name, flag and avatar, and the all-time standing.
#include <string>

#include "engine/core/component.h"
#include "engine/core/static_reset.h"
#include "engine/render/animation.h"
#include "game/billboard/ranking_info.h"
#include "game/gameplay/view_slots.h"

// The player's all-time place among the "All" records for a total of `points`: before the
// first other player with less, or where the player's own earlier record stands.
void FindSelfRanking(const RankingInfos& list, int32_t points, RankingInfo& self);

class PersonalInfo : public lb::Component {
public:
  static inline lb::InstancePtr<PersonalInfo> Instance;
  RankingInfo Info;

  lb::Ref<SpriteSlot> avatar, avatar2;  // the screen's picture and the home entry's
  lb::Ref<SpriteSlot> country;          // flag
  lb::Ref<TextSlot> username, rankingText, finishedSongs, unlockedSongs, totalUnlockedSongs, stars, totalStars;
  lb::Ref<lb::GameObject> countryBtn, avatarBtn;
  lb::Ref<lb::Animator> opening;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  // The screen's objects are in place: connects the buttons, shows the stored avatar on the
  // home entry and hides the screen.
  void Created();
  void Init(const RankingInfo& info);
  // The name field's edit end: a name of spaces keeps the previous one.
  void EditName(const std::string& input);
  void EditCountry(const std::string& id);
  void EditAvatar(const std::string& id);
  void OnCountryButton();
  void OnAvatarButton();

private:
  void ShowAvatar(const std::string& id);
  bool created_ = false;
};
