/*
 * Runs one level: it turns the loaded beat map into timing and speed, follows the music with the
 * level clock, and ends the level once. setJson must come before PrepareLevel, which reads the
 * first and last beats and derives mintime_ and min_speed_, and OnPlaying then starts or resumes
 * the song and the ball. From then on Update advances the clock and hands beats to the track
 * builder as they come near. The ball's arrival at the last beat leads to CoinRun, then to
 * EndLevel, which tells the tiles and coins through FinishEventHandler before the flow hears of
 * the result. The flags StartPlay_, if_miss_ and level_over_ decide which of these steps may still
 * act.
 */
#include "game/gameplay/sliders.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/tween/shortcuts.h"
#include "game/core/object_pool.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/change_color.h"
#include "game/gameplay/json_read.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/level_panels.h"
#include "game/gameplay/tiles.h"
#include "game/music/sound_manager.h"
#include "game/sdk/rl_ads_manager.h"


namespace {
// The defaults a level runs with before the player data store points the hooks at its values.
void DefaultLevelSettings() {
  // Every hook gets a callable here, so unguarded calls such as LevelSettings::Vibrate() in the
  // tiles do not throw on an empty std::function.
  LevelSettings::IsVibration = [] { return true; };
  LevelSettings::IsNewPlayer = [] { return false; };
  LevelSettings::Sensitive = [] { return 30.f; };
  LevelSettings::Vibrate = [] {};
}
}  // namespace

// These four stay above kLevelSettingsDefaults: statics in one translation unit are initialised in
// order of definition, and its initialiser assigns to them.
std::function<bool()> LevelSettings::IsVibration;
std::function<bool()> LevelSettings::IsNewPlayer;
std::function<float()> LevelSettings::Sensitive;
std::function<void()> LevelSettings::Vibrate;
// The hooks point into one engine's player store: the next engine starts from the defaults.
static const bool kLevelSettingsDefaults = (DefaultLevelSettings(), lb::ResetAtShutdown(DefaultLevelSettings), true);

void GameFinish::Add(int key, std::function<void()> fn) {
  for (auto& h : handlers_)
    if (h.first == key) return;
  handlers_.emplace_back(key, std::move(fn));
}

void GameFinish::Remove(int key) {
  std::erase_if(handlers_, [key](const auto& h) { return h.first == key; });
}

void GameFinish::Invoke() {
  auto handlers = handlers_;  // handlers may unregister while running
  // A handler removed by an earlier one still runs in this pass, and one added now waits for the
  // next Invoke. Handlers therefore have to cope with an owner that is already gone.
  for (auto& h : handlers) h.second();
}

void Sliders::Awake() {
  sliders = this;
  sound_ = SoundManager::Instance();
  audio_ = sound_ ? sound_->MusicPlayer() : nullptr;
}

void Sliders::OnDestroy() {
  // A newer director may have taken the pointer in its own Awake; it must not be cleared then.
  if (sliders == this) sliders = nullptr;
}

void Sliders::Start() {
  lives_.life = 3;
  sliderWidth_ = sliderHeight_ = 6;
  if (scene_.BackgroundCanvas) {
    width_ = scene_.BackgroundCanvas->rect().width;
    height_ = scene_.BackgroundCanvas->rect().height;
  }
  MakeLanePoints();
  // What is heard is the mixed position less the device's latency (reported a block at a
  // time) and less the player's own offset.
  SetPlayerOffsetMs(playerOffsetMs_.value_or(LevelClock::StoredPlayerOffsetMs()));
  levelClock_.sourceStep = lb::Audio::OutputLatency() / 2;
}

void Sliders::SetPlayerOffsetMs(int ms) {
  playerOffsetMs_ = std::clamp(ms, -LevelClock::MaxPlayerOffsetMs, LevelClock::MaxPlayerOffsetMs);
  // Milliseconds become seconds here: a latency of 0.10 s with a player offset of -30 ms gives
  // 0.07 s.
  levelClock_.offset = lb::Audio::OutputLatency() + *playerOffsetMs_ / 1000.0;
}

std::optional<double> Sliders::MusicLevelTime() const {
  if (!audio_ || !audio_->clip() || !audio_->isPlaying()) return std::nullopt;
  // Level time runs ahead of the song by the lead-in: with a delay of 2 s, song position 3.5 is
  // level time 5.5. The musicTime_ source is asked only while the player has a clip and is
  // playing.
  return static_cast<double>(musicTime_ ? musicTime_() : audio_->time()) + audio_delay_time_;
}

void Sliders::setJson(const std::string& json) {
  JsonRead reader;
  reader.ParseENJsonToObj(json);
  RhythmList parsed = BeatMap::TrialCut(reader.rhythms, orderNumber_);
  // Thrown before rhythms_ is replaced, so a bad map leaves the old one in place and front() and
  // back() below have an entry to return.
  if (parsed.empty()) throw BeatMapError(-1, "no entry left to play");
  rhythms_ = std::move(parsed);
  for (const auto& r : rhythms_)
    if (!BeatMap::IsLongEnd(r->pressKey)) jumpRhythms_.push_back(r);
  track_.Restart(rhythms_.front());
  lastRhythm_ = rhythms_.back();
}

void Sliders::CalCulateMaxPoint(const RhythmList& list) {
  if (scene_.starLine) scene_.starLine->max_total_point = BeatMap::MaxTotalPoint(list, min_speed_, mintime_, sliderHeight_);
}

void Sliders::setClip(lb::AudioClipPtr clip) {
  level_use_clip_ = std::move(clip);
  // The home screen's music until play starts.
  if (sound_) sound_->AudioPlay(level_use_clip_, true);
}

void Sliders::PrepareLevel() {
  mintime_ = minTimeCount(rhythms_) / 1000.f;
  track_.Restart(rhythms_.front());
  lastRhythm_ = rhythms_.back();
  // This works out to mintime_ itself: with a width of 6 and a shortest gap of 0.3 s, 6 / (6 /
  // 0.3) = 0.3 s. A new player's resume goes back by that much.
  newPlayerBacktime_ = sliderWidth_ / (sliderWidth_ / mintime_);
  // The shortest gap covers two slider widths: 2 * 6 / 0.3 = 40 units per second.
  // CalCulateMaxPoint below reads both this and mintime_, so they are set first.
  min_speed_ = 2 * sliderWidth_ / mintime_;
  if (scene_.starLine) scene_.starLine->Init();
  CalCulateMaxPoint(rhythms_);
  coins_.ifCreatingCoin = true;
  time_ = lastRhythm_->time / 1000.f;
  StartCoroutine(CreatingCoin());
}

void Sliders::Update() {
  track_.WakeNear();
  if (!StartPlay_) return;
  levelClock_.Advance(lb::Time::deltaTime(), MusicLevelTime());
  progress_.Tick(lb::Time::deltaTime());
  // A beat is handed over once it is within initMinTime_ of the song position: with 8 s, a beat at
  // 12000 ms is due when the song reaches 4 s. The index is checked first because createIdx can
  // lie outside the list. There is at most one call a frame.
  if (createIdx >= 0 && createIdx < static_cast<int32_t>(rhythms_.size()) &&
      initMinTime_ >= std::fabs(rhythms_[static_cast<size_t>(createIdx)]->time / 1000.f - AudioTime()))
    CreatingSliders(rhythms_);
}

void Sliders::OnPlaying(float continueTime) {
  if (level_over_) return;
  if (!level_use_clip_ || !nowRhythm) {
    // A start request while the song is missing only loads it; the player drags again.
    if (flow_.reloadSong) flow_.reloadSong();
    return;
  }
  if_miss_ = false;
  if (audio_) audio_->SetPitch(1);
  if (!audio_ || !audio_->clip()) {
    // On a first request StartPlay_ is still false here, so DelayPlay takes its plain wait of 2 s
    // and then starts the song from 0. The ball is not moved on this path.
    audio_delay_time_ = 2;
    levelClock_.Reset(0);
    levelClock_.Start();
    delayPlay_.Stop();
    delayPlay_ = StartCoroutine(DelayPlay(0));
    return;
  }
  // A resume picks the song position: a new player's stop goes back one shortest gap (10.0 s
  // becomes 9.7 s with a gap of 0.3), another stop goes to the last landing's beat. If the player
  // stands at 0, continueTime is used when it is above -1.
  if (StartPlay_ && audio_->time() > 0) {
    if (IfStopByNewplayer_) audio_->SetTime(std::max(0.f, audio_->time() - newPlayerBacktime_));
    else audio_->SetTime(backtime_);
  } else if (StartPlay_ && continueTime > -1) {
    audio_->SetTime(continueTime);
  } else if (!StartPlay_) {
    audio_->Pause();
    // Set before DelayPlay starts below, which chooses between waiting on the clock and a plain
    // wait by this flag.
    StartPlay_ = true;
    audio_->SetTime(0);
    levelClock_.Reset(0);
    if (PointCount::pointCount) {
      PointCount::pointCount->SetImage();
      PointCount::pointCount->SetSpeed();
    }
  }
  IfStopByNewplayer_ = false;
  levelClock_.Start();
  // A start still pending from an earlier drag would otherwise start the song a second time.
  delayPlay_.Stop();
  delayPlay_ = StartCoroutine(DelayPlay(audio_->time()));
  Ball* ball = Ball::Instance;
  if (!ball) return;
  if (ball->collider) ball->collider->SetEnabled(true);
  // The target is where the last beat lies at this speed: 40 units per second for 60000 ms is y
  // 2400. Arriving there starts the coin run.
  ball->MoveBallY(min_speed_ * lastRhythm_->time / 1000.f, min_speed_, [this] { CoinRun(); }, true);
  if (!lives_.if_continue) {
    ball->JumpToNext();
  } else {
    ball->LandAgain();
  }
  // Cleared only after the choice above has read it, so one revive gives one re-landing.
  lives_.if_continue = false;
}

lb::Routine Sliders::DelayPlay(float begin_time) {
  // The song starts where the track is: after the lead-in on the first play (and on a
  // resume before anything was landed), at once on a resume from a landing's beat. The
  // clock runs on the song as heard, so the song starts its offset early (or late).
  if (StartPlay_) {
    // With an offset of 0.1 s and a delay of 2 s the wait ends at clock time 1.9. A frame that
    // comes late, at 1.95, starts the song 0.05 s in, so the frame's delay is not heard as drift.
    // The 1e-6 absorbs rounding in the sum.
    co_await lb::WaitUntil{[this] { return levelClock_.time() + levelClock_.offset + 1e-6 >= audio_delay_time_; }};
    begin_time = std::max(0.f, static_cast<float>(levelClock_.time() + levelClock_.offset) - audio_delay_time_);
  } else {
    co_await lb::WaitForSeconds{audio_delay_time_};
  }
  const bool first = firstTime_;
  firstTime_ = false;
  if (!sound_) co_return;
  // The fade is started, not awaited, so it runs alongside the start of the song.
  if (first) StartCoroutine(sound_->FadeOut());
  sound_->AudioClipBenginTime(level_use_clip_, begin_time, false);
}

void Sliders::StopRun() {
  if_miss_ = true;
  if (sound_) sound_->AudioPause();
  levelClock_.Stop();
  // Without this a start still waiting in DelayPlay could play the song after the stop.
  delayPlay_.Stop();
}

void Sliders::LoseLevel() { EndLevel(false); }

void Sliders::Miss(int, const std::string&, std::function<void()>) { lives_.Miss(); }

void Sliders::SetScene(SlidersScene scene) {
  scene_ = std::move(scene);
  // Taken from scene_, because the parameter has been moved from.
  lives_.lifeItems = scene_.lifeItems;
}

void Sliders::SetFlow(SlidersFlow flow) { flow_ = std::move(flow); }

void Sliders::SetSong(const std::string& id, int32_t order, const std::string& name) {
  musicId_ = id;
  orderNumber_ = order;
  musicName_ = name;
}

void Sliders::SetReviveOffer(lb::GameObject* panel, CountDown* countdown, Ad* reward) {
  lives_.misspanel = panel;
  lives_.countDown = countdown;
  lives_.ad = reward;
}

void Sliders::FollowMusic(std::function<float()> musicTime, double step) {
  musicTime_ = std::move(musicTime);
  levelClock_.sourceStep = step;
}

void Sliders::LeaveLevel() {
  if (!FinishEventHandler.empty()) FinishEventHandler.Invoke();
  // The flow's onLevelEnd is not called on this path, and later calls of EndLevel and OnPlaying
  // return at once.
  level_over_ = true;
}

void Sliders::PassedLastLanding() {
  if_success_ = true;
  min_speed_ = 45;
}

void Sliders::RewindTo(double beat, float beatAudio) {
  levelClock_.Reset(beat);
  // The song is not moved here; OnPlaying takes this position when play resumes.
  backtime_ = beatAudio;
}

void Sliders::CoinRun() {
  if (!Ball::Instance) return;
  if (scene_.coincount) scene_.coincount->gameObject()->SetActive(true);
  RLAdsManager::Instance()->DoEventMultiple("level", {"level_seat", "reward_start", "level_name", musicName_});
  Ball::Instance->MoveBallY(coins_.CoinPosLast, 45, [this] { EndLevel(true); }, false);
}

void Sliders::EndLevel(bool won) {
  if (level_over_) return;
  // Raised before any callback runs, so a handler that leads back here cannot end the level twice.
  level_over_ = true;
  // Coins still in the air land first, so they are counted before the total is read below and
  // before the handlers park them.
  coins_.LandFlights();
  FinishEventHandler.Invoke();
  if (won) {
    // The coins of the level join the player's total as the coin field ends.
    CoinStarManager* totals = CoinStarManager::Instance();
    if (PointCount::pointCount) totals->SetCoinNum(totals->CoinNum() + PointCount::pointCount->coin);
    RLAdsManager::Instance()->DoEventMultiple("level", {"level_seat", "reward_end", "level_name", musicName_});
  }
  if (flow_.onLevelEnd) flow_.onLevelEnd(won);
}

void Sliders::SetBgLine(std::vector<lb::RectTransform*> lines, float screenHeight) {
  for (size_t i = 0; i < lines.size(); ++i) {
    // A missing line still uses up its index, so the third line stays at x 18 even without the
    // second.
    if (!lines[i]) continue;
    lb::Vector2 p = lines[i]->anchoredPosition();
    p.x = sliderWidth_ * static_cast<float>(i + 1);
    lines[i]->SetAnchoredPosition(p);
    lines[i]->SetSizeDelta({lines[i]->sizeDelta().x, screenHeight});
  }
}

void Sliders::setPivot(lb::RectTransform* rectTransform, float pivoty) {
  if (!rectTransform) return;
  const lb::Vector2 size = rectTransform->rect().size();
  const lb::Vector2 pivot = rectTransform->pivot();
  const lb::Vector2 delta{0, pivoty - pivot.y};
  const lb::Vector3 scale = rectTransform->localScale();
  // The move that cancels the pivot change, in the parent's axes: a height of 100 at scale 1 with
  // the pivot going from 0.5 to 0 shifts the position by -50. Size and pivot are read before
  // SetPivot alters them.
  const lb::Vector3 shift = rectTransform->localRotation() * lb::Vector3{delta.x * size.x * scale.x, delta.y * size.y * scale.y, 0};
  rectTransform->SetPivot({pivot.x, pivoty});
  rectTransform->SetAnchoredPosition(rectTransform->anchoredPosition() + lb::Vector2{shift.x, shift.y});
}

float NearestRaceLane(const Sliders& s, float x) {
  float lane = s.raceLine[0].x;
  // The comparison is strict, so an x midway between two lanes keeps the earlier one.
  for (const auto& p : s.raceLine)
    if (std::fabs(p.x - x) < std::fabs(lane - x)) lane = p.x;
  return lane;
}
