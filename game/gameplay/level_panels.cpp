#include "game/gameplay/level_panels.h"

#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/sliders.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/sdk/tandri_sdk.h"


void Pause::OnDestroy() {
  if (Instance == this) Instance = nullptr;
  // A level left while paused must not leave the game frozen.
  if (shown_) lb::Time::SetTimeScale(1);
}

void Pause::Show() {
  RLAdsManager::Instance()->DoEventMultiple("UE", {"button", "暂停", "view_show", "关卡"});
  gameObject()->SetActive(true);
  shown_ = true;
  lb::Time::SetTimeScale(0);
  if (Sliders* s = Sliders::sliders) {
    s->SetPause(true);
    if (s->audio) s->audio->Pause();
  }
}

void Pause::Hide() {
  shown_ = false;
  lb::Time::SetTimeScale(1);
  if (Sliders* s = Sliders::sliders) {
    s->SetPause(false);
    if (s->audio) s->audio->UnPause();
  }
  gameObject()->SetActive(false);
}

void Pause::Quit() {
  if (Sliders* s = Sliders::sliders) {
    s->LeaveLevel();
  }
  Hide();
  lb::SceneManager::LoadScene("LoadingGame");
}

void CountDown::OnEnable() {
  elapsed = 0;
  speed = 1;
  ended_ = false;
  // The panel is also enabled while it is being built; only the offer's opening is reported.
  if (!Sliders::sliders || Sliders::sliders->misspanel.Get() != gameObject()) return;
  const std::string name = Sliders::sliders->musicName;
  RLAdsManager::Instance()->DotEvent("UE", "view_show", "复活");
  RLAdsManager::Instance()->DoEventMultiple("level", {"level_status", "复活", "level_name", name});
}

void CountDown::Update() {
  elapsed += lb::Time::deltaTime() * speed;
  if (isPlaying() || ended_) return;
  ended_ = true;
  RLAdsManager::Instance()->DoEventMultiple("UE", {"view_show", "复活", "view_state", "倒计时结束"});
  if (Sliders::sliders) Sliders::sliders->LoseLevel();
}

void CountDown::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void Ad::Awake() {
  Instance = this;
  panel = gameObject();
  // The scene sizes the panel to the screen kept by the root object.
  gameObject()->SetActive(false);
}

void Ad::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void Ad::ShowPanel(const std::string& type) {
  if (watchingAd) return;
  if (panel) panel->SetActive(true);
  playAdType = type;
  // Where the channel has a rewarded video ready, the revive is paid by watching it; an ad
  // closed early leaves the offer's countdown running again. Without one it is granted at once.
  Tandri::TandriSdk* sdk = Tandri::TandriSdk::Instance();
  if (type == "sliders" && sdk->GetVideoFlag()) {
    lb::Ref<Ad> self(this);
    watchingAd = true;
    sdk->ShowVideo(
        type,
        [self, type] {
          if (!self) return;
          self->watchingAd = false;
          self->Grant(type);
        },
        [self] {
          if (!self) return;
          self->watchingAd = false;
          self->HidePanel();
          if (CountDown::Instance) CountDown::Instance->speed = 1;
        });
    return;
  }
  Grant(type);
}

void Ad::Grant(const std::string& type) {
  if (type == "sliders") {
    if (Sliders::sliders && Sliders::sliders->misspanel) Sliders::sliders->misspanel->SetActive(false);
    if (Sliders::sliders) Sliders::sliders->Continue();
    if (Ball::Instance) Ball::Instance->Revive();
  }
  HidePanel();
}

void Ad::HidePanel() {
  if (panel) panel->SetActive(false);
}
