/*
 * Turns a frame rate into its report label; lower bounds are inclusive, so 30 gives fps_30_40.
 */
#include "game/gameplay/level_progress.h"

const char* LevelProgress::CalculateFps(float fps) {
  if (fps < 10) return "less_than10";
  if (fps < 20) return "fps_10_20";
  if (fps < 30) return "fps_20_30";
  if (fps < 40) return "fps_30_40";
  if (fps < 50) return "fps_40_50";
  if (fps < 60) return "fps_50_60";
  return "More_than60";
}
