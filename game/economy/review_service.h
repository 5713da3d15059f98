#pragma once
// The platform's in-app review flow in its two asynchronous steps: request a flow (a handle
// or an error code), then launch it with the handle (success or failure, or an error code).
#include <functional>
#include <memory>
#include <string>

struct ReviewResult {
  // Empty when the step worked; otherwise the error code's name.
  std::string error;
  // Launch step: whether the player completed a review.
  bool success = false;
  // Request step: the handle the launch step takes.
  int handle = 0;
};

class ReviewService {
public:
  virtual ~ReviewService() = default;
  virtual void RequestReviewFlow(std::function<void(ReviewResult)> done) = 0;
  virtual void LaunchReviewFlow(int handle, std::function<void(ReviewResult)> done) = 0;

  // Makes the client the rating prompt uses; tests replace it.
  static std::function<std::unique_ptr<ReviewService>()> Create;
};

// The desktop's flow: nothing to rate on, so no review is made unless LANEBEAT_REVIEW=success.
class DesktopReviewService : public ReviewService {
public:
  void RequestReviewFlow(std::function<void(ReviewResult)> done) override;
  void LaunchReviewFlow(int handle, std::function<void(ReviewResult)> done) override;
};
