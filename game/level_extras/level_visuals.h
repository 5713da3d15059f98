#pragma once
// What moves around the track without changing play: spectrum bars that follow the music,
// lines that stream past while the ball runs, a ripple under each touch and a cube whose
// faces share one texture. Names kept from the design ("Verticle", `uv`): see game/NAMES.md.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/rect_transform.h"
#include "engine/core/routine.h"
#include "engine/input/event_system.h"
#include "engine/tween/tween.h"
#include "game/gameplay/view_slots.h"

namespace lb {
class AudioPlayer;
class Image;
class SpriteRenderer;
class Camera;
}  // namespace lb
class SoundManager;

// Spectrum bars: each frame while `isPlay` is set, the bars move toward the weighted level
// of their spectrum sample. Image bars fill (or grow); sprite bars grow, their width kept.
class AudioVisualization2D : public lb::Component {
public:
  float LerpNum = 50;
  // The player whose spectrum is read; none: the sound manager's music player.
  lb::AudioPlayer* _audio = nullptr;
  int32_t _sampleLenght = 64;
  std::vector<float> _samples;
  // Found among the children when empty at start; the sprites only count without images.
  std::vector<lb::Ref<lb::Image>> _uiList;
  std::vector<lb::Ref<lb::SpriteRenderer>> _SpriteRendererList;
  float UpLerp = 12;
  bool isPlay = false;
  bool fillAmount = true;

  // Rest and range of a growing bar's height.
  static constexpr float kBaseHeight = 30.5f, kHeightPerLevel = 61.f;

  void Awake() override;
  void Start() override;
  void Update() override;

  // Bar i of n: rising weights in the lower half, falling ones in the upper half.
  static float Weight(int i, int n, float lerpNum);
  // What bar i shows for its sample: weighted, clamped to [0, 1], the top quarter boosted fivefold.
  static float Level(int i, int n, float lerpNum, float sample);
  // A sprite bar's drawn height in its parent's units.
  static float SpriteHeight(const lb::SpriteRenderer& bar);
  static void SetSpriteHeight(lb::SpriteRenderer& bar, float height);

private:
  lb::AudioPlayer* Player();
  void ReadSpectrum();
  lb::Ref<SoundManager> sound_;
};

// The lines follow the ball: they move while it runs and stand still while it does not
// (a stop, the revive offer) as well as through the pause, whose time scale is 0.
bool BallRunning();

// One line of a set streaming down over a background circle, narrow at its top and bottom.
class HorizontalLine : public lb::Component {
public:
  int32_t lineNo = 0;
  float bgCircleRectHeight = 514;
  float time = 5;  // one pass
  float speed = 0;
  static inline float interval = -39;
  lb::Ref<Tinted> tint;  // the line's colour and opacity

  void Start() override;
  void Update() override;
  void OnDisable() override;

  float width() const;

private:
  void SetWidth(float w);
  void Cycle();
  lb::Ref<lb::RectTransform> rt_;
  bool playing_ = false;
  lb::Tween first_;
  lb::Sequence cycle_;
};

// One line of a set streaming sideways from the middle to the canvas edge, faster on faster
// songs; it stands still with the ball and goes on where it stopped.
class VerticleLine : public lb::Component {
public:
  int32_t lineNo = 0;
  lb::Ref<lb::RectTransform> canvas;
  int32_t direction = 0;  // 0: leftward side, otherwise rightward
  float startPos = 0;
  bool moving = false;
  bool init = false;
  lb::Tween moveTw, fadeTw;
  lb::Ref<Tinted> tint;

  void Start() override;
  void Update() override;
  void OnDisable() override;

private:
  void Move();
  float Side() const { return direction == 0 ? -1.f : 1.f; }
};

// Touch ripples on a touch area: each press shows one from the pool at the press point; a
// ripple is parked at the next press or 2 s after its own, whichever comes first.
class ClickEffect : public lb::Component, public lb::IPointerDownHandler {
public:
  static constexpr const char* kPoolKey = "clickEffect";
  std::function<lb::GameObject*(lb::Transform* parent)> clickPrefab;
  lb::Ref<lb::GameObject> clickEffect;
  lb::Ref<lb::GameObject> waitfordelete;
  // Where a parked ripple goes: the root game object, which outlives the scene.
  lb::Ref<lb::Transform> root;
  float lifetime = 2;

  void OnPointerDown(lb::PointerEventData& e) override { Press(e.position); }
  void Press(lb::Vector2 screen);

private:
  lb::Routine ParkLater(lb::Ref<lb::GameObject> ripple);
  void Park(lb::GameObject* ripple);
};

// Hands the play area's presses to a touch area that is no raycast target (so drags still
// reach the play area's handler).
class ClickEffectRelay : public lb::Component, public lb::IPointerDownHandler {
public:
  lb::Ref<ClickEffect> effect;
  void OnPointerDown(lb::PointerEventData& e) override {
    if (effect) effect->Press(e.position);
  }
};

// Gives a 24-vertex cube the fixed texture coordinates that put its six faces on the six
// cells of the lower two thirds of one texture.
class uv : public lb::Component {
public:
  static const lb::Vector2 kCoordinates[24];
  void Start() override;
};

// Shows a new player's countdown when their run starts and hides it once it has counted.
class LevelGuideCountdown : public lb::Component {
public:
  lb::Ref<lb::GameObject> countdown;
  float shownFor = 3.2f;
  void Update() override;

private:
  bool wasPlaying_ = false;
  float shownAt_ = -1;
};

// The level's visuals, placed behind the track (bars, lines, the cube) and over the play
// area (ripples, a new player's countdown). Gives back the root of what lies behind the track.
lb::GameObject* BuildLevelVisuals(lb::Camera* camera, bool withArt);
