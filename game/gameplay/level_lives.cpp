/*
 * Tracks remaining lives and decides what follows a stopped run. Miss picks one path: a hook, the
 * end, a free revive or the offer, whose button leads to the reward panel or straight to the
 * revive.
 */
#include "game/gameplay/level_lives.h"

#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/level_panels.h"
#include "game/gameplay/sliders.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/core/asset_names.h"

void LevelLives::LoseLife() {
  if (life >= 1) {
    --life;
    // Marks dim from the last: going from 3 lives to 2 dims item 2.
    if (life < static_cast<int32_t>(lifeItems.size()) && lifeItems[static_cast<size_t>(life)])
      lifeItems[static_cast<size_t>(life)]->SetColor({0, 0, 0, 0.3f});
  }
}
void LevelLives::Miss() {
  // A set hook replaces the rest of this method.
  if (onRunStopped) {
    onRunStopped();
    return;
  }
  Ball* ball = Ball::Instance;
  if (ball && ball->revive) {
    s_.LoseLevel();  // the one revive of the level is spent
  } else if (LevelSettings::IsNewPlayer()) {
    // A new player never sees the revive offer: every stop is revived at once.
    Continue();
    if (ball) ball->Revive();
  } else if (misspanel) {
    OpenReviveOffer();
  } else {
    s_.LoseLevel();  // a scene without the offer has nothing to revive with
  }
}
void LevelLives::OpenReviveOffer() {
  misspanel->transform()->SetLocalScale({0.9f, 0.9f, 0});
  misspanel->SetActive(true);
  lb::DOScale(misspanel->transform(), 1.f, 0.1f).SetEase(lb::Ease::Linear);
  s_.if_success_ = false;
  if (s_.playSound) s_.playSound(asset_names::kSoundReviveCountdown, 0.5f);
}
void LevelLives::ReviveButton() {
  if (!misspanel || !misspanel->activeSelf()) return;
  RLAdsManager::Instance()->DoEventMultiple("UE", {"button", "广告复活", "view_show", "复活"});
  // Holds the countdown so it cannot run out while the reward is pending.
  if (countDown) countDown->speed = 0;
  if (ad) {
    ad->ShowPanel("sliders");
  } else {
    misspanel->SetActive(false);
    Continue();
    if (Ball::Instance) Ball::Instance->Revive();
  }
}
// Resets the state for one more life, so only item 0 lights up again; callers then revive the
// ball.
void LevelLives::Continue() {
  if_continue = true;
  s_.if_miss_ = false;
  life = 1;
  if (!lifeItems.empty() && lifeItems[0]) lifeItems[0]->SetColor({1, 1, 1, 1});
}
