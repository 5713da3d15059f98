#pragma once
// The level's score, grades, combo and coins; the star bar; the lasting coin and star
// totals with the texts that show them; a camera shake; the grade label's start state.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/tween/tween.h"
#include "game/core/mono_singleton.h"
#include "game/gameplay/view_slots.h"
#include "game/core/asset_names.h"

// The background variant (1, 2, ...) whose grade and effect sprites the level shows.
struct SkinLook {
  static int variant;
  static std::string Sprite(const char* name) { return asset_names::SkinSprite(variant, name); }
};

class PointCount : public lb::Component {
public:
  static PointCount* pointCount;
  // Grade images of the current skin.
  static std::string perfect, great, miss;

  int32_t point = 0;
  int32_t coin = 0;
  int32_t perfectCount = 0, greatCount = 0;
  int32_t combo = 1;
  std::string lastEvaluation;
  lb::Ref<lb::GameObject> evaluation;
  lb::Ref<SpriteSlot> evaluationImg;
  lb::Ref<EffectSlot> evaluationAnimator, animator1, animator2;
  float animatorSpeed = 1;  // the animators' "speed" parameter
  int effectCount = 0;
  bool if_open_animator = false;
  lb::Ref<TextSlot> ComboText;
  lb::Ref<lb::GameObject> perfectEffect;
  lb::Ref<TextSlot> coinText;
  float coinFontSize = 90;
  bool coinFontSizeKnown = false;
  lb::Tween coinTweener;
  // Names of the grade animation last played on the skeletal grade characters.
  std::vector<std::string> SkeletonAnimations;
  std::vector<lb::Tween> tweeners;
  std::string skeletonSkin = "1";

  void Awake() override;
  void OnDestroy() override;

  void addPoint(int p, const std::string& str, bool PlayEffect);
  void LosePoint();
  void addCoin(int c);
  void SetPoint(int newpoint) { point = newpoint; }
  int getPoint() const { return point; }
  int getCoin() const { return coin; }
  void SetImage();
  void SetSpeed();
  void ChangeColor();

private:
  void ShowEvaluation(const std::string& str);
  void PlayEffectAnim();
};

class StarLine : public lb::Component {
public:
  int32_t max_total_point = 1000;
  float nowPoint = 0;
  int32_t starcount = 0;
  lb::Ref<lb::RectTransform> star1, star2, star3;
  std::vector<lb::Ref<lb::RectTransform>> stars;
  std::vector<lb::Ref<SpriteSlot>> starImgs;
  std::string star, unstar;
  lb::Ref<lb::RectTransform> line, movingpoint, selfRt;
  bool is_playing = false;
  float speed = 0;
  lb::Tween twline;

  void Init();
  void moveLine(float point);
};

// The player's lasting coin and star totals, stored encrypted.
class CoinStarManager : public MonoSingleton<CoinStarManager> {
public:
  int32_t coinNum = 0, starNum = 0;
  std::vector<std::function<void()>> CallBackCoinNum, CallBackStarNum;

  void StartInit();
  int CoinNum() const { return coinNum; }
  void SetCoinNum(int v);
  int StarNum() const { return starNum; }
  void SetStarNum(int v);
  // Registered once per key: re-registering the same owner's callback does nothing.
  void AddCoinCB(const void* owner, std::function<void()> action);
  void AddStarCB(const void* owner, std::function<void()> action);
  void RemoveCallbacks(const void* owner);

private:
  std::vector<const void*> coinOwners_, starOwners_;
};

// A text that shows one lasting total and follows it while the text lives.
class TotalText : public lb::Component {
public:
  void OnDestroy() override;

protected:
  using Read = int (CoinStarManager::*)() const;
  using Follow = void (CoinStarManager::*)(const void*, std::function<void()>);
  void Show(Read read, Follow follow);
};

// The text that shows the coin total.
class SetCoinNum : public TotalText {
public:
  void Awake() override { Show(&CoinStarManager::CoinNum, &CoinStarManager::AddCoinCB); }
};

// The text that shows the star total.
class SetStarNum : public TotalText {
public:
  void Awake() override { Show(&CoinStarManager::StarNum, &CoinStarManager::AddStarCB); }
};

// Camera shake; nothing in the level starts it, screens may.
class ScreenVibration : public lb::Component {
public:
  static constexpr lb::Vector3 BLOCK_ANGLE_SHAKE{0.03f, 0.03f, 0};
  static constexpr lb::Vector3 BOOM_ANGLE_SHAKE{0.1f, 0, 0};
  lb::Vector3 angleShake{0.01f, 0.01f, 0};
  float cycleTime = 0.2f;
  float fCycleCount = 1;
  bool fixShake = false;
  bool unscaleTime = false;
  bool bothDir = true;
  bool autoDisable = true;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void Restart(int screenVibType);

private:
  void Begin();
  int cycleCount_ = 0, remaining_ = 0;
  float elapsed_ = 0, cycleElapsed_ = 0;
  lb::Vector3 startPos_{}, startAngles_{}, amplitude_{};
};

// The grade label hides itself when the scene starts.
class EvaluationChange : public lb::Component {
public:
  void Start() override;
};
