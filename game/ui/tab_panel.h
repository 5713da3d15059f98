#pragma once
// The home screen's menu: tabs for the songs, skins, rankings and settings. A highlight
// slides under the chosen tab; while the song list, the skins or the rankings are open the
// coin and star totals move aside and the track behind the menu is hidden.
//
// Screens of the other tabs plug in through Screens: TabPanel::Screens["skin"] = {open, close}.
// A tab without a screen does nothing yet. A screen that closes itself calls BackHome().
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/rect_transform.h"
#include "engine/core/routine.h"
#include "engine/core/static_reset.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

class LevelFlow;
class MusicList;

class TabPanel : public lb::Component {
public:
  static inline lb::InstancePtr<TabPanel> Instance;
  struct Screen {
    std::function<void(TabPanel&)> open;
    std::function<void(TabPanel&)> close;
  };
  static inline std::map<std::string, Screen> Screens;

  lb::Ref<lb::RectTransform> canvas, settingPanel, skinPanel, topitem;
  lb::Ref<lb::Transform> clickEffect;
  lb::Ref<lb::RectTransform> selectedEffect, selectedEffectForRanking;
  std::string lastClick;
  float skinPanelPosX = 0;
  std::vector<lb::Ref<lb::Image>> topImages, rankImages;
  float animtime = 0.3f;
  int32_t lastDotEvent = 0;
  lb::Sequence selectsq;
  // The ball's plane and the song hall this menu opens.
  lb::Ref<lb::GameObject> Plane_;
  lb::Ref<MusicList> musicList;

  // The menu and the song hall on the home screen `home` of the level flow `flow`.
  static TabPanel* Build(lb::Transform* home, LevelFlow* flow);

  void SwitchPanel(bool if_tab);
  void SwitchPanel(const std::string& btnName);
  void MoveCoinStarGroup(bool ifRight);
  void PlayClick();
  void Rerender();
  // Back to the menu alone: the totals return and no tab stands out.
  void BackHome();

  void Start() override;
  void OnDestroy() override;

private:
  void OnTab();
  void HideForNewPlayer();
  lb::Routine RerenderRoutine();
  lb::Tween groupFade_;
};
