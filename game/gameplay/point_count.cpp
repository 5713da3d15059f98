/*
 * Keeps the level's score and passes each new total to the star bar, which places its marker and
 * lights stars. Grades drive the combo, the counts and the effect animations, while level coins
 * are counted apart from the lasting totals. Those totals are stored on each set and then
 * announced to registered callbacks, which is how the total texts stay current. StartInit has to
 * load them before they are read, and StarLine::Init has to fill the star lists before stars can
 * light. The camera shake works on its own.
 */
#include "game/gameplay/point_count.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/tween/shortcuts.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/show_fps.h"
#include "game/gameplay/sliders.h"
#include "game/core/asset_names.h"

int SkinLook::variant = 1;

PointCount* PointCount::pointCount = nullptr;
// Built once at program start; after variant changes, SetImage must run for the grades to follow.
std::string PointCount::perfect = SkinLook::Sprite("perfect");
std::string PointCount::great = SkinLook::Sprite("great");
std::string PointCount::miss;

void PointCount::Awake() { pointCount = this; }
void PointCount::OnDestroy() {
  // Clears the pointer only if it is still this object's, so a newer instance that has taken it
  // over stays registered.
  if (pointCount == this) pointCount = nullptr;
}

// With PlayEffect false only the points change: grade counts, combo and lastEvaluation stay as
// they were. The bar gets the new total, not the amount added.
void PointCount::addPoint(int p, const std::string& str, bool PlayEffect) {
  if (PlayEffect) ShowEvaluation(str);
  point += p;
  if (Sliders::sliders && Sliders::sliders->starLine) Sliders::sliders->starLine->moveLine(static_cast<float>(point));
}

void PointCount::ShowEvaluation(const std::string& str) {
  if (evaluation) evaluation->SetActive(true);
  if (str == "perfect") {
    lastEvaluation = "perfect";
    if (evaluationImg) evaluationImg->SetSprite(perfect);
    PlayEffectAnim();
    // Shown before it is raised: the first perfect in a row reads X1, the second X2.
    if (ComboText) ComboText->SetText(fmt::format("X{0}", combo));
    ++combo;
    ++perfectCount;
  } else if (str == "great") {
    // Must read lastEvaluation before the next line overwrites it; the perfect effect is put out
    // only on a change of grade.
    if (lastEvaluation != "great" && perfectEffect) perfectEffect->SetActive(false);
    lastEvaluation = "great";
    if (evaluationImg) evaluationImg->SetSprite(great);
    ++greatCount;
    if (ComboText) ComboText->SetText("");
    combo = 1;
    PlayEffectAnim();
  } else {
    PlayEffectAnim();
    if (ComboText) ComboText->SetText("");
    combo = 1;
  }
}

// Restarts the grade effects with a randomly picked set. Each skeletal character gets the set's
// "d" animation at once and its "u" animation 0.16 s later.
void PointCount::PlayEffectAnim() {
  effectCount = lb::Random::Range(1, 3);
  // The animators are enabled at the first grade only; later grades just replay them.
  if (!if_open_animator) {
    if_open_animator = true;
    for (auto* a : {evaluationAnimator.Get(), animator1.Get(), animator2.Get()})
      if (a) a->SetEnabled(true);
  }
  for (auto* a : {evaluationAnimator.Get(), animator1.Get(), animator2.Get()})
    if (a) a->Play();
  const std::string n = std::to_string(effectCount);
  // Only set 2 repeats its number at the end: set 1 gives "1/d" and "1/u", set 2 gives "2/d2" and
  // "2/u2".
  const std::string suffix = effectCount == 2 ? n : "";
  tweeners.resize(SkeletonAnimations.size());
  for (size_t i = 0; i < SkeletonAnimations.size(); ++i) {
    // The previous delay is ended before the new name is written, so it cannot overwrite that name
    // later.
    tweeners[i].Kill(true);
    SkeletonAnimations[i] = n + "/d" + suffix;
    const std::string up = n + "/u" + suffix;
    lb::Ref<PointCount> self(this);
    tweeners[i] = lb::Tweens::Delay(0.16f).SetTarget(this).OnComplete([self, i, up] {
      // The delay may outlast this object or a shorter list, so both are checked before writing.
      if (self && i < self->SkeletonAnimations.size()) self->SkeletonAnimations[i] = up;
    });
  }
}

// Takes back the count and points of the last grade, 10 for perfect and 5 for great, and redraws
// the bar. The combo is left alone.
void PointCount::LosePoint() {
  if (lastEvaluation == "perfect") {
    --perfectCount;
    point -= 10;
  } else if (lastEvaluation == "great") {
    --greatCount;
    point -= 5;
  }
  if (Sliders::sliders && Sliders::sliders->starLine) Sliders::sliders->starLine->moveLine(static_cast<float>(point));
}

void PointCount::addCoin(int c) {
  coin += c;
  coinTweener.Kill(true);
  if (!coinText) return;
  // The resting size is read once; read during a pulse, it would be the enlarged size and the text
  // would grow with each coin.
  if (!coinFontSizeKnown) {
    coinFontSize = coinText->fontSize();
    coinFontSizeKnown = true;
  }
  TextSlot* text = coinText.Get();
  lb::Ref<TextSlot> ref(text);
  const float base = std::floor(coinFontSize);
  const int shown = coin;
  auto get = [ref] { return ref ? ref->fontSize() : 0.f; };
  auto set = [ref](float v) { if (ref) ref->SetFontSize(v); };
  // Grows the text, swaps the number at the peak, then shrinks it back: size 90 goes to 114 and
  // returns to 90. The number is the total at the time of this call.
  coinTweener = lb::Tweens::NewSequence()
                    .Append(lb::DOValue(text, get, set, std::floor(coinFontSize * 1.27f), 0.1f))
                    .AppendCallback([ref, shown] { if (ref) ref->SetText(std::to_string(shown)); })
                    .Append(lb::DOValue(text, get, set, base, 0.1f));
}

void PointCount::SetImage() {
  perfect = SkinLook::Sprite("perfect");
  great = SkinLook::Sprite("great");
}

void PointCount::SetSpeed() {
  const float mintime = Sliders::sliders ? Sliders::sliders->mintime : 1.f;
  // Shorter gaps speed the animators up: 0.35 gives 2, while 0.7 and above gives 1.
  animatorSpeed = mintime < 0.7f ? 0.7f / mintime : 1.f;
}

void PointCount::ChangeColor() { skeletonSkin = std::to_string(SkinLook::variant); }

void StarLine::Init() {
  if (ShowFPS::Instance) ShowFPS::Instance->SetCounting(true);
  stars = {star1, star2, star3};
  starImgs.clear();
  // A missing star still gets a null entry, so both lists keep the same indices.
  for (auto& s : stars) starImgs.emplace_back(s ? s->gameObject()->GetComponent<SpriteSlot>() : nullptr);
  star = asset_names::kLitStar;
  unstar = asset_names::kUnlitStar;
  speed = 0;
}

void StarLine::moveLine(float point) {
  // Points taken back put the stars out; they light again as the marker passes them at
  // the following changes, not against where the marker stood before the drop.
  const bool dropped = point < nowPoint;
  if (dropped) {
    starcount = 0;
    for (auto& img : starImgs)
      if (img) img->SetSprite(unstar);
  }
  nowPoint = point;
  const float width = selfRt ? selfRt->rect().width : 0.f;
  // Maps the score onto the bar: 250 of 1000 points on a bar 400 wide gives 100. A zero maximum
  // gives 0 instead of dividing by it.
  const float x = max_total_point != 0 ? point / static_cast<float>(max_total_point) * width : 0.f;
  if (x > width) {
    is_playing = true;
    return;
  }
  if (!movingpoint) return;
  // Stars light against where the marker was before this move, one score change late.
  const float markerX = movingpoint->anchoredPosition().x;
  lb::DOAnchorPosX(movingpoint.Get(), x, 0.1f).SetEase(lb::Ease::Linear);
  // Stars light in list order and the loop stops at the first one missing or not yet reached, so
  // they have to be placed left to right.
  while (!dropped && starcount < static_cast<int>(stars.size()) && stars[static_cast<size_t>(starcount)] &&
         markerX >= stars[static_cast<size_t>(starcount)]->anchoredPosition().x) {
    if (auto& img = starImgs[static_cast<size_t>(starcount)]) img->SetSprite(star);
    ++starcount;
  }
  if (line) {
    twline.Kill();
    twline = lb::DOSizeDelta(line.Get(), {x + 3, line->sizeDelta().y}, 0.1f).SetEase(lb::Ease::Linear);
  }
}

void CoinStarManager::StartInit() {
  // Fills the fields directly, so no callbacks run here; a player with nothing stored starts with
  // 200 coins and 0 stars.
  coinNum = lb::EncryptedPrefs::GetInt("coinNum", 200);
  starNum = lb::EncryptedPrefs::GetInt("starNum", 0);
}

void CoinStarManager::SetCoinNum(int v) {
  coinNum = v;
  lb::EncryptedPrefs::SetInt("coinNum", v);
  // Runs a copy, so a callback may register or remove callbacks without upsetting this loop. The
  // total is already set and stored by then.
  auto callbacks = CallBackCoinNum;
  for (auto& cb : callbacks) cb();
}

void CoinStarManager::SetStarNum(int v) {
  starNum = v;
  lb::EncryptedPrefs::SetInt("starNum", v);
  auto callbacks = CallBackStarNum;
  for (auto& cb : callbacks) cb();
}

// Owners and callbacks are parallel lists: entry i of one belongs to entry i of the other, so both
// must always change together.
void CoinStarManager::AddCoinCB(const void* owner, std::function<void()> action) {
  if (std::find(coinOwners_.begin(), coinOwners_.end(), owner) != coinOwners_.end()) return;
  coinOwners_.push_back(owner);
  CallBackCoinNum.push_back(std::move(action));
}

void CoinStarManager::AddStarCB(const void* owner, std::function<void()> action) {
  if (std::find(starOwners_.begin(), starOwners_.end(), owner) != starOwners_.end()) return;
  starOwners_.push_back(owner);
  CallBackStarNum.push_back(std::move(action));
}

void CoinStarManager::RemoveCallbacks(const void* owner) {
  // Goes backwards so that erasing an entry does not shift those still to be visited.
  for (size_t i = coinOwners_.size(); i-- > 0;)
    if (coinOwners_[i] == owner) {
      coinOwners_.erase(coinOwners_.begin() + static_cast<long>(i));
      CallBackCoinNum.erase(CallBackCoinNum.begin() + static_cast<long>(i));
    }
  for (size_t i = starOwners_.size(); i-- > 0;)
    if (starOwners_[i] == owner) {
      starOwners_.erase(starOwners_.begin() + static_cast<long>(i));
      CallBackStarNum.erase(CallBackStarNum.begin() + static_cast<long>(i));
    }
}

// Registers a callback that rewrites the text on each change, then writes the current total, since
// registering alone shows nothing.
void TotalText::Show(Read read, Follow follow) {
  auto* manager = CoinStarManager::Instance();
  if (!manager) return;
  lb::Ref<TextSlot> text(GetComponent<TextSlot>());
  lb::Ref<CoinStarManager> m(manager);
  (manager->*follow)(this, [text, m, read] {
    if (text && m) text->SetText(std::to_string((m.Get()->*read)()));
  });
  if (text) text->SetText(std::to_string((manager->*read)()));
}
void TotalText::OnDestroy() {
  // The key is this object's address; if it stayed listed, a later text at the same address would
  // be refused as already registered.
  if (auto* m = lb::FindObjectOfType<CoinStarManager>(true)) m->RemoveCallbacks(this);
}

void ScreenVibration::Begin() {
  // Rounds to whole cycles: 1.6 gives 2, and 0.4 gives 0, which leaves Update nothing to do.
  cycleCount_ = static_cast<int>(std::lround(fCycleCount));
  remaining_ = cycleCount_;
  elapsed_ = cycleElapsed_ = 0;
  amplitude_ = angleShake;
}

void ScreenVibration::OnEnable() {
  // Remembers the rest pose that the shake swings around and that is put back at the end.
  startPos_ = transform()->localPosition();
  startAngles_ = transform()->localEulerAngles();
  Begin();
}

void ScreenVibration::Update() {
  if (remaining_ <= 0) return;
  const float dt = unscaleTime ? lb::Time::unscaledDeltaTime() : lb::Time::deltaTime();
  elapsed_ += dt;
  cycleElapsed_ += dt;
  // A long frame can finish several cycles: 0.5 s at 0.2 s each ends two and carries 0.1 s over.
  while (cycleElapsed_ >= cycleTime && remaining_ > 0) {
    cycleElapsed_ -= cycleTime;
    --remaining_;
    // The swing fades by steps: of 4 cycles, the second runs at 3/4 strength and the last at 1/4.
    if (!fixShake && cycleCount_ > 0) amplitude_ = angleShake * (static_cast<float>(remaining_) / static_cast<float>(cycleCount_));
  }
  if (remaining_ <= 0) {
    transform()->SetLocalPosition(startPos_);
    transform()->SetLocalEulerAngles(startAngles_);
    if (autoDisable) SetEnabled(false);
    return;
  }
  // With bothDir a cycle is a full sine, swinging to both sides; without it a cycle is half a
  // sine, to one side.
  const float wave = std::sin(elapsed_ * (bothDir ? 2.f : 1.f) * lb::Mathf::PI / cycleTime);
  transform()->SetLocalEulerAngles(startAngles_ + amplitude_ * wave);
}

void ScreenVibration::OnDisable() {
  transform()->SetLocalPosition(startPos_);
  transform()->SetLocalEulerAngles(startAngles_);
}

// Types other than 0 and 1 keep the current angleShake.
void ScreenVibration::Restart(int screenVibType) {
  if (screenVibType == 0) angleShake = BLOCK_ANGLE_SHAKE;
  else if (screenVibType == 1) angleShake = BOOM_ANGLE_SHAKE;
  if (!enabled()) {
    // Enabling leads to OnEnable, which records the pose and begins the shake.
    SetEnabled(true);
  } else {
    // Already shaking: the rest pose is put back, not recorded again, or the tilted pose would
    // become the new rest.
    transform()->SetLocalPosition(startPos_);
    transform()->SetLocalEulerAngles(startAngles_);
    Begin();
  }
}

void EvaluationChange::Start() { gameObject()->SetActive(false); }
