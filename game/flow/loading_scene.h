#pragma once
// The start-up loading screen ("LoadingHall"): network check, song order, stores, catalogue,
// then the chosen song's audio and beat map, with a progress bar, before "MainGame" opens.
#include <map>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/tween/tween.h"
#include "game/flow/loading_stall.h"
#include "game/gameplay/view_slots.h"
#include "engine/core/static_reset.h"

class LoadingScene : public lb::Component {
public:
  static inline lb::InstancePtr<LoadingScene> Instance;
  static constexpr float kStartWidth = 7, kSongWidth = 569.8f, kFullWidth = 814;

  lb::Ref<lb::RectTransform> progressTs;
  lb::Ref<TextSlot> ProgressText;
  lb::Ref<lb::GameObject> networkPopup;
  std::map<std::string, lb::AudioClipPtr> music;
  std::string json;
  std::string musicId;
  float loadingTime = 0;
  bool CanLoadNextScene = false;
  lb::Tween tw;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The no-network panel's button: the start-up check again, or, once the song is being
  // loaded, its missing assets again at once.
  void Retry();
  void LoadingSuccess();
  void SetClip(lb::AudioClipPtr clip);
  void SetJson(const std::string& t);

  float BarWidth() const;
  void SetBarWidth(float w);
  // "Loading..." + the percentage of the bar between its start and full widths.
  static std::string ProgressLabel(float width);

private:
  lb::Routine LoadSong();
  lb::Routine CheckClip();
  lb::Routine CheckJson();
  void LoadClipOnce(bool* done);
  void LoadJsonOnce(bool* done);
  void RefreshText();
  void Failed();
  std::string SongTitle() const;
  float width_ = kStartWidth;
  bool songStarted_ = false;
  RetryBackoff clipBackoff_, jsonBackoff_;
  SongLoadWatch watch_;
  double startedAt_ = 0;
};
