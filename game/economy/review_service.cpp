/*
 * Gives the desktop a review flow whose two steps call done before they return, so a caller's
 * callback runs inside its own call.
 */
#include "game/economy/review_service.h"

#include <cstdlib>
#include <string_view>

std::function<std::unique_ptr<ReviewService>()> ReviewService::Create = [] {
  return std::unique_ptr<ReviewService>(std::make_unique<DesktopReviewService>());
};

void DesktopReviewService::RequestReviewFlow(std::function<void(ReviewResult)> done) {
  ReviewResult r;
  r.handle = 1;
  done(r);
}

void DesktopReviewService::LaunchReviewFlow(int, std::function<void(ReviewResult)> done) {
  const char* v = std::getenv("LANEBEAT_REVIEW");
  ReviewResult r;
  // An unset variable gives null, which is tested before string_view would read it; the match is
  // exact, so "Success" leaves success false.
  r.success = v && std::string_view(v) == "success";
  done(r);
}
