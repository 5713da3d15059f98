/*
 * Fills the profile screen and applies the player's edits to it. Each opening builds a fresh
 * record of the player, works out the place from the "All" list and passes the result to Init,
 * which writes it to the slots. An edit goes to the store, then to Info, then to the screen and
 * last to the ranking screen's copy. Created has to run first, as OnEnable does nothing until
 * then.
 */
#include "game/look/personal_info.h"

#include <cctype>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/ui/selectable.h"
#include "game/billboard/ranking_data_manager.h"
#include "game/billboard/ranking_list.h"
#include "game/billboard/ranking_placement.h"
#include "game/billboard/ranking_ui_item.h"
#include "game/gameplay/point_count.h"
#include "game/look/profile_pickers.h"
#include "game/player/player_center.h"
#include "game/player/stored_keys.h"
#include "game/sdk/rl_ads_manager.h"

namespace {

bool Blank(const std::string& s) {
  // Unsigned, because isspace is undefined for negative values; an empty string counts as blank.
  for (unsigned char c : s)
    if (!std::isspace(c)) return false;
  return true;
}

std::string FlagSprite(const std::string& code) {
  return std::string(RankingUIItem::kFlagSprite) + (code.empty() ? RankingUIItem::kFallbackFlag : code);
}

// The ranking screen's own entry and row follow the profile's edits.
void MirrorToRanking(const RankingInfo& info) {
  RankingList* list = RankingList::instance;
  if (!list) return;
  // Just the three editable fields are copied; the ranking entry keeps its own points and place.
  list->selfInfo.userName = info.userName;
  list->selfInfo.country = info.country;
  list->selfInfo.head = info.head;
  if (list->selfUnit) list->selfUnit->SelfInit(list->selfInfo);
}

void OnClick(lb::GameObject* go, void (PersonalInfo::*fn)(), PersonalInfo* self) {
  if (!go) return;
  auto* b = go->GetComponent<lb::Button>();
  if (!b) b = go->AddComponent<lb::Button>();
  // The listener holds a checked reference, so a press after the profile is gone does nothing.
  lb::Ref<PersonalInfo> ref(self);
  b->onClick.AddListener([ref, fn] {
    if (ref) (ref.Get()->*fn)();
  });
}

}  // namespace

// Counts the records ahead and expects the list to run from high to low. Equal points of another
// player count as ahead.
void FindSelfRanking(const RankingInfos& list, int32_t points, RankingInfo& self) {
  self.totalPoint = points;
  size_t before = 0;
  for (const RankingInfo& r : list) {
    // Past kRankingRows records the place is 0, and the percentage comes from an estimate on the
    // points instead.
    if (before >= kRankingRows) {
      self.ranking = 0;
      self.selfranking = RankingList::SelfRankingCalculate(points, 2);
      return;
    }
    if (r.userId == self.userId || r.totalPoint < points) break;
    ++before;
  }
  // With 40 records ahead and the row limit not reached, the place is 41 and the percentage 40 *
  // 0.005 = 0.2.
  self.ranking = static_cast<int32_t>(before) + 1;
  self.selfranking = RoundOneDecimal(static_cast<double>(before) * 0.005);
}

void PersonalInfo::Awake() {
  Instance = this;
  // Gives Info a filled record before the first opening, so an early edit mirrors real values.
  Info = RankingList::initSelf();
}

void PersonalInfo::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PersonalInfo::Created() {
  OnClick(countryBtn.Get(), &PersonalInfo::OnCountryButton, this);
  OnClick(avatarBtn.Get(), &PersonalInfo::OnAvatarButton, this);
  profile_pickers::ShowCover(Stored::GetEncryptedString("rankingAvatar", "TR008"), avatar2.Get());
  // From here on OnEnable does its work; an enabling while the screen is being built is ignored.
  created_ = true;
  gameObject()->SetActive(false);
}

void PersonalInfo::OnEnable() {
  if (!created_) return;
  RLAdsManager::Instance()->DotEvent("UE", "view_show", "用户信息");
  if (opening) opening->Play("open", -1, 0);
  RankingInfo self = RankingList::initSelf();
  RankingDataManager* data = RankingDataManager::Instance();
  // A missing manager or list counts as an empty one, which gives place 1.
  FindSelfRanking(data ? data->GetRankingList("All").value_or(RankingInfos{}) : RankingInfos{}, self.totalPoint, self);
  Init(self);
}

void PersonalInfo::Init(const RankingInfo& info) {
  Info = info;
  if (country) country->SetSprite(FlagSprite(info.country));
  if (username) username->SetText(info.userName);
  if (rankingText) rankingText->SetText(fmt::format("{0}%", info.selfranking));
  // A blank head keeps the picture already shown.
  if (!Blank(info.head)) ShowAvatar(info.head);
  // The searchable songs are the ones a player can reach: their count is the unlocked count.
  const int songs = static_cast<int>(AvatarList::SearchableSongs().size());
  const PlayerCenter* pc = PlayerCenter::Instance;
  if (finishedSongs) finishedSongs->SetText(std::to_string(pc ? pc->ConsumeMusicNum() : 0));
  if (stars) stars->SetText(std::to_string(CoinStarManager::Instance()->StarNum()));
  // SearchableSongs above also writes unlockedMusicNum, so it has to run before this read.
  if (unlockedSongs) unlockedSongs->SetText(std::to_string(pc ? pc->unlockedMusicNum : 0));
  if (totalUnlockedSongs) totalUnlockedSongs->SetText("/" + std::to_string(songs));
  // Three stars to a song: 20 songs show "/60".
  if (totalStars) totalStars->SetText("/" + std::to_string(songs * 3));
}

void PersonalInfo::ShowAvatar(const std::string& id) {
  profile_pickers::ShowCover(id, avatar.Get());
  profile_pickers::ShowCover(id, avatar2.Get());
}

void PersonalInfo::EditName(const std::string& input) {
  if (!Blank(input)) {
    Stored::SetEncryptedString("userName", input);
    Info.userName = input;
  }
  // The field shows the kept name again after a blank edit.
  if (username) username->SetText(Info.userName);
  // Runs after a blank edit too, with the name that was kept.
  MirrorToRanking(Info);
}

void PersonalInfo::EditCountry(const std::string& id) {
  Stored::SetEncryptedString("rankingCountry", id);
  Info.country = id;
  if (country) country->SetSprite(FlagSprite(id));
  MirrorToRanking(Info);
}

void PersonalInfo::EditAvatar(const std::string& id) {
  // An empty id changes neither the store nor the picture.
  if (id.empty()) return;
  Stored::SetEncryptedString("rankingAvatar", id);
  Info.head = id;
  ShowAvatar(id);
  MirrorToRanking(Info);
}

void PersonalInfo::OnCountryButton() { profile_pickers::OpenCountryPicker(); }

void PersonalInfo::OnAvatarButton() {
  RLAdsManager::Instance()->DoEventMultiple("UE", {"button", "头像", "view_show", "首页"});
  profile_pickers::OpenAvatarPicker();
}
