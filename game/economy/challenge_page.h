#pragma once
// The missions screen: the two daily missions and the weekly one, each card with its
// progress and claim button, and the countdowns to the next daily and weekly draw.
#include <chrono>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/routine.h"
#include "game/economy/challenge_manager.h"
#include "game/gameplay/view_slots.h"

class ChallengeItem : public lb::Component {
public:
  lb::Ref<TextSlot> description, awardText, buttonText;
  lb::Ref<lb::GameObject> button, doneMark;
  lb::Ref<lb::RectTransform> progressBar;
  int infoIndex = -1;
  bool interactable = true;
  bool updating = false;
  // The claim button runs Receive only once the goal is reached.
  bool canReceive = false;

  ChallengeInfo* info() const;
  void Init(int index);
  void Check();
  void UpdateNow();
  void Receive();
  // The claim button.
  void Press() {
    if (interactable && canReceive) Receive();
  }

  // The player's place in the weekly ranking; 0 while not placed.
  static std::function<int()> WeeklyPlace;
};

class ChallengePage : public lb::Component {
public:
  std::vector<lb::Ref<ChallengeItem>> items;
  lb::Ref<TextSlot> dayCountdown, weekCountdown;
  std::chrono::sys_seconds tomorrow{}, nextMonday{};
  bool ready = false;
  // The clock the countdowns read (tests set it).
  static std::function<std::chrono::sys_seconds()> Now;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  // "5h 3m" and "2d 5h 3m" for the time left.
  static std::string DayText(std::chrono::seconds left);
  static std::string WeekText(std::chrono::seconds left);
  static std::chrono::sys_seconds NextMonday(std::chrono::sys_seconds now);

private:
  lb::Routine Build();
};
