/*
 * Runs the rating prompt of the results screen. Closing it and a successful review both end in
 * Continue, which hides the prompt and lets Settlement go on. The jump button requests a review
 * flow, then launches it with the returned handle, and pays only when the launch reports success.
 */
#include "game/economy/rating_popup.h"

#include "engine/core/log.h"
#include "game/flow/level_outcome.h"
#include "game/flow/settlement.h"
#include "game/gameplay/point_count.h"

void RatingPopup::OpenPopUp() {
  showRate = false;
  if (Popup) Popup->SetActive(true);
  // Indexes count from 0, so 4 lights all five stars.
  SetValue(4);
}

void RatingPopup::SetValue(int idx) {
  for (size_t i = 0; i < StarBtnList.size(); ++i)
    if (StarBtnList[i]) StarBtnList[i]->SetSprite(static_cast<int>(i) <= idx ? OnSprite : OffSprite);
}

void RatingPopup::Continue() {
  if (Popup) Popup->SetActive(false);
  if (settlement) settlement->AfterCheckReview();
}

void RatingPopup::CloseBtnClick() { Continue(); }

void RatingPopup::JumpToBtnClick() {
  // One attempt per opening: OpenPopUp clears the flag.
  if (showRate) return;
  showRate = true;
  ++reviewsStarted;
  lb::Log::Info("click jump");
  // Kept in a member because the request's callback needs it again for the launch.
  reviewManager = ReviewService::Create ? ReviewService::Create() : nullptr;
  if (!reviewManager) return;
  lb::Ref<RatingPopup> self(this);
  reviewManager->RequestReviewFlow([self](ReviewResult request) {
    if (!self) return;
    self->playReviewInfo = request;
    if (!request.error.empty()) {
      lb::Log::Info("{0}", request.error);
      return;
    }
    self->reviewManager->LaunchReviewFlow(request.handle, [self](ReviewResult launched) {
      if (!self) return;
      if (!launched.error.empty()) {
        lb::Log::Info("{0}", launched.error);
        return;
      }
      if (launched.success) {
        // The 200 coins go to the balance, the running count and the last outcome alike.
        if (auto* m = CoinStarManager::Instance()) m->SetCoinNum(m->CoinNum() + 200);
        if (PointCount::pointCount) PointCount::pointCount->coin += 200;
        LevelOutcome::last.coin += 200;
        self->Continue();
      }
      if (self->settlement) self->settlement->if_played_animation = false;
    });
  });
}
