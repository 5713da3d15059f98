#pragma once
// One level of a beat map played headless by a bot, in the simulated clock: what
// `lanebeat simulate`, the bot tests and the benchmarks run.
#include <cstdint>
#include <functional>
#include <string>

enum class LevelBot { Perfect, Great, Idle, Random };

struct LevelSimOptions {
  std::string beatMapJson;
  float durationSeconds = -1;  // silent clip length; -1: last entry's file time + 5 s
  int orderNumber = 3;         // below 3 applies the trial cut
  LevelBot bot = LevelBot::Perfect;
  uint64_t seed = 1;
  int fps = 60;
  // Called after every frame with the frame number (benchmarks time single frames).
  std::function<void(long long)> afterFrame;
};

struct LevelSimResult {
  int rhythms = 0, jumpRhythms = 0;
  float mintime = 0, min_speed = 0;
  int max_total_point = 0;
  int point = 0, perfectCount = 0, greatCount = 0, combo = 0, starcount = 0, coin = 0;
  int misses = 0, life = 0;
  bool if_success = false;
  long long frames = 0;
  float level_time = 0;
  int tiles_built = 0;
  float max_landing_error_ms = 0;
  double wall_ms = 0;
};

// Throws BeatMapError for a beat map that does not parse (before anything is built).
LevelSimResult RunLevelSimulation(const LevelSimOptions& options);

std::string ToJson(const LevelSimResult& r);
bool ParseBot(const std::string& name, LevelBot& bot);
