// The ranking screen opened alone: the fixture's players upload their records into the
// folder store, the exporter ranks them, the loading screen downloads the billboard as in a
// real run, and the screen opens from a returning player's home menu on the fixture's list,
// with the own row's pickers in place as in the game.
#include <chrono>

#include "app/cmd_screen.h"
#include "app/home_tabs.h"
#include "billboard.pb.h"
#include "engine/input/event_system.h"
#include "engine/net/object_storage.h"
#include "engine/ui/selectable.h"
#include "game/billboard/my_tencent_cloud_tool.h"
#include "game/billboard/ranking_data_manager.h"
#include "game/billboard/screens/ranking_screen.h"
#include "game/billboard/ranking_ui_item.h"
#include "game/billboard/upload_record.h"
#include "game/player/player_center.h"
#include "game/ui/tab_panel.h"
#include "game/ui/ui_list.h"
#include "tools/billboard/billboard_export.h"

namespace {

using namespace screen_steps;

// Presses a button as a tap does: the pressed object is the selected one while it runs.
void Press(lb::GameObject* go) {
  auto* button = go ? go->GetComponent<lb::Button>() : nullptr;
  if (!button) return;
  lb::EventSystem::current()->SetSelectedGameObject(go);
  button->onClick.Invoke();
}

// The menu's tab of that name (its icon carries the name too, but not the button).
lb::GameObject* Tab(const std::string& name) {
  TabPanel* tp = TabPanel::Instance;
  if (!tp) return nullptr;
  for (lb::Button* b : tp->gameObject()->GetComponentsInChildren<lb::Button>())
    if (b->gameObject()->name() == name) return b->gameObject();
  return nullptr;
}

ScreenStep Ranking(ScreenRun& run) {
  const auto now = std::chrono::system_clock::now();
  auto store = lb::MakeFolderStore(std::filesystem::path(run.options.dataDir) / MyTencentCloudTool::kFolderStore);
  for (const nlohmann::json& p : run.fixture.at("players")) {
    UploadRecord r{p.at("id"), p.at("name"), p.value("total", 0), p.value("week", 0), p.value("month", 0),
                   PlayerCenter::FormatDate(std::chrono::floor<std::chrono::days>(now)), p.value("country", ""), p.value("head", "")};
    store->PutBytes(MyTencentCloudTool::DatedKey(now, r.userId + ".json"), WriteUploadRecord(r));
  }
  ViravOzarozavaRozeVoreru::BillboardData data;
  lb::tools::ExportOptions o;
  o.now = now;
  if (lb::tools::BuildBillboard(*store, o, &data, nullptr, nullptr))
    store->PutBytes(lb::tools::kBillboardKey, data.SerializeAsString());
  const std::string list = run.fixture.value("list", std::string("All"));
  const nlohmann::json self = run.fixture.value("self", nlohmann::json::object());
  const std::string press = run.fixture.value("press", std::string());
  if (!press.empty() && press != "country" && press != "avatar")
    throw nlohmann::json::other_error::create(501, "\"press\" is \"country\" or \"avatar\"", static_cast<const nlohmann::json*>(nullptr));
  InstallHomeTabScreens();
  return [list, self, press, opened = false, pressed = false](ScreenRun&) mutable {
    if (!AtHome() || !Tab("ranking")) return false;
    if (!opened) {
      // The day rollover of a fresh install has emptied the week and month: the fixture's
      // totals are this week's and month's play.
      if (PlayerCenter* pc = PlayerCenter::Instance) {
        pc->SetWeekTotalPoint(self.value("week", pc->WeekTotalPoint()));
        pc->SetMonthTotalPoint(self.value("month", pc->MonthTotalPoint()));
      }
      Press(Tab("ranking"));
      RankingList* screen = RankingList::instance;
      if (!screen) return false;
      if (list != "All") screen->ClickPanel(list);
      opened = true;
    }
    RankingList* screen = RankingList::instance;
    const bool shown = screen && screen->listType == list && screen->uiList && screen->uiList->ItemNum() > 0 && !screen->loadingobj->activeSelf();
    if (!shown || press.empty()) return shown;
    if (!pressed && screen->selfUnit) {
      Press(press == "country" ? screen->selfUnit->countryBtn.Get() : screen->selfUnit->avatarBtn.Get());
      pressed = true;
    }
    return pressed;
  };
}

}  // namespace

LB_SCREEN("ranking", "the ranking screen opened from the home menu, its players ranked by the exporter",
          R"({"song": "EN001", "list": "All", "settle": 40, "press": "",
              "stored": {"isNewPlayer": false, "RecalculateTotalPoint": 1, "ConsumeMusicNum": 7, "totalPoint": 5200, "userName": "You",
                         "coinNum": 480, "starNum": 14},
              "self": {"week": 640, "month": 1500},
              "players": [
                {"id": "p01", "name": "Mai", "total": 9800, "week": 900, "month": 2600, "country": "VN", "head": "EN001"},
                {"id": "p02", "name": "Lukas", "total": 8700, "week": 420, "month": 1900, "country": "DE", "head": "EN002"},
                {"id": "p03", "name": "Ana", "total": 7600, "week": 780, "month": 1200, "country": "BR", "head": "EN003"},
                {"id": "p04", "name": "Kenji", "total": 6100, "week": 300, "month": 1000, "country": "JP"},
                {"id": "p05", "name": "Sofia", "total": 4900, "week": 650, "month": 1700, "country": "IT", "head": "EN004"},
                {"id": "p06", "name": "Noah", "total": 4100, "week": 120, "month": 800, "country": "US"},
                {"id": "p07", "name": "Ploy", "total": 3900, "week": 560, "month": 900, "country": "TH", "head": "EN005"},
                {"id": "p08", "name": "Emre", "total": 2600, "week": 90, "month": 400, "country": "TR"},
                {"id": "p09", "name": "Lucía", "total": 1800, "week": 60, "month": 300, "country": "MX"},
                {"id": "p10", "name": "Guest", "total": 900, "week": 30, "month": 90}
              ]})",
          Ranking);
