#include "app/home_tabs.h"

#include "game/billboard/screens/ranking_screen.h"
#include "game/calibration/audio_calibration.h"
#include "game/economy/economy_screens.h"
#include "game/flow/level_flow.h"
#include "game/look/profile_screen.h"
#include "game/look/setting.h"
#include "game/look/skin.h"
#include "game/ui/back_pages.h"
#include "game/ui/song_browsing.h"
#include "game/ui/tab_panel.h"

namespace {

// Full pages whose titles sit where the home totals stand hide them while open.
void ShowTotals(bool shown) {
  if (LevelFlow* flow = LevelFlow::Instance; flow && flow->CoinStarGroup) flow->CoinStarGroup->gameObject()->SetActive(shown);
}

// A page closed with the back button hands the home screen back as its own close does.
void BackHome() {
  ShowTotals(true);
  if (TabPanel* tp = TabPanel::Instance) tp->BackHome();
}

}  // namespace

void InstallHomeTabScreens() {
  InstallSongBrowsing();
  InstallEconomyScreens();
  InstallProfileScreens();
  TabPanel::Screens["ranking"] = {
      [](TabPanel& tp) {
        // The ranking page has no tab row of its own: the menu's row shows it chosen.
        if (tp.rankImages.empty()) {
          tp.rankImages = tp.topImages;
          tp.selectedEffectForRanking = tp.selectedEffect;
        }
        RankingList* list = ranking_screen::Open();
        if (!list) return;
        ShowTotals(false);
        lb::Ref<RankingList> ref(list);
        BackPages::Open(list->gameObject(), [ref] {
          if (ref) ref->InactiveRankingList();
        });
      },
      [](TabPanel&) {
        if (RankingList* list = RankingList::instance; list && list->gameObject()->activeSelf()) {
          BackPages::Closed(list->gameObject());
          list->InactiveRankingList();
        }
      }};
  TabPanel::Screens["setting"] = {
      [](TabPanel&) {
        Setting* s = OpenSetting();
        ShowTotals(false);
        BackPages::Open(s->gameObject(), [] {
          CloseSetting();
          BackHome();
        });
      },
      [](TabPanel&) {
        if (Setting* s = Setting::Instance; s && s->gameObject()->activeSelf()) {
          BackPages::Closed(s->gameObject());
          CloseSetting();
          ShowTotals(true);
        }
      }};
  TabPanel::Screens["skin"] = {
      [](TabPanel&) {
        Skin* s = OpenSkin();
        BackPages::Open(s->gameObject(), [] {
          CloseSkin();
          BackHome();
        });
      },
      [](TabPanel&) {
        if (Skin* s = Skin::Instance; s && s->gameObject()->activeSelf()) {
          BackPages::Closed(s->gameObject());
          CloseSkin();
        }
      }};
  Setting::OpenCalibrate = [] { OpenCalibration(); };
  // The ranking screen hands the home screen back through the menu when it closes.
  RankingList::MoveCoinStarGroup = [](bool right) {
    if (TabPanel* tp = TabPanel::Instance) {
      if (right) tp->MoveCoinStarGroup(true);
      else tp->BackHome();
    }
    ShowTotals(!right);
  };
}
