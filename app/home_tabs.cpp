#include "app/home_tabs.h"

#include "game/billboard/screens/ranking_screen.h"
#include "game/calibration/audio_calibration.h"
#include "game/economy/economy_screens.h"
#include "game/look/profile_screen.h"
#include "game/look/setting.h"
#include "game/look/skin.h"
#include "game/ui/back_pages.h"
#include "game/ui/song_browsing.h"
#include "game/ui/tab_panel.h"

void InstallHomeTabScreens() {
  InstallSongBrowsing();
  InstallEconomyScreens();
  InstallProfileScreens();
  TabPanel::Screens["ranking"] = {
      [](TabPanel&) {
        RankingList* list = ranking_screen::Open();
        if (!list) return;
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
        BackPages::Open(s->gameObject(), [] { CloseSetting(); });
      },
      [](TabPanel&) {
        if (Setting* s = Setting::Instance; s && s->gameObject()->activeSelf()) {
          BackPages::Closed(s->gameObject());
          CloseSetting();
        }
      }};
  TabPanel::Screens["skin"] = {
      [](TabPanel&) {
        Skin* s = OpenSkin();
        BackPages::Open(s->gameObject(), [] { CloseSkin(); });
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
  };
}
