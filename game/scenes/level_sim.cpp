#include "game/scenes/level_sim.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "game/core/object_pool.h"
#include "game/flow/autoplay_bot.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/beat_map.h"
#include "game/gameplay/level_panels.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/sliders.h"
#include "game/scenes/level_scene.h"

namespace {

constexpr int kSilenceRate = 8000;

// The uneven machine of a --jitter run.
class Jitter {
public:
  static constexpr double kBlock = 512.0 / 48000;
  explicit Jitter(uint64_t seed) : rng_(seed * 0x2545f4914f6cdd1dull + 17) { nextStall_ = Draw(8, 12); }

  // The next frame's step; a stall now and then.
  double NextStep() {
    elapsed_ += last_;
    if (elapsed_ >= nextStall_) {
      nextStall_ = elapsed_ + Draw(8, 12);
      sinceStall_ = 0;
      last_ = 0.25;
    } else {
      ++sinceStall_;
      last_ = Draw(0.004, 0.050);
    }
    return last_;
  }
  // The ten frames after a stall (the stall's own frame included) are settling time.
  bool Settling() const { return sinceStall_ <= 10; }

  // What a device playing in whole blocks reports for a song at `exact` seconds.
  static float Reported(float exact) {
    const double into = std::fmod(lb::Audio::DspTime(), kBlock);
    return static_cast<float>(std::max(0.0, static_cast<double>(exact) - into));
  }

private:
  double Draw(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  std::mt19937_64 rng_;
  double elapsed_ = 0, last_ = 0, nextStall_ = 10;
  int sinceStall_ = 100;
};

}  // namespace

LevelHarness::LevelHarness(const LevelSimOptions& options) {
  // Fails before anything is built when the beat map cannot be played.
  const RhythmList checked = BeatMap::TrialCut(BeatMap::Parse(options.beatMapJson), options.orderNumber);
  if (checked.empty()) throw BeatMapError(-1, "no entry left to play");

  lb::EngineConfig config;
  config.simulated = true;
  config.frameDt = 1.0 / std::max(1, options.fps);
  config.seed = options.seed;
  engine_ = std::make_unique<lb::Engine>(config);
  // Each run is a fresh world: the pool of a previous run went with its engine.
  ObjectPool::ResetForTests();
  lb::Random::InitState(options.seed);
  // The song is silence: a low rate keeps the mixer's work small, and the clip's own rate
  // matches it so nothing is resampled.
  lb::Audio::Init({lb::AudioDeviceKind::Null, kSilenceRate});
  lb::Input::Reset();
  lb::EnsureInputSystem();
  lb::Tweens::Reserve(256);

  LevelSceneOptions sceneOptions;
  sceneOptions.withArt = options.withArt;
  scene_ = BuildLevelScene(sceneOptions);
  Sliders* s = scene_.sliders;
  s->SetSong("simulate", options.orderNumber, "simulate");
  engine_->RunFrame();  // Start: lane points

  s->setJson(options.beatMapJson);
  clipSeconds_ = options.durationSeconds > 0 ? options.durationSeconds
                                             : s->lastRhythm->time / 1000.f - BeatMap::LeadInMs / 1000.f + 5.f;
  s->setClip(lb::AudioClip::Create("simulate", static_cast<int>(std::ceil(clipSeconds_ * kSilenceRate)), 1, kSilenceRate));
  s->PrepareLevel();
  if (options.reviveOffer) {
    // The revive offer without its drawing: a panel with the countdown, and the reward panel.
    lb::GameObject* miss = lb::GameObject::Create("misspanel");
    CountDown* countDown = miss->AddComponent<CountDown>();
    miss->SetActive(false);
    s->SetReviveOffer(miss, countDown, lb::GameObject::Create("Ad")->AddComponent<Ad>());
  }
  engine_->RunUntil([s] { return !s->ifCreatingCoin; }, 600);
}

LevelHarness::~LevelHarness() {
  // Objects go with the engine, the sound manager's player with them; the device after.
  engine_.reset();
  lb::Tweens::KillAll();
  lb::Audio::Shutdown();
}

void LevelHarness::StartWithDrag() {
  lb::Input::InjectPointerDown({540, 500});
  lb::Input::InjectPointerMove({554, 500});
  lb::Input::InjectPointerMove({540, 500});
}

lb::AudioPlayer& LevelHarness::audio() { return *sliders()->audio; }

void LevelHarness::RunFrames(int n) { engine_->RunFrames(n); }

bool LevelHarness::RunUntil(const std::function<bool()>& pred, int maxFrames) { return engine_->RunUntil(pred, maxFrames); }

std::string FormatBeatMapError(const std::string& file, const BeatMapError& e) {
  if (e.entry() >= 0) return file + ": entry " + std::to_string(e.entry()) + ": " + e.reason();
  return file + ": " + e.reason();
}

LevelSimResult RunLevelSimulation(const LevelSimOptions& options) {
  const auto wallStart = std::chrono::steady_clock::now();
  LevelSimResult result;
  {
    LevelHarness level(options);
    Sliders* s = level.sliders();
    Ball* ball = level.ball();
    result.min_speed = s->min_speed;
    result.mintime = s->mintime;

    if (options.offsetMs) s->SetPlayerOffsetMs(*options.offsetMs);
    AutoplayBot bot(options.bot, options.seed);
    bot.Press();
    std::optional<Jitter> jitter;
    if (options.jitter) {
      jitter.emplace(options.seed);
      lb::AudioPlayer* player = s->audio;
      s->FollowMusic([player] { return Jitter::Reported(player->time()); }, Jitter::kBlock);
    }
    // Enough frames for the song, the coin field and a revive offer at the slowest steps.
    const long long maxFrames = static_cast<long long>((level.clipSeconds() + s->time + 30) * std::max(options.fps, 250));
    long long frames = 0;
    bool reviving = false;
    while (!s->level_over && frames < maxFrames) {
      if (jitter) level.engine().SetFrameDt(jitter->NextStep());
      const bool offered = s->misspanel && s->misspanel->activeSelf();
      if (offered && options.acceptRevive && !reviving) {
        s->ReviveButton();
        result.revived = true;
        reviving = true;
      }
      // Once the revive is granted (at once, or after its rewarded video) the next drag
      // resumes play from the last landed tile.
      if (reviving && !(s->misspanel && s->misspanel->activeSelf())) {
        reviving = false;
        bot.Release();
        bot.Press();
      }
      if (s->StartPlay) bot.Steer(*s, *ball);
      level.engine().RunFrame();
      ++frames;
      const std::optional<double> heard = s->audio && s->audio->isPlaying() && s->audio->clip()
                                              ? std::optional<double>(s->audio->time() + s->audio_delay_time -
                                                                      s->levelClock.offset)
                                              : std::nullopt;
      if (heard && s->levelClock.running() && !(jitter && jitter->Settling()))
        result.max_drift_ms = std::max(result.max_drift_ms, static_cast<float>(std::fabs(s->levelClock.time() - *heard) * 1000));
      if (options.afterFrame) options.afterFrame(frames);
    }
    result.level_over = s->level_over;
    result.rhythms = static_cast<int>(s->rhythms.size());
    result.jumpRhythms = static_cast<int>(s->jumpRhythms.size());
    result.max_total_point = s->starLine ? s->starLine->max_total_point : 0;
    if (PointCount* pc = level.scene().pointCount) {
      result.point = pc->point;
      result.perfectCount = pc->perfectCount;
      result.greatCount = pc->greatCount;
      result.combo = pc->combo;
      result.coin = pc->coin;
    }
    result.starcount = s->starLine ? s->starLine->starcount : 0;
    result.misses = ball->misses;
    result.life = s->life;
    result.if_success = s->if_success;
    result.frames = frames;
    result.level_time = s->level_time;
    result.tiles_built = s->tiles_built;
    result.max_landing_error_ms = ball->max_landing_error_ms;
  }
  result.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
  return result;
}

namespace {
// A float as the shortest decimal that reads back as it (0.15, not 0.15000000596046448).
double Short(float v) { return std::stod(fmt::format("{}", v)); }
}  // namespace

std::string ToJson(const LevelSimResult& r) {
  nlohmann::ordered_json j;
  j["rhythms"] = r.rhythms;
  j["jumpRhythms"] = r.jumpRhythms;
  j["mintime"] = Short(r.mintime);
  j["min_speed"] = Short(r.min_speed);
  j["max_total_point"] = r.max_total_point;
  j["point"] = r.point;
  j["perfectCount"] = r.perfectCount;
  j["greatCount"] = r.greatCount;
  j["combo"] = r.combo;
  j["starcount"] = r.starcount;
  j["coin"] = r.coin;
  j["misses"] = r.misses;
  j["life"] = r.life;
  j["if_success"] = r.if_success;
  j["revived"] = r.revived;
  j["frames"] = r.frames;
  j["level_time"] = Short(r.level_time);
  j["tiles_built"] = r.tiles_built;
  j["max_landing_error_ms"] = Short(r.max_landing_error_ms);
  j["max_drift_ms"] = Short(r.max_drift_ms);
  j["wall_ms"] = r.wall_ms;
  return j.dump();
}
