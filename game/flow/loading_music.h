#pragma once
// The level loading screen ("LoadingGame"): loads the chosen song's audio and beat map,
// retrying every second, and opens "MainGame" once both are in.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/tween/tween.h"
#include "game/flow/loading_stall.h"
#include "game/gameplay/view_slots.h"
#include "engine/core/static_reset.h"

class LoadingMusic : public lb::Component {
public:
  static inline lb::InstancePtr<LoadingMusic> Instance;

  lb::Ref<lb::RectTransform> bg, progressLine;
  lb::Ref<TextSlot> text, DifficultyText, MusicName, SingerName;
  lb::Ref<SpriteSlot> CoverImg;
  // The closing animation: played once, then "MainGame" opens when it has stopped.
  lb::Ref<EffectSlot> anim;
  float closeAnimSeconds = 0.3f;
  lb::Ref<lb::GameObject> networkPopup;
  float width = 0;
  lb::Tween tw;
  float loadingTime = 0;
  std::string json1;
  lb::AudioClipPtr clip1;
  std::string musicId;
  bool loadingOk = false;
  bool played = false;
  // The difficulty colour shown (red, green, blue, opacity).
  lb::Color difficultyColor{1, 1, 1, 1};
  std::string difficultyKey;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void LoadClip();
  void LoadJson();
  lb::Routine ClipReload();
  lb::Routine JsonReload();
  lb::Routine StopClosingAnimation();

  float BarWidth() const { return bar_; }
  void SetBarWidth(float w);
  static std::string ProgressLabel(float barWidth, float fullWidth);

  // The no-network panel's button: the waits start again from their shortest.
  void ResetRetries();

private:
  void RefreshText();
  void Failed();
  float bar_ = 7;
  RetryBackoff clipBackoff_, jsonBackoff_;
  bool clipReloading_ = false, jsonReloading_ = false;
  SongLoadWatch watch_;
};
