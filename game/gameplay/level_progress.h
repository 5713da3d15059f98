#pragma once
// The level director's progress reports: the seconds played and the frame-rate bucket the
// analytics report. Owned by Sliders.
class LevelProgress {
public:
  // Once a frame while the level plays.
  void Tick(float dt) { level_time += dt; }
  static const char* CalculateFps(float fps);

private:
  friend class Sliders;
  float level_time = 0;
};
