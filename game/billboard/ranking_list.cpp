/*
 * Runs the leaderboard screen: its opening and closing, its titles and the rows of the chosen
 * list. ActiveRankingList and ClickPanel both go through ShowList, which keeps one CreateItems
 * routine at a time; that routine waits until RankingDataManager holds the lists, places the
 * player, binds the rows and starts their entry. selfInfo is filled in Awake and handed to each
 * placing, so the player's own row is drawn again afterwards.
 */
#include "game/billboard/ranking_list.h"

#include <algorithm>
#include <fmt/format.h>

#include "game/billboard/ranking_data_manager.h"
#include "game/billboard/ranking_placement.h"
#include "game/billboard/ranking_ui_item.h"
#include "game/look/language_manager.h"
#include "game/player/player_center.h"
#include "game/player/stored_keys.h"
#include "game/sdk/sdk_platform.h"
#include "game/ui/ui_list.h"

RankingList* RankingList::instance = nullptr;
std::function<void(bool)> RankingList::MoveCoinStarGroup;

// The screen is set up as it is made, so that a list shown in the same frame already has
// its titles and the own entry.
void RankingList::Awake() {
  instance = this;
  WeekTitles(std::chrono::floor<std::chrono::days>(RankingDataManager::Now()), &week_key, &week_value, &month);
  selfInfo = initSelf();
}

void RankingList::Start() {
  if (!selfUnit) return;
  // The own row shows the player at once, also while the lists are still on their way; a
  // list already being shown slides it in itself.
  selfUnit->SelfInit(selfInfo);
  if (!showing_.IsRunning()) selfUnit->Play(0);
}

void RankingList::OnDisable() {
  if (Animator_) Animator_->SetEnabled(false);
}

void RankingList::OnDestroy() {
  // Another screen may have set instance in its own Awake since; that one must not be cleared.
  if (instance == this) instance = nullptr;
}

double RankingList::SelfRankingCalculate(int point, int percentage) { return SelfRankingCalculateValue(point, percentage); }

// Week and month points stay 0 here; callers hand the period's total to PlaceInRankingList
// instead. Without a PlayerCenter the overall total is 0 as well.
RankingInfo RankingList::initSelf() {
  RankingInfo self;
  self.head = Stored::GetEncryptedString("rankingAvatar", "TR008");
  self.country = Stored::GetEncryptedString("rankingCountry", RankingDataManager::DetectedCountry ? RankingDataManager::DetectedCountry() : "");
  self.userId = Tandri::SdkPlatform::DeviceUniqueIdentifier();
  self.userName = Stored::GetEncryptedString("userName", RankingDataManager::DefaultUserName(self.userId));
  self.totalPoint = PlayerCenter::Instance ? PlayerCenter::Instance->TotalPoint() : 0;
  return self;
}

::RankingInfos RankingList::HandleRankingList(const std::optional<::RankingInfos>& results, const std::string& type) {
  if (!results) return {};
  const RankingListRule* rule = FindRankingListRule(type);
  if (!rule || results->empty()) return {};
  const PlayerCenter* pc = PlayerCenter::Instance;
  int32_t points = 0;
  if (pc) points = rule->type == "All" ? pc->TotalPoint() : rule->type == "Week" ? pc->WeekTotalPoint() : pc->MonthTotalPoint();
  return PlaceInRankingList(*results, *rule, points, selfInfo);
}

// For Wednesday 15 May 2024 d is 3, so the week runs from two days back to four days ahead:
// 5/13/2024 and 5/19/2024, with the month title "5月". On Sunday the 19th d is 7 and both dates
// stay the same.
void RankingList::WeekTitles(std::chrono::sys_days today, std::string* weekKey, std::string* weekValue, std::string* monthTitle) {
  using namespace std::chrono;
  // Sunday counts as the seventh day, so a Sunday's week is the one that ends that day.
  const unsigned d = weekday{today}.iso_encoding();
  auto shortDate = [](sys_days day) {
    const year_month_day ymd{day};
    return fmt::format("{0}/{1}/{2}", static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  };
  *weekKey = shortDate(today - days{d - 1});
  *weekValue = shortDate(today + days{7 - d});
  *monthTitle = fmt::format("{0}月", static_cast<unsigned>(year_month_day{today}.month()));
}

std::string RankingList::TitleOf(const std::string& type) const {
  if (type == "Week") return week_key + "-" + week_value;
  if (type == "Month") return LanguageManager::Text(month);
  return LanguageManager::Text("Global Leaderboard");
}

::RankingInfos& RankingList::Shown(const std::string& type) {
  if (type == "Week") return WeekRankingInfos;
  if (type == "Month") return MonthRankingInfos;
  return RankingInfos;
}

void RankingList::ActiveRankingList() {
  // Must come first: ShowList starts no routine while the object is inactive.
  gameObject()->SetActive(true);
  // A hide still pending from InactiveRankingList checks this flag and then leaves the screen on.
  closing_ = false;
  if (Animator_) {
    Animator_->SetEnabled(true);
    Animator_->SetFloat("speed", 1);
    Animator_->Play("open", -1, 0);
  }
  // The empty type stands for the list chosen last, which CreateItems takes from listType.
  ShowList("", false);
  if (Particle) Particle->SetActive(true);
}

void RankingList::InactiveRankingList() {
  if (Animator_) {
    Animator_->SetFloat("speed", -3);
    Animator_->Play("open", -1, 1);
  }
  if (MoveCoinStarGroup) MoveCoinStarGroup(false);
  if (Particle) Particle->SetActive(false);
  // The opening runs backwards at three times its speed; then the screen hides.
  closing_ = true;
  lb::Ref<RankingList> self(this);
  lb::Engine::Current().Invoke(0.35, false, [self] {
    if (self && self->closing_) self->gameObject()->SetActive(false);
  });
}

void RankingList::ClickPanel(const std::string& type) { ShowList(type, false); }

void RankingList::ShowList(const std::string& type, bool jumptonow) {
  // Two routines at once would both bind uiList, and the older could put its list over the newer
  // choice.
  if (showing_.IsRunning()) StopCoroutine(showing_);
  if (!isActiveAndEnabled()) return;
  showing_ = StartCoroutine(CreateItems(type, jumptonow));
}

// type is taken by value because the routine suspends, and a reference could outlive the caller's
// string.
lb::Routine RankingList::CreateItems(std::string type, bool jumptonow) {
  if (type.empty()) type = listType;
  listType = type;
  // The title shows while the indicator waits too: the page never opens without a heading.
  if (title) title->SetText(TitleOf(type));
  RankingDataManager* data = RankingDataManager::Instance();
  std::optional<::RankingInfos> results = data ? data->GetRankingList(type) : std::nullopt;
  // Looks again every half second and fetches the manager afresh, as it may come or go during the
  // wait. A list without rows ends the wait; a type other than All, Week or Month would not.
  while (!results) {
    if (loadingobj) loadingobj->SetActive(true);
    co_await lb::WaitForSeconds{0.5f};
    data = RankingDataManager::Instance();
    results = data ? data->GetRankingList(type) : std::nullopt;
  }
  if (loadingobj) loadingobj->SetActive(false);
  // Kept in a member because the handler below reads the rows whenever one is drawn, which can be
  // after this routine has ended.
  Shown(type) = HandleRankingList(results, type);
  if (!uiList) co_return;
  const int keep = jumptonow ? uiList->CurIndex() : 0;
  lb::Ref<RankingList> self(this);
  uiList->BindItemsRenderHandle<RankingUIItem>(
      [self, type](int i, UIComponent* com) {
        if (!self) return;
        ::RankingInfos& rows = self->Shown(type);
        if (i < 0 || static_cast<size_t>(i) >= rows.size()) return;
        RankingInfo& e = rows[static_cast<size_t>(i)];
        e.ranking = i + 1;
        // This changes the screen's copy, so the manager's lists keep their overall totals, and
        // drawing a row twice writes the same value.
        if (type == "Week") e.totalPoint = e.weekPoint;
        if (type == "Month") e.totalPoint = e.monthPoint;
        static_cast<RankingUIItem*>(com)->Init(e);
      },
      usersUnitPrefab, static_cast<int>(Shown(type).size()));
  if (title) title->SetText(TitleOf(type));
  if (selfUnit) {
    selfUnit->SelfInit(selfInfo);
    selfUnit->Play(0);
  }
  uiList->JumpToIndex(keep);
  uiList->RefreshItem();
  std::vector<UIListElement*> shown = uiList->GetRendererElements();
  // Sorted by Index so that the numbers handed to Play rise from 0 in list order, whatever order
  // the elements came in.
  std::sort(shown.begin(), shown.end(), [](const UIListElement* a, const UIListElement* b) { return a->Index < b->Index; });
  int k = 0;
  for (UIListElement* e : shown)
    if (auto* row = dynamic_cast<RankingUIItem*>(e->Com.Get())) row->Play(k++);
}
