/*
 * Plays a level through injected pointer events alone; the ball is only read, never moved
 * directly. Press puts the pointer down, Steer turns the distance between ball and aim into a
 * drag, and Release lifts the pointer. Steer does nothing before a Press, after a miss or for the
 * idle bot.
 */
#include "game/flow/autoplay_bot.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/sliders.h"

bool ParseBot(const std::string& name, LevelBot& bot) {
  if (name == "perfect") bot = LevelBot::Perfect;
  else if (name == "great") bot = LevelBot::Great;
  else if (name == "idle") bot = LevelBot::Idle;
  else if (name == "random") bot = LevelBot::Random;
  else return false;
  return true;
}

void AutoplayBot::Press() {
  // Lifts a pointer that is still down, so each down event is paired with an up.
  if (pressed_) Release();
  pos_ = {540, 500};
  lb::Input::InjectPointerDown(pos_);
  Move(14);
  Move(-14);
  pressed_ = true;
}

void AutoplayBot::Release() {
  lb::Input::InjectPointerUp(pos_);
  pressed_ = false;
  // Makes the next Steer choose its aim afresh, even for the same tile.
  lastTarget_ = -1;
}

void AutoplayBot::Move(float dx) {
  pos_.x += dx;
  lb::Input::InjectPointerMove(pos_);
}

void AutoplayBot::Steer(const Sliders& s, const Ball& ball) {
  if (!pressed_ || kind_ == Kind::Idle || s.if_miss || !ball.parentts) return;
  if (ball.finished && kind_ != Kind::Random && !s.raceLine.empty()) {
    // Past the last tile the coins lie on the lanes: onto the nearest one.
    const float x = ball.parentts->localPosition().x;
    const float lane = NearestRaceLane(s, x);
    if (std::fabs(lane - x) > 0.01f) Move((lane - x) / LevelSettings::Sensitive() * 1080.f);
    return;
  }
  const int target = ball.jumpIdx;
  if (target < 0 || target >= static_cast<int>(s.CubePos.size())) return;
  // The aim is chosen once per tile: drawn again each frame, a random aim would make the ball
  // jitter.
  if (target != lastTarget_) {
    lastTarget_ = target;
    const float cx = s.CubePos[static_cast<size_t>(target)].x;
    switch (kind_) {
      case Kind::Perfect: aim_ = cx; break;
      // Aims 1.5 to the right, or to the left where that would pass 11: a tile at 9 is aimed at
      // 10.5, one at 10 at 8.5.
      case Kind::Great: aim_ = cx + (cx + 1.5f > 11.f ? -1.5f : 1.5f); break;
      case Kind::Random:
        // Mostly near the tile, now and then anywhere: a player who sometimes loses the beat.
        aim_ = std::uniform_real_distribution<float>(0, 1)(rng_) < 0.8f
                   ? cx + std::uniform_real_distribution<float>(-2.5f, 2.5f)(rng_)
                   : std::uniform_real_distribution<float>(-11.f, 11.f)(rng_);
        break;
      case Kind::Idle: break;
    }
  }
  const float units = aim_ - ball.parentts->localPosition().x;
  if (std::fabs(units) < 0.01f) return;
  // Units become pixels against a width of 1080: at a sensitivity of 20, 2 units ask for a drag of
  // 108.
  Move(units / LevelSettings::Sensitive() * 1080.f);
}
