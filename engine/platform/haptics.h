#pragma once
// One short vibration on the first haptic device, where there is one.
namespace lb {

class Haptics {
public:
  // False when the machine has no haptic device (the caller logs instead).
  static bool Vibrate(int milliseconds, float strength = 0.6f);
};

}  // namespace lb
