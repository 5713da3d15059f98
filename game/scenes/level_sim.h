#pragma once
// One level of a beat map played headless by a bot, in the simulated clock: what
// `lanebeat simulate`, the bot tests and the benchmarks run.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/flow/autoplay_bot.h"
#include "game/gameplay/beat_map.h"
#include "game/scenes/level_scene.h"


struct LevelSimOptions {
  std::string beatMapJson;
  float durationSeconds = -1;  // silent clip length; -1: last entry's file time + 5 s
  int orderNumber = 3;         // below 3 applies the trial cut
  LevelBot bot = LevelBot::Perfect;
  uint64_t seed = 1;
  int fps = 60;
  // Loads the packaged art (screenshots); off for simulation speed.
  bool withArt = false;
  // A stop with no lives left opens the revive offer (else it ends the level at once), and
  // whether the bot takes it; refused, the offer's countdown ends the level.
  bool reviveOffer = false;
  bool acceptRevive = false;
  // An uneven machine: frame steps from 4 to 50 ms with a 250 ms stall every ten seconds or
  // so (seeded), and the song's position reported in 512-frame device blocks.
  bool jitter = false;
  // The player's speaker offset in ms (as "audioOffsetMs" sets it); none: the stored one.
  std::optional<int> offsetMs;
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
  bool revived = false;
  long long frames = 0;
  float level_time = 0;
  int tiles_built = 0;
  float max_landing_error_ms = 0;
  // Largest gap between the level clock and what the song is at, outside the ten frames
  // after a stall.
  float max_drift_ms = 0;
  bool level_over = false;
  double wall_ms = 0;
};

// Throws BeatMapError for a beat map that does not parse (before anything is built).
LevelSimResult RunLevelSimulation(const LevelSimOptions& options);

class Sliders;
class Ball;
namespace lb {
class Engine;
class AudioPlayer;
}

// A level built headless in its own engine with the beat map and a silent clip, laid out
// and waiting for the first drag: the simulation and the tests drive it.
class LevelHarness {
public:
  // Throws BeatMapError like RunLevelSimulation.
  explicit LevelHarness(const LevelSimOptions& options);
  ~LevelHarness();
  LevelHarness(const LevelHarness&) = delete;
  LevelHarness& operator=(const LevelHarness&) = delete;

  lb::Engine& engine() { return *engine_; }
  const LevelScene& scene() const { return scene_; }
  Sliders* sliders() const { return scene_.sliders; }
  Ball* ball() const { return scene_.ball; }
  lb::AudioPlayer& audio();
  float clipSeconds() const { return clipSeconds_; }

  // The first drag: a press, a move past the drag threshold and back.
  void StartWithDrag();
  void RunFrames(int n);
  bool RunUntil(const std::function<bool()>& pred, int maxFrames);

private:
  std::unique_ptr<lb::Engine> engine_;
  LevelScene scene_;
  float clipSeconds_ = 0;
};

// The one line `simulate` prints on stderr for a beat map that cannot be played.
std::string FormatBeatMapError(const std::string& file, const BeatMapError& e);

std::string ToJson(const LevelSimResult& r);
