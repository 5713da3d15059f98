#pragma once
// The level scene's life around the director: loading the selected song into it, the next
// songs' preload, progress reports while playing, and leaving for the results when the
// level ends.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/static_reset.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/image.h"
#include "game/gameplay/view_slots.h"

class Sliders;
class Pause;
class CountDown;
class Ad;

class LevelFlow : public lb::Component {
public:
  static inline lb::InstancePtr<LevelFlow> Instance;

  std::string nextsong;
  std::string musicName, singerName;
  std::vector<float> pos{0, 0.05f, 0.25f, 0.5f, 0.75f, 1};
  int posIdx = 0;
  float fps = 0;
  // The song's best stars shown in the title block (lit or unlit sprite, and scale).
  std::vector<std::pair<std::string, float>> starlist;
  bool loaded = false;
  bool loadFailed = false;
  // Home menus, the in-level display and the pause button: home until play starts.
  lb::Ref<lb::GameObject> forfunctionalgroup, forgame, stopbtn;
  // The revive offer, holding the revive button and the countdown.
  lb::Ref<lb::GameObject> misspanel;
  lb::Ref<CountDown> countDown;
  lb::Ref<Pause> pausePanel;
  lb::Ref<Ad> ad;
  lb::Ref<TextSlot> titleText, singerText, CoinText, StarText, countDownText;
  std::vector<lb::Ref<TextSlot>> starTexts;
  // The home screen's coin and star totals, moved as one.
  lb::Ref<lb::RectTransform> CoinStarGroup;
  static constexpr float kCoinStarHomeX = -135;
  // The song's cover in the title block.
  lb::Ref<SpriteSlot> coverImage;
  // The guide over a new player's home screen (the totals are hidden while it is there).
  lb::Ref<lb::GameObject> newPlayerPrefab;
  // Shown whenever the level waits for a drag to go on (after a new player's miss, a revive).
  lb::Ref<lb::GameObject> waitPrompt;
  // The revive countdown's ring, emptying as the offer runs out (drawn runs only).
  lb::Ref<lb::Image> countDownRing;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  lb::Routine Load();
  lb::Routine LoadNext3Songs();

  // Builds "MainGame": the level's content with this flow on its director.
  static void BuildMainGame();
  // Screens built onto the home screen (`home`, hidden once play starts) after the level's own
  // panels: the tab menu and the song hall register here.
  static inline std::vector<std::function<void(lb::Transform* home, LevelFlow* flow)>> HomeScreens;

  // The revive offer's button.
  void PressRevive();
  // The pause button.
  void PressPause();

private:
  Sliders* sliders() const;
  void OnLevelEnd(bool won);
  void SetMusicInfo();
  bool started_ = false;
  bool loading_ = false;
  float smoothedFps_ = 60;
};
