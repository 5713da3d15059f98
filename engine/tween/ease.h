#pragma once
// Easing curves: map a tween's progress in [0, 1] to the eased progress.
namespace lb {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InBack, OutBack, InOutBack,
};

// t is clamped to [0, 1]; every curve maps 0 to 0 and 1 to 1 (the Back curves overshoot between).
float Evaluate(Ease ease, float t);

}  // namespace lb
