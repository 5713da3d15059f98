#pragma once
// The ranking screen: one of the three leaderboards with the player placed among the rows
// and the player's own row below. Other screens make it on demand for the placement alone.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/animation.h"
#include "game/billboard/ranking_info.h"
#include "game/gameplay/view_slots.h"
#include "game/ui/ui_component.h"

class RankingUIItem;
class UIList;

class RankingList : public lb::Component {
public:
  static RankingList* instance;

  lb::Ref<lb::Animator> Animator_;
  lb::Ref<RankingUIItem> selfUnit;
  RowTemplate usersUnitPrefab;
  ::RankingInfos RankingInfos, WeekRankingInfos, MonthRankingInfos;  // the shown lists
  std::vector<std::string> countryName, avatarId;                  // picker lists
  lb::Ref<TextSlot> title;
  lb::Ref<lb::GameObject> clist, clistObj, alist, alistObj;  // pickers (the profile screens fill them)
  lb::Ref<lb::GameObject> loadingobj;
  lb::Ref<lb::GameObject> Particle;
  lb::Ref<UIList> uiList;
  RankingInfo selfInfo;
  std::string week_key, week_value, month;
  std::string listType = "All";

  // The home tab panel's "move the coin and star group back" (set by the panel).
  static std::function<void(bool)> MoveCoinStarGroup;

  // The rows to show for `results` ("All", "Week" or "Month") with the player placed by the
  // current local totals; updates selfInfo. Empty for no results or an unknown type.
  ::RankingInfos HandleRankingList(const std::optional<::RankingInfos>& results, const std::string& listType);
  // The top-X% estimate for a player past the last row.
  static double SelfRankingCalculate(int point, int percentage);
  // A new own entry from the stored profile and totals.
  static RankingInfo initSelf();

  // Screen actions.
  void ActiveRankingList();
  void InactiveRankingList();
  void ClickPanel(const std::string& type);
  // Shows a list: waits for the billboard, places the player, binds the rows, slides them in.
  lb::Routine CreateItems(std::string type, bool jumptonow);
  // CreateItems in place of any still running.
  void ShowList(const std::string& type, bool jumptonow);

  // Monday and Sunday of today's UTC week as short dates, and the month title.
  static void WeekTitles(std::chrono::sys_days today, std::string* weekKey, std::string* weekValue, std::string* month);
  std::string TitleOf(const std::string& type) const;
  // The list shown for a type (the rows the list view binds to).
  ::RankingInfos& Shown(const std::string& type);

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  lb::RoutineHandle showing_;
  bool closing_ = false;
};
