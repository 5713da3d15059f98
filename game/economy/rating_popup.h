#pragma once
// The rating prompt of the results screen: five stars, a rating button that starts the
// platform's review flow (200 coins when it reports success) and a close button.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/economy/review_service.h"
#include "game/gameplay/view_slots.h"
#include "game/core/asset_names.h"

class Settlement;

class RatingPopup : public lb::Component {
public:
  static inline RatingPopup* Instance = nullptr;

  lb::Ref<lb::GameObject> Popup;
  std::string OnSprite = asset_names::kResultsLitStar, OffSprite = asset_names::kUnlitStar;
  std::vector<lb::Ref<SpriteSlot>> StarBtnList;
  lb::Ref<lb::GameObject> CloseBtn, JumpToBtn;
  std::unique_ptr<ReviewService> reviewManager;
  ReviewResult playReviewInfo;
  bool showRate = false;
  // Reviews started on this prompt (tests read it).
  int reviewsStarted = 0;
  lb::Ref<Settlement> settlement;

  void OpenPopUp();
  void SetValue(int idx);
  void JumpToBtnClick();
  void CloseBtnClick();
  bool IsOpen() const { return Popup && Popup->activeSelf(); }

  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

private:
  void Continue();
};
