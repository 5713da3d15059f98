#pragma once
// The level's clock: seconds on the beat map's time line (an entry lies at its time / 1000).
// It runs on the frame's game time and follows the music it is given: each frame it closes
// a fraction of the gap, jumps when the gap passes two frames, and never runs backwards, so
// the track, the hops and the miss check keep to what is heard even after a long frame.
#include <optional>

class LevelClock {
public:
  // The player's own speaker offset: how much later than the device reports it they hear a
  // beat, measured by the calibration page. Stored as whole ms, at most 300 either way.
  static constexpr const char* PlayerOffsetKey = "audioOffsetMs";
  static constexpr int MaxPlayerOffsetMs = 300;
  static int StoredPlayerOffsetMs();
  static void StorePlayerOffsetMs(int ms);

  // Share of the gap to the music closed each frame.
  static constexpr double kFollow = 0.15;

  // Seconds taken off the music's position before it is followed: the device's output
  // latency plus the player's own offset. 0 unless set.
  double offset = 0;
  // How far the position read can lag what is heard: a device reports its position in
  // whole blocks, so a reading up to one block behind the clock is no error. 0: exact.
  double sourceStep = 0;

  // Sets the time without looking at the music (a start, a revive) and stops the clock.
  void Reset(double seconds);
  void Start() { running_ = true; }
  void Stop() { running_ = false; }
  bool running() const { return running_; }

  // One frame: `elapsed` game seconds (0 while paused); `music` the level time the music
  // player is at (its position plus the audio's delay behind the track), none while it
  // is silent, when the clock runs on by itself.
  void Advance(double elapsed, std::optional<double> music);

  double time() const { return time_; }
  // The gap to the music after the last frame (music minus clock), 0 while silent.
  double lastError() const { return lastError_; }
  // True when the last frame jumped instead of smoothing.
  bool snapped() const { return snapped_; }

private:
  double time_ = 0;
  double lastError_ = 0;
  bool running_ = false;
  bool snapped_ = false;
};
