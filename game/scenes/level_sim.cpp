#include "game/scenes/level_sim.h"

#include <chrono>
#include <cmath>
#include <memory>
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
#include "game/gameplay/ball.h"
#include "game/gameplay/beat_map.h"
#include "game/gameplay/level_panels.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/sliders.h"
#include "game/scenes/level_scene.h"

namespace {

constexpr int kSilenceRate = 8000;

// Steers with pointer events only: one press at the start, then moves, as a finger would.
class BotPlayer {
public:
  BotPlayer(LevelBot kind, uint64_t seed) : kind_(kind), rng_(seed ^ 0x9e3779b97f4a7c15ull) {}

  void Release() { lb::Input::InjectPointerUp(pos_); }

  void Press() {
    pos_ = {540, 500};
    lb::Input::InjectPointerDown(pos_);
    // Past the drag threshold and back: the drag that starts play, leaving the ball centred.
    Move(14);
    Move(-14);
  }

  void Steer(const Sliders& s, const Ball& ball) {
    if (kind_ == LevelBot::Idle || s.if_miss || !ball.parentts) return;
    const int target = ball.jumpIdx;
    if (ball.finished && kind_ != LevelBot::Random && !s.raceLine.empty()) {
      // Past the last tile the coins lie on the lanes: onto the nearest one.
      const float x = ball.parentts->localPosition().x;
      const float lane = NearestRaceLane(s, x);
      if (std::fabs(lane - x) > 0.01f) Move((lane - x) / LevelSettings::Sensitive() * 1080.f);
      return;
    }
    if (target < 0 || target >= static_cast<int>(s.CubePos.size())) return;
    if (target != lastTarget_) {
      lastTarget_ = target;
      const float cx = s.CubePos[static_cast<size_t>(target)].x;
      switch (kind_) {
        case LevelBot::Perfect: aim_ = cx; break;
        case LevelBot::Great: aim_ = cx + (cx + 1.5f > 11.f ? -1.5f : 1.5f); break;
        case LevelBot::Random:
          // Mostly near the tile, now and then anywhere: a player who sometimes loses the beat.
          aim_ = std::uniform_real_distribution<float>(0, 1)(rng_) < 0.8f
                     ? cx + std::uniform_real_distribution<float>(-2.5f, 2.5f)(rng_)
                     : std::uniform_real_distribution<float>(-11.f, 11.f)(rng_);
          break;
        case LevelBot::Idle: break;
      }
    }
    const float x = ball.parentts->localPosition().x;
    const float units = aim_ - x;
    if (std::fabs(units) < 0.01f) return;
    Move(units / LevelSettings::Sensitive() * 1080.f);
  }

private:
  void Move(float dx) {
    pos_.x += dx;
    lb::Input::InjectPointerMove(pos_);
  }
  LevelBot kind_;
  std::mt19937_64 rng_;
  lb::Vector2 pos_{540, 500};
  int lastTarget_ = -1;
  float aim_ = 0;
};

}  // namespace

bool ParseBot(const std::string& name, LevelBot& bot) {
  if (name == "perfect") bot = LevelBot::Perfect;
  else if (name == "great") bot = LevelBot::Great;
  else if (name == "idle") bot = LevelBot::Idle;
  else if (name == "random") bot = LevelBot::Random;
  else return false;
  return true;
}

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
  s->orderNumber = options.orderNumber;
  engine_->RunFrame();  // Start: lane points

  s->setJson(options.beatMapJson);
  clipSeconds_ = options.durationSeconds > 0 ? options.durationSeconds
                                             : s->lastRhythm->time / 1000.f - BeatMap::LeadInMs / 1000.f + 5.f;
  s->setClip(lb::AudioClip::Create("simulate", static_cast<int>(std::ceil(clipSeconds_ * kSilenceRate)), 1, kSilenceRate));
  s->PrepareLevel();
  if (options.reviveOffer) {
    // The revive offer without its drawing: a panel with the countdown, and the reward panel.
    lb::GameObject* miss = lb::GameObject::Create("misspanel");
    s->countDown = miss->AddComponent<CountDown>();
    miss->SetActive(false);
    s->misspanel = miss;
    s->ad = lb::GameObject::Create("Ad")->AddComponent<Ad>();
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

    BotPlayer bot(options.bot, options.seed);
    bot.Press();
    const long long maxFrames = static_cast<long long>((level.clipSeconds() + s->time + 30) * options.fps);
    long long frames = 0;
    bool reviving = false;
    while (!s->level_over && frames < maxFrames) {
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
      if (options.afterFrame) options.afterFrame(frames);
    }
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
  j["wall_ms"] = r.wall_ms;
  return j.dump();
}
