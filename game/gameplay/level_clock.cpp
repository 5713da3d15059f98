#include "game/gameplay/level_clock.h"

#include <algorithm>
#include <cmath>

#include "engine/storage/player_prefs.h"

void LevelClock::Reset(double seconds) {
  time_ = seconds;
  lastError_ = 0;
  running_ = false;
  snapped_ = false;
}

void LevelClock::Advance(double elapsed, std::optional<double> music) {
  snapped_ = false;
  if (!running_ || !(elapsed > 0)) return;
  const double before = time_;
  time_ += elapsed;
  if (!music) {
    lastError_ = 0;
    return;
  }
  const double target = *music - offset;
  const double gap = target - time_;
  // A reading behind the clock by less than one device block says nothing: the block that
  // holds the clock's time has not been reported yet.
  double error = gap;
  if (gap < 0) error = std::min(0.0, gap + sourceStep);
  lastError_ = gap;
  if (std::fabs(error) > 2 * elapsed) {
    // Too far to smooth: jump to the music, or hold still until it catches up.
    time_ = std::max(before, target);
    snapped_ = true;
    return;
  }
  time_ = std::max(before, time_ + kFollow * error);
}

int LevelClock::StoredPlayerOffsetMs() {
  return std::clamp(lb::PlayerPrefs::GetInt(PlayerOffsetKey, 0), -MaxPlayerOffsetMs, MaxPlayerOffsetMs);
}

void LevelClock::StorePlayerOffsetMs(int ms) {
  lb::PlayerPrefs::SetInt(PlayerOffsetKey, std::clamp(ms, -MaxPlayerOffsetMs, MaxPlayerOffsetMs));
}
