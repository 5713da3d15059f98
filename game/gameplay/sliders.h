#pragma once
// The level director (the design's `Sliders`; see game/NAMES.md): the beat map, the timing,
// and the level's life from the first drag to the end. What it does is split into parts it
// owns, each with its own state: the track builder (tiles, lanes, lane flash), the coin
// field, lives and revive, and progress reports. Other objects read its state through the
// read-only names the design gives and change it only through its operations.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/component.h"
#include "engine/core/static_reset.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "game/gameplay/beat_map.h"
#include "game/gameplay/coin_field.h"
#include "game/gameplay/level_clock.h"
#include "game/gameplay/level_lives.h"
#include "game/gameplay/level_progress.h"
#include "game/gameplay/rhythm.h"
#include "game/gameplay/track_builder.h"
#include "game/gameplay/view_slots.h"

class StarLine;
class ClickOn;
class CountDown;
class Ad;
class SoundManager;


// The end-of-level notification: a multicast callback without arguments. A key may be
// registered once; re-registering it keeps the first handler.
class GameFinish {
public:
  void Add(int key, std::function<void()> fn);
  void Remove(int key);
  void Invoke();
  bool empty() const { return handlers_.empty(); }
  size_t size() const { return handlers_.size(); }

private:
  std::vector<std::pair<int, std::function<void()>>> handlers_;
};

// Player settings the level reads; the player data store points these at its values.
struct LevelSettings {
  static std::function<bool()> IsVibration;
  static std::function<bool()> IsNewPlayer;
  static std::function<float()> Sensitive;
  // One default haptic vibration.
  static std::function<void()> Vibrate;
};

// The level scene's objects and templates the director works with (scene content).
struct SlidersScene {
  lb::Ref<lb::Transform> top, coin;
  std::vector<lb::Ref<lb::Transform>> posList;
  std::vector<lb::Ref<Tinted>> Planes;
  std::vector<lb::Ref<lb::GameObject>> Planeshead;
  Prefab lightPrefab, heavyPrefab, longPrefab, coinPrefab, lilcoinPrefab;
  lb::Ref<lb::RectTransform> BackgroundCanvas;
  lb::Ref<StarLine> starLine;
  lb::Ref<lb::GameObject> cam;
  lb::Ref<lb::RectTransform> coincount;
  std::vector<lb::Ref<SpriteSlot>> lifeItems;
  // The level camera's world-to-screen mapping (canvas units, origin bottom-left).
  std::function<lb::Vector2(lb::Vector3)> WorldToScreen;
  // Tiles and coins far down the track are out of sight: the scene may keep their drawing
  // and touching switched off until the track brings them within wakeDistance.
  std::function<void(lb::GameObject*, bool dormant)> SetDormant;
};

// What the level flow around the director does for it.
struct SlidersFlow {
  // What the level does when it ends (won: through the coin field).
  std::function<void(bool won)> onLevelEnd;
  // Loads the clip or beat map still missing.
  std::function<void()> reloadSong;
  // One-shot sounds by name and volume (the sound manager's).
  std::function<void(const std::string&, float)> playSound;
};

class Sliders : public lb::Component {
  // The state; read below through the design's names.
  RhythmList rhythms_, jumpRhythms_;
  RhythmPtr lastRhythm_;
  float sliderWidth_ = 6, sliderHeight_ = 6;
  float mintime_ = 0, min_speed_ = 0, newPlayerBacktime_ = 0, time_ = 0;
  float initMinTime_ = 8, audio_delay_time_ = 2;
  bool StartPlay_ = false;
  SlidersScene scene_;
  SlidersFlow flow_;
  float width_ = 1080, height_ = 1920;
  std::string musicId_, musicName_, nextsong_;
  int32_t orderNumber_ = 3;
  bool if_miss_ = false, if_success_ = false, ifPause_ = false, IfStopByNewplayer_ = false, firstTime_ = true;
  float backtime_ = 0;
  lb::AudioClipPtr level_use_clip_;
  SoundManager* sound_ = nullptr;
  lb::AudioPlayer* audio_ = nullptr;
  LevelClock levelClock_;
  std::optional<int> playerOffsetMs_;
  std::function<float()> musicTime_;
  bool level_over_ = false;
  float wakeDistance_ = 300;
  TrackBuilder track_{*this};
  CoinField coins_;
  LevelLives lives_{*this};
  LevelProgress progress_;

public:
  static inline lb::InstancePtr<Sliders> sliders;

  // Beat map
  const RhythmList& rhythms = rhythms_;
  const RhythmList& jumpRhythms = jumpRhythms_;
  const RhythmPtr& nowRhythm = track_.nowRhythm;
  const RhythmPtr& lastRhythm = lastRhythm_;

  // Timing
  const float& sliderWidth = sliderWidth_;
  const float& sliderHeight = sliderHeight_;
  const float& mintime = mintime_;
  const float& min_speed = min_speed_;
  const float& newPlayerBacktime = newPlayerBacktime_;
  const float& time = time_;
  const float& initMinTime = initMinTime_;
  const float& audio_delay_time = audio_delay_time_;
  const bool& StartPlay = StartPlay_;
  const int32_t& createIdx = track_.createIdx;

  // Track builder
  const std::vector<lb::Vector3>& raceLine = track_.raceLine;
  const int32_t& raceLineIndex = track_.raceLineIndex;
  const int32_t& lastIndex = track_.lastIndex;
  const int32_t& switchLessRL = track_.switchLessRL;
  const int32_t& switchLessLR = track_.switchLessLR;
  const std::vector<lb::Vector3>& CubePos = track_.CubePos;
  const float& timeBetween = track_.timeBetween;
  const bool& ifLight = track_.ifLight;
  const bool& ifMintime = track_.ifMintime;
  const int32_t& LightCount = track_.LightCount;
  const bool& if_high = track_.if_high;
  const lb::Ref<lb::GameObject>& slider = track_.slider;
  const bool& ifCreatingCoin = coins_.ifCreatingCoin;
  const float& CoinPosY = coins_.CoinPosY;
  const float& CoinPosLast = coins_.CoinPosLast;
  const lb::Sequence& ChangeColorSq = track_.ChangeColorSq;

  // Scene objects
  const lb::Ref<lb::Transform>& top = scene_.top;
  const lb::Ref<lb::Transform>& coin = scene_.coin;
  const std::vector<lb::Ref<lb::Transform>>& posList = scene_.posList;
  const std::vector<lb::Ref<Tinted>>& Planes = scene_.Planes;
  const std::vector<lb::Ref<lb::GameObject>>& Planeshead = scene_.Planeshead;
  const Prefab& lightPrefab = scene_.lightPrefab;
  const Prefab& heavyPrefab = scene_.heavyPrefab;
  const Prefab& longPrefab = scene_.longPrefab;
  const Prefab& coinPrefab = scene_.coinPrefab;
  const Prefab& lilcoinPrefab = scene_.lilcoinPrefab;
  const lb::Ref<lb::RectTransform>& BackgroundCanvas = scene_.BackgroundCanvas;
  const float& width = width_;
  const float& height = height_;
  const lb::Ref<StarLine>& starLine = scene_.starLine;
  const lb::Ref<lb::GameObject>& cam = scene_.cam;
  const lb::Ref<lb::RectTransform>& coincount = scene_.coincount;
  const std::function<lb::Vector2(lb::Vector3)>& WorldToScreen = scene_.WorldToScreen;
  const std::function<void(lb::GameObject*, bool dormant)>& SetDormant = scene_.SetDormant;
  const float& wakeDistance = wakeDistance_;

  // Flow
  const std::string& musicId = musicId_;
  const int32_t& orderNumber = orderNumber_;
  const int32_t& life = lives_.life;
  const std::vector<lb::Ref<SpriteSlot>>& lifeItems = lives_.lifeItems;
  const bool& if_miss = if_miss_;
  const bool& if_continue = lives_.if_continue;
  const bool& if_success = if_success_;
  const bool& ifPause = ifPause_;
  const bool& IfStopByNewplayer = IfStopByNewplayer_;
  const bool& firstTime = firstTime_;
  const float& backtime = backtime_;
  const lb::AudioClipPtr& level_use_clip = level_use_clip_;
  const float& level_time = progress_.level_time;
  // The end-of-level notification: tiles, coins and small coins register on it.
  GameFinish FinishEventHandler;
  // The sound manager the level's music plays through, and its music player.
  SoundManager* const& sound = sound_;
  lb::AudioPlayer* const& audio = audio_;
  // The time the track, the hops and the miss check run on; it follows the music.
  const LevelClock& levelClock = levelClock_;
  // Counters for reports and tests.
  const int32_t& tiles_built = track_.tiles_built;
  // Set when the level has ended (won through the coin field, or stopped).
  const bool& level_over = level_over_;
  // The song's catalogue name (analytics) and the song offered next.
  const std::string& musicName = musicName_;
  const std::string& nextsong = nextsong_;
  // The revive offer with its countdown, and the reward panel that grants the revive.
  const lb::Ref<lb::GameObject>& misspanel = lives_.misspanel;
  const lb::Ref<CountDown>& countDown = lives_.countDown;
  const lb::Ref<Ad>& ad = lives_.ad;
  const std::function<void(const std::string&, float)>& playSound = flow_.playSound;

  Sliders() = default;
  Sliders(const Sliders&) = delete;
  Sliders& operator=(const Sliders&) = delete;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Set-up by the scene and the flow around the level.
  void SetScene(SlidersScene scene);
  void SetFlow(SlidersFlow flow);
  void SetSong(const std::string& id, int32_t order, const std::string& name);
  void SetNextSong(const std::string& id) { nextsong_ = id; }
  void SetReviveOffer(lb::GameObject* panel, CountDown* countdown, Ad* reward);
  // The music position the clock follows, in seconds, and how far its reports can lag
  // what is heard (a device's block); the default is the music player's own position.
  void FollowMusic(std::function<float()> musicTime, double step);
  // The player's speaker offset in ms (default: the stored one, read when the level starts);
  // the clock plays against the song as heard: its position less the device's latency and this.
  void SetPlayerOffsetMs(int ms);
  // The song's position as the player hears it, in seconds.
  float HeardAudioTime() const { return AudioTime() - static_cast<float>(levelClock_.offset); }
  // Replaces what a stopped run leads to, 1.5 s after the stop (tests).
  void SetRunStoppedHook(std::function<void()> fn) { lives_.onRunStopped = std::move(fn); }

  // Beat map
  void setJson(const std::string& json);
  static RhythmList HandleRhythms(const RhythmList& list) { return BeatMap::HandleRhythms(list); }
  // Timing
  float minTimeCount(const RhythmList& list) const { return BeatMap::MinTimeCount(list); }
  void CalCulateMaxPoint(const RhythmList& list);
  // The load step's timing, star line and coin field, once the beat map and clip are in.
  void PrepareLevel();
  void setClip(lb::AudioClipPtr clip);

  // Track builder
  void MakeLanePoints() { track_.MakeLanePoints(); }
  void CreatingSliders(const RhythmList& list) { track_.CreatingSliders(list); }
  void CreatingLight(bool ifMinTime) { track_.CreatingLight(ifMinTime); }
  void CreatingHeavy(bool changeColor) { track_.CreatingHeavy(changeColor); }
  void CreatingLong(float next) { track_.CreatingLong(next); }
  lb::Vector3 CalculatePos() { return track_.CalculatePos(); }
  lb::Routine CreatingCoin() { return coins_.CreatingCoin(*this, track_); }
  void ChangeColor() { track_.ChangeColor(); }
  // A landing on any tile ends the running lane flash.
  void StopLaneFlash() { track_.StopLaneFlash(); }
  // A small coin flying to the counter: the level's end lands it first.
  void AddCoinFlight(lb::Sequence flight) { coins_.AddFlight(flight); }

  // Flow
  void OnPlaying(float continueTime);
  lb::Routine DelayPlay(float begin_time);
  void LoseLife() { lives_.LoseLife(); }
  // Stops the run after the last life: the song pauses, the level clock stands still and
  // input is ignored until a revive.
  void StopRun();
  // The arguments are the design's and are not used: a stopped run always leads to the
  // revive offer, a new player's free revive or the end.
  void Miss(int posy, const std::string& str, std::function<void()> action);
  void Continue() { lives_.Continue(); }
  void OpenReviveOffer() { lives_.OpenReviveOffer(); }
  // The revive offer's button: holds the countdown and asks the reward panel for the revive.
  void ReviveButton() { lives_.ReviveButton(); }
  // A lost level: every tile and coin is parked and the level ends.
  void LoseLevel();
  void CoinRun();
  // The coin reward flight: one coin per ten and one per unit fly into the menu's coin
  // counter; the balance grows by exactly amount as they land.
  void ShowCoins(int amount);
  // Where the reward flight's coins appear (a canvas) and land (the coin counter), and the
  // coin they are made from.
  void SetRewardCounter(lb::Transform* canvas, lb::Transform* counter, Prefab coinTemplate = {});
  // Quitting from the pause panel: every tile and coin is parked and nothing more happens.
  void LeaveLevel();
  // The pause panel opens or closes.
  void SetPause(bool paused) { ifPause_ = paused; }
  // The ball has landed on a beat whose song position is beatAudio (a revive starts there).
  void Landed(float beatAudio) { backtime_ = beatAudio; }
  // The ball has hopped past the last landing: the level is won and the coin run is fast.
  void PassedLastLanding();
  // A revive put the track back on the landing at level time `beat`: the clock goes there
  // and the song to that beat's position.
  void RewindTo(double beat, float beatAudio);
  static const char* CalculateFps(float fps) { return LevelProgress::CalculateFps(fps); }
  // The three lane divider lines at sliderWidth x 1, 2, 3, as tall as the screen.
  void SetBgLine(std::vector<lb::RectTransform*> lines, float screenHeight);
  // Changes a rectangle's vertical pivot without moving it on screen.
  static void setPivot(lb::RectTransform* rectTransform, float pivoty);

  float AudioTime() const { return audio_ ? audio_->time() : 0.f; }
  // The level time the music says (its position plus the audio's delay behind the track),
  // none while it is silent.
  std::optional<double> MusicLevelTime() const;

private:
  friend class TrackBuilder;
  lb::Ref<lb::Transform> menuCanvas_, menuCoinCounter_;
  Prefab rewardCoinPrefab_;
  std::vector<lb::Sequence> rewardFlights_;
  friend class CoinField;
  friend class LevelLives;
  void EndLevel(bool won);
  lb::RoutineHandle delayPlay_;
};

// The race lane nearest to x: past the last tile the coins lie on these lanes. Needs a
// non-empty race line.
float NearestRaceLane(const Sliders& s, float x);
