#pragma once
// The level's panels: the pause panel, the revive countdown inside the revive offer, and
// the reward panel that grants the revive.
#include <string>

#include "engine/core/component.h"
#include "engine/core/static_reset.h"
#include "engine/core/game_object.h"

// Game time, tweens, waits and the song stop while it is shown.
class Pause : public lb::Component {
public:
  static inline lb::InstancePtr<Pause> Instance;
  void Awake() override { Instance = this; }
  void OnDestroy() override;
  // The pause button.
  void Show();
  // The resume button.
  void Hide();
  // The quit button: every tile and coin is parked before the level loading screen opens.
  void Quit();
  bool shown() const { return shown_; }

private:
  bool shown_ = false;
};

// The countdown of the revive offer: when it runs out the level is lost.
class CountDown : public lb::Component {
public:
  static inline lb::InstancePtr<CountDown> Instance;
  float length = 5;  // seconds of the "Countdown" animation
  float speed = 1;   // 0 holds it (the revive button was pressed)
  float elapsed = 0;

  bool isPlaying() const { return elapsed < length; }
  void Awake() override { Instance = this; }
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

private:
  bool ended_ = false;
};

// The full-screen reward panel: a rewarded video pays for the reward where the channel has one.
class Ad : public lb::Component {
public:
  static inline lb::InstancePtr<Ad> Instance;
  lb::Ref<lb::GameObject> panel;
  std::string playAdType;

  void Awake() override;
  void OnDestroy() override;
  void ShowPanel(const std::string& type);
  void HidePanel();
  // Hands out the reward: "sliders" revives the level.
  void Grant(const std::string& type);
  // A rewarded video is playing for this panel: further presses wait for it.
  bool watchingAd = false;
};
