#pragma once
// The level director: the beat-map lists, timing, track builder, lane chooser, coin field
// and lane flash, and the level's life from the first drag to the first stop.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "game/gameplay/beat_map.h"
#include "game/gameplay/level_clock.h"
#include "game/gameplay/rhythm.h"
#include "game/gameplay/view_slots.h"

class StarLine;
class ClickOn;
class CountDown;
class Ad;
class SoundManager;

// A template: makes one new instance under parent (the scene content provides them).
using Prefab = std::function<lb::GameObject*(lb::Transform* parent)>;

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

class Sliders : public lb::Component {
public:
  static Sliders* sliders;

  // Beat map
  RhythmList rhythms;
  RhythmList jumpRhythms;
  RhythmPtr nowRhythm;
  RhythmPtr lastRhythm;

  // Timing
  float sliderWidth = 6;
  float sliderHeight = 6;
  float mintime = 0;
  float min_speed = 0;
  float newPlayerBacktime = 0;
  float time = 0;
  float initMinTime = 8;
  float audio_delay_time = 2;
  bool StartPlay = false;
  int32_t createIdx = 0;

  // Track builder
  std::vector<lb::Vector3> raceLine;
  int32_t raceLineIndex = 2;
  int32_t lastIndex = -1;
  int32_t switchLessRL = 0, switchLessLR = 0;
  std::vector<lb::Vector3> CubePos;
  float timeBetween = 0;
  bool ifLight = false;
  bool ifMintime = false;
  int32_t LightCount = 0;
  bool if_high = false;
  lb::Ref<lb::GameObject> slider;
  bool ifCreatingCoin = false;
  float CoinPosY = 0;
  float CoinPosLast = 0;
  lb::Sequence ChangeColorSq;

  // Scene objects
  lb::Ref<lb::Transform> top, coin;
  std::vector<lb::Ref<lb::Transform>> posList;
  std::vector<lb::Ref<Tinted>> Planes;
  std::vector<lb::Ref<lb::GameObject>> Planeshead;
  Prefab lightPrefab, heavyPrefab, longPrefab, coinPrefab, lilcoinPrefab;
  lb::Ref<lb::RectTransform> BackgroundCanvas;
  float width = 1080, height = 1920;
  lb::Ref<StarLine> starLine;
  lb::Ref<lb::GameObject> cam;
  lb::Ref<lb::RectTransform> coincount;

  // Flow
  std::string musicId;
  int32_t orderNumber = 3;
  int32_t life = 3;
  std::vector<lb::Ref<SpriteSlot>> lifeItems;
  bool if_miss = false;
  bool if_continue = false;
  bool if_success = false;
  bool ifPause = false;
  bool IfStopByNewplayer = false;
  bool firstTime = true;
  float backtime = 0;
  lb::AudioClipPtr level_use_clip;
  float level_time = 0;
  GameFinish FinishEventHandler;
  // The sound manager the level's music plays through, and its music player.
  SoundManager* sound = nullptr;
  lb::AudioPlayer* audio = nullptr;
  // The time the track, the hops and the miss check run on; it follows the music.
  LevelClock levelClock;
  // The music position the clock follows, in seconds (default: the music player's); the
  // simulation puts a device's block-wise reports in its place.
  std::function<float()> musicTime;
  // Counters for reports and tests.
  int32_t tiles_built = 0;
  // Set when the level has ended (won through the coin field, or stopped).
  bool level_over = false;
  // What the level does when it ends (won: through the coin field); the level flow sets it.
  std::function<void(bool won)> onLevelEnd;
  // Replaces what a stopped run leads to, 1.5 s after the stop (tests); without it Miss
  // opens the revive offer, revives a new player, or ends the level after a revive.
  std::function<void()> onRunStopped;
  // Loads the clip or beat map still missing (the level flow sets it).
  std::function<void()> reloadSong;
  // The song's catalogue name (analytics) and the song offered next.
  std::string musicName;
  std::string nextsong;
  // The revive offer with its countdown, and the reward panel that grants the revive.
  lb::Ref<lb::GameObject> misspanel;
  lb::Ref<CountDown> countDown;
  lb::Ref<Ad> ad;
  // One-shot sounds by name and volume (the sound manager's), and the level camera's
  // world-to-screen mapping (canvas units, origin bottom-left); both set by the scene.
  std::function<void(const std::string&, float)> playSound;
  std::function<lb::Vector2(lb::Vector3)> WorldToScreen;
  // Tiles and coins far down the track are out of sight: the scene may keep their drawing
  // and touching switched off until the track brings them within wakeDistance.
  std::function<void(lb::GameObject*, bool dormant)> SetDormant;
  float wakeDistance = 300;
  // Small coins still flying to the counter: the level's end lands them first, so every
  // coin touched is counted.
  std::vector<lb::Sequence> coinFlights;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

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
  void MakeLanePoints();
  void CreatingSliders(const RhythmList& list);
  void CreatingLight(bool ifMinTime);
  void CreatingHeavy(bool changeColor);
  void CreatingLong(float next);
  lb::Vector3 CalculatePos();
  lb::Routine CreatingCoin();
  void ChangeColor();

  // Flow
  void OnPlaying(float continueTime);
  lb::Routine DelayPlay(float begin_time);
  void LoseLife();
  // Stops the run after the last life: the song pauses and the level clock stands still.
  void StopRun();
  // The arguments are the design's and are not used: a stopped run always leads to the
  // revive offer, a new player's free revive or the end.
  void Miss(int posy, const std::string& str, std::function<void()> action);
  void Continue();
  void OpenReviveOffer();
  // The revive offer's button: holds the countdown and asks the reward panel for the revive.
  void ReviveButton();
  // A lost level: every tile and coin is parked and the level ends.
  void LoseLevel();
  void CoinRun();
  static const char* CalculateFps(float fps);
  // The three lane divider lines at sliderWidth x 1, 2, 3, as tall as the screen.
  void SetBgLine(std::vector<lb::RectTransform*> lines, float screenHeight);
  // Changes a rectangle's vertical pivot without moving it on screen.
  static void setPivot(lb::RectTransform* rectTransform, float pivoty);

  float AudioTime() const { return audio ? audio->time() : 0.f; }
  // The level time the music says (its position plus the audio's delay behind the track),
  // none while it is silent.
  std::optional<double> MusicLevelTime() const;

private:
  lb::GameObject* TakeTile(const char* key, const Prefab& prefab, ClickOn** clickOn);
  void Sleep(std::deque<std::pair<lb::Ref<lb::GameObject>, float>>& queue, lb::GameObject* go, float y);
  void WakeNear();
  std::deque<std::pair<lb::Ref<lb::GameObject>, float>> sleepingTiles_, sleepingCoins_;
  void EndLevel(bool won);
  lb::RoutineHandle delayPlay_;
};

// The race lane nearest to x: past the last tile the coins lie on these lanes. Needs a
// non-empty race line.
float NearestRaceLane(const Sliders& s, float x);
