#pragma once
// A player made of pointer events: it presses, drags to start, and steers the ball over the
// next tile, as a finger would. It reads the level only to know where the next tile is.
// The game's --autoplay, the script driver and `lanebeat simulate` all play with it.
#include <cstdint>
#include <random>
#include <string>

#include "engine/core/math.h"

class Sliders;
class Ball;

enum class LevelBot { Perfect, Great, Idle, Random };

// "perfect", "great", "idle" or "random"; false for anything else.
bool ParseBot(const std::string& name, LevelBot& bot);

class AutoplayBot {
public:
  using Kind = LevelBot;
  static bool Parse(const std::string& name, Kind& kind) { return ParseBot(name, kind); }

  AutoplayBot(Kind kind, uint64_t seed) : kind_(kind), rng_(seed ^ 0x9e3779b97f4a7c15ull) {}

  // A press and a short drag past the threshold and back: starts or resumes play, leaving
  // the ball where it was.
  void Press();
  void Release();
  bool pressed() const { return pressed_; }
  // Once a frame before it runs: towards the next tile (or beside it, or anywhere).
  void Steer(const Sliders& s, const Ball& ball);

private:
  void Move(float dx);
  Kind kind_;
  std::mt19937_64 rng_;
  lb::Vector2 pos_{540, 500};
  int lastTarget_ = -1;
  float aim_ = 0;
  bool pressed_ = false;
};
