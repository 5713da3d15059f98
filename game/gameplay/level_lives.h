#pragma once
// The level director's lives and revive: losing a life, what a stopped run leads to (the
// revive offer, a new player's free revive, or the end), the offer's button and the revive
// itself. Owned by Sliders.
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/gameplay/view_slots.h"

class Sliders;
class CountDown;
class Ad;

class LevelLives {
public:
  explicit LevelLives(Sliders& s) : s_(s) {}

  void LoseLife();
  void Miss();
  void Continue();
  void OpenReviveOffer();
  void ReviveButton();

private:
  friend class Sliders;
  Sliders& s_;
  int32_t life = 3;
  std::vector<lb::Ref<SpriteSlot>> lifeItems;
  bool if_continue = false;
  lb::Ref<lb::GameObject> misspanel;
  lb::Ref<CountDown> countDown;
  lb::Ref<Ad> ad;
  std::function<void()> onRunStopped;
};
