/*
 * Builds the level's moving backdrop, touch ripples and a new player's countdown, and animates
 * them. BuildLevelVisuals creates the objects and attaches the components, which then run on their
 * own: spectrum bars follow the music, and the lines tween only while the ball is moving. The
 * lines change only their rectangle and Tinted colour; RectQuad copies both to a quad in the
 * world. Pictures are painted once and shared. The level canvas has to exist before
 * BuildLevelVisuals runs, or just the backdrop is built.
 */
#include "game/level_extras/level_visuals.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_player.h"
#include "engine/audio/spectrum.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/object_pool.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/sliders.h"
#include "game/level_extras/new_player_guide.h"
#include "game/music/sound_manager.h"

namespace {

// t is clamped, so a long frame where deltaTime * UpLerp passes 1 stops at the target instead of
// overshooting.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

}  // namespace

// ---- spectrum bars ----

float AudioVisualization2D::Weight(int i, int n, float lerpNum) {
  if (n <= 0) return 0;
  const float nf = static_cast<float>(n);
  // The two halves mirror each other and the middle bars weigh most. For n = 8 and lerpNum = 8,
  // bar 2 gets 4 * 0.5 + 3 / 8 * 8 * 0.25 = 2.75, and so does bar 5, where j = 2.
  if (i < n / 2) return static_cast<float>(i * i) * 0.5f + static_cast<float>(i + 1) / nf * lerpNum * 0.25f;
  const int j = n - 1 - i;
  return static_cast<float>(j * j) * 0.5f + static_cast<float>(n - i) / nf * lerpNum * 0.25f;
}

float AudioVisualization2D::Level(int i, int n, float lerpNum, float sample) {
  // The clamp comes before the boost, so a boosted band can reach 5. For n = 8 only bar 7 is
  // boosted: 4 * 7 = 28 is above 24, while bar 6 gives exactly 24.
  float v = std::clamp(Weight(i, n, lerpNum) * sample, 0.f, 1.f);
  if (4 * i > 3 * n) v *= 5;  // the highest bands carry little energy
  return v;
}

float AudioVisualization2D::SpriteHeight(const lb::SpriteRenderer& bar) {
  const float unit = bar.sprite ? bar.sprite->bounds().y : 1.f;
  return unit * bar.transform()->localScale().y;
}

// The inverse of SpriteHeight. A missing or zero-height sprite counts as one unit tall, which
// avoids a division by zero.
void AudioVisualization2D::SetSpriteHeight(lb::SpriteRenderer& bar, float height) {
  const float unit = bar.sprite && bar.sprite->bounds().y > 0 ? bar.sprite->bounds().y : 1.f;
  lb::Vector3 s = bar.transform()->localScale();
  if (s.y == height / unit) return;  // a bar at rest leaves its transform untouched
  s.y = height / unit;
  bar.transform()->SetLocalScale(s);
}

// Update calls this again when _sampleLenght changes; a negative length gives an empty buffer.
void AudioVisualization2D::Awake() { _samples.assign(static_cast<size_t>(std::max(0, _sampleLenght)), 0.f); }

void AudioVisualization2D::Start() {
  if (!_uiList.empty() || !_SpriteRendererList.empty()) return;
  for (auto* img : GetComponentsInChildren<lb::Image>(true))
    if (img->gameObject() != gameObject()) _uiList.emplace_back(img);
  for (auto* sr : GetComponentsInChildren<lb::SpriteRenderer>(true))
    if (sr->gameObject() != gameObject()) _SpriteRendererList.emplace_back(sr);
}

lb::AudioPlayer* AudioVisualization2D::Player() {
  if (_audio) return _audio;
  if (!sound_) sound_ = SoundManager::Instance();
  return sound_ ? sound_->MusicPlayer() : nullptr;
}

void AudioVisualization2D::ReadSpectrum() {
  lb::AudioPlayer* p = Player();
  if (!p) {
    // Silence lets the bars sink to their base height instead of freezing.
    std::fill(_samples.begin(), _samples.end(), 0.f);
    return;
  }
  // Sets of bars on the same player share one reading a frame.
  static struct {
    // The pointers are only compared, never followed. The playback position is part of the key, so
    // a seek within the frame forces a new reading; a set with another sample count replaces the
    // stored one.
    const lb::AudioPlayer* player = nullptr;
    const lb::AudioClip* clip = nullptr;
    long long frame = -1;
    double position = -1;
    std::vector<float> samples;
  } last;
  const long long frame = lb::Time::frameCount();
  const double position = p->positionFrames();
  if (last.player == p && last.clip == p->clip().get() && last.frame == frame && last.position == position &&
      last.samples.size() == _samples.size()) {
    std::copy(last.samples.begin(), last.samples.end(), _samples.begin());
    return;
  }
  p->GetSpectrumData(_samples, 0, lb::FFTWindow::BlackmanHarris);
  last.player = p;
  last.clip = p->clip().get();
  last.frame = frame;
  last.position = position;
  last.samples = _samples;
}

void AudioVisualization2D::Update() {
  if (!isPlay) return;
  if (_samples.size() != static_cast<size_t>(std::max(0, _sampleLenght))) Awake();
  ReadSpectrum();

  const bool images = !_uiList.empty();
  const int n = static_cast<int>(images ? _uiList.size() : _SpriteRendererList.size());
  const float t = lb::Time::deltaTime() * UpLerp;
  for (int i = 0; i < n; ++i) {
    // Bars past the spectrum's length have nothing to show.
    const float sample = static_cast<size_t>(i) < _samples.size() ? _samples[static_cast<size_t>(i)] : 0.f;
    const float v = Level(i, n, LerpNum, sample);
    if (images) {
      lb::Image* img = _uiList[static_cast<size_t>(i)].Get();
      if (!img) continue;
      if (fillAmount) {
        img->fillAmount = std::clamp(Lerp(img->fillAmount, v, t), 0.f, 1.f);
      } else {
        lb::RectTransform* rt = img->rectTransform();
        lb::Vector2 size = rt->sizeDelta();
        size.y = Lerp(size.y, v * kHeightPerLevel + kBaseHeight, t);
        rt->SetSizeDelta(size);
        lb::Log::Debug("{0}", size.y);
      }
    } else if (lb::SpriteRenderer* bar = _SpriteRendererList[static_cast<size_t>(i)].Get()) {
      SetSpriteHeight(*bar, Lerp(SpriteHeight(*bar), v * kHeightPerLevel + kBaseHeight, t));
    }
  }
}

// ---- lines ----

bool BallRunning() { return Ball::Instance && Ball::Instance->moving; }

float HorizontalLine::width() const { return rt_ ? rt_->sizeDelta().x : 0.f; }

void HorizontalLine::SetWidth(float w) {
  if (rt_) rt_->SetSizeDelta({w, rt_->sizeDelta().y});
}

void HorizontalLine::Start() {
  rt_ = dynamic_cast<lb::RectTransform*>(transform());
  lb::RectTransform* rt = rt_.Get();
  // time divides below, so a line without a positive time stays where it is.
  if (!rt || time <= 0) return;
  speed = bgCircleRectHeight / time;
  // t in the formulas below is the distance from the circle's middle: 0 at half height, where the
  // line is widest, and 1 at top and bottom. With height 514 and y = -134, t is 123 / 257 = 0.48
  // and the running width 500 - 0.48 * 200 = 404.
  const float half = bgCircleRectHeight / 2;
  const float bottom = -bgCircleRectHeight;
  const float y = interval * static_cast<float>(lineNo) - 14;
  rt->SetAnchoredPosition({rt->anchoredPosition().x, y});
  SetWidth(Lerp(500, 200, std::fabs(y + half) / half));
  lb::Ref<HorizontalLine> self(this);
  // The first run goes from the line's own slot to the bottom. With height 514, time 10 and y =
  // -134 it has 380 left at 51.4 a second, about 7.4 s. Later runs start near the top through
  // Cycle. A slot below the bottom gives 0 s.
  first_ = lb::DOAnchorPosY(rt, bottom, std::max(0.f, y - bottom) / speed)
               .SetEase(lb::Ease::Linear)
               .SetTarget(gameObject())
               .OnUpdate([self, rt, half] {
                 if (!self) return;
                 const float t = std::fabs(half + rt->anchoredPosition().y) / half;
                 self->SetWidth(Lerp(500, 300, t));
                 if (self->tint) self->tint->SetAlpha(Lerp(1, 0.2f, t));
               })
               .OnComplete([self] {
                 if (self) self->Cycle();
               });
  // playing_ must match the tween's real state here, because Update acts only on a change.
  playing_ = BallRunning();
  if (!playing_) first_.Pause();
}

// Loops the full drop until the tween is killed. The narrow, dim state set first is where each
// loop begins again.
void HorizontalLine::Cycle() {
  lb::RectTransform* rt = rt_.Get();
  if (!rt) return;
  SetWidth(200);
  if (tint) tint->SetAlpha(0.2f);
  rt->SetAnchoredPosition({rt->anchoredPosition().x, -14});
  lb::Ref<HorizontalLine> self(this);
  auto widen = [self](float to, float duration) {
    return lb::Tweens::To([self] { return self ? self->width() : 0.f; }, [self](float w) {
      if (self) self->SetWidth(w);
    }, to, duration);
  };
  cycle_ = lb::Tweens::NewSequence();
  // With time = 4, the drop takes 0 to 4, widening and brightening 0.2 to 2.2, fading out 2 to 4
  // and narrowing 2.2 to 4. The narrowing is shortened by 0.2 so that the loop is no longer than
  // the drop.
  cycle_.Append(lb::DOAnchorPosY(rt, -bgCircleRectHeight, time).SetEase(lb::Ease::Linear));
  cycle_.Insert(0.2f, widen(500, time / 2));
  if (tint) {
    cycle_.Insert(0.2f, lb::DOFade(tint.Get(), 1.f, time / 2));
    cycle_.Insert(time / 2, lb::DOFade(tint.Get(), 0.f, time / 2));
  }
  cycle_.Insert(time / 2 + 0.2f, widen(300, time / 2 - 0.2f));
  cycle_.SetLoops(-1, lb::LoopType::Restart).SetTarget(gameObject());
  if (!playing_) cycle_.Pause();
}

void HorizontalLine::Update() {
  const bool run = BallRunning();
  if (run == playing_) return;
  playing_ = run;
  for (lb::Tween t : {first_, static_cast<lb::Tween>(cycle_)}) run ? t.Play() : t.Pause();
}

void HorizontalLine::OnDisable() {
  first_.Kill();
  cycle_.Kill();
}

void VerticleLine::Start() {
  if (!canvas) return;
  startPos = canvas->rect().width * 0.5f / 5;
  lb::Vector3 p = transform()->localPosition();
  p.x = startPos * static_cast<float>(lineNo) * Side();
  transform()->SetLocalPosition(p);
}

// One run outward; on arrival the line jumps back to the first step, dims and calls Move again, so
// it keeps streaming. With sliderWidth 20 and mintime 0.5 the pace is 200 a second, and 108 to 540
// takes 2.16 s.
void VerticleLine::Move() {
  Sliders* s = Sliders::sliders;
  if (!canvas || !s || s->mintime <= 0) return;  // no song yet: nothing sets the pace
  const float edge = canvas->rect().width * 0.5f * Side();
  const float unitsPerSecond = s->sliderWidth * 5 / s->mintime;
  const float duration = std::fabs(edge - transform()->localPosition().x) / unitsPerSecond;
  lb::Ref<VerticleLine> self(this);
  moveTw = lb::DOLocalMoveX(transform(), edge, duration).SetEase(lb::Ease::InQuad).OnComplete([self] {
    if (!self) return;
    lb::Vector3 p = self->transform()->localPosition();
    p.x = self->startPos * self->Side();
    self->transform()->SetLocalPosition(p);
    if (self->tint) self->tint->SetColor({1, 1, 1, 0.05f});
    self->Move();
  });
  if (tint) fadeTw = lb::DOFade(tint.Get(), 0.5f, duration).SetEase(lb::Ease::InQuad);
  // Set only once the tweens exist: after an early return, Update tries Move again next frame.
  init = true;
}

void VerticleLine::Update() {
  if (BallRunning()) {
    if (moving) return;
    if (!init) {
      Move();
    } else {
      moveTw.Play();
      fadeTw.Play();
    }
    moving = init;
  } else if (moving) {
    moveTw.Pause();
    fadeTw.Pause();
    moving = false;
  }
}

// Clearing init makes Update start new tweens after the line is shown again.
void VerticleLine::OnDisable() {
  moveTw.Kill();
  fadeTw.Kill();
  moving = false;
  init = false;
}

// ---- touch ripples ----

void ClickEffect::Press(lb::Vector2 screen) {
  auto* area = dynamic_cast<lb::RectTransform*>(transform());
  if (!area) return;
  // Taken before the previous ripple is parked, so a quick press gets another object than the one
  // still showing.
  lb::GameObject* ripple = ObjectPool::Instance() ? ObjectPool::Instance()->GetInPool(kPoolKey) : nullptr;
  if (!ripple && clickPrefab) ripple = clickPrefab(transform());
  if (!ripple) return;
  ripple->transform()->SetParent(transform(), false);
  ripple->SetName(kPoolKey);
  lb::Canvas* canvas = nullptr;
  for (lb::Transform* t = transform(); t && !canvas; t = t->parent()) canvas = t->gameObject()->GetComponent<lb::Canvas>();
  // The conversion depends on the root canvas: an overlay is given no camera, other modes use the
  // canvas's world camera.
  const lb::Camera* camera = canvas && canvas->rootCanvas()->renderMode != lb::Canvas::RenderMode::ScreenSpaceOverlay
                                 ? canvas->rootCanvas()->worldCamera
                                 : nullptr;
  lb::Vector2 local;
  if (lb::RectTransformUtility::ScreenPointToLocalPointInRectangle(area, screen, camera, &local))
    ripple->transform()->SetLocalPosition({local.x, local.y, 0});
  // Shown only after it is placed, because enabling it starts its animation.
  ripple->SetActive(true);
  // A new press parks the previous ripple at once, so one shows at a time.
  if (waitfordelete && waitfordelete.Get() != ripple) Park(waitfordelete.Get());
  waitfordelete = ripple;
  clickEffect = ripple;
  StartCoroutine(ParkLater(ripple));
}

lb::Routine ClickEffect::ParkLater(lb::Ref<lb::GameObject> ripple) {
  co_await lb::WaitForSeconds{lifetime};
  // Each ripple lives its own 2 s: a later press's ripple is not cut short by this timer.
  if (ripple && waitfordelete.Get() == ripple.Get()) Park(ripple.Get());
}

void ClickEffect::Park(lb::GameObject* ripple) {
  if (!ripple) return;
  // Forgetting the ripple first keeps its pending timer from parking it a second time.
  if (waitfordelete.Get() == ripple) waitfordelete = nullptr;
  ObjectPool* pool = ObjectPool::Instance();
  lb::Transform* home = root ? root.Get() : pool ? pool->transform() : nullptr;
  if (home) ripple->transform()->SetParent(home, false);
  if (pool) pool->PutInPool(ripple);
  else ripple->SetActive(false);
}

// ---- the cube ----

const lb::Vector2 uv::kCoordinates[24] = {
    {0, 0},         {0.333f, 0},      {0, 0.333f},      {0.333f, 0.333f},  // 0-3
    {0.334f, 0.333f}, {0.666f, 0.333f}, {0.667f, 0.333f}, {1, 0.333f},     // 4-7
    {0.334f, 0},    {0.666f, 0},      {0.667f, 0},      {1, 0},            // 8-11
    {0, 0.666f},    {0.333f, 0.666f}, {0.333f, 0.334f}, {0, 0.333f},       // 12-15
    {0.334f, 0.666f}, {0.666f, 0.666f}, {0.666f, 0.334f}, {0.334f, 0.334f}, // 16-19
    {0.667f, 0.666f}, {1, 0.666f},    {1, 0.334f},      {0.667f, 0.334f},  // 20-23
};

void uv::Start() {
  auto* filter = GetComponent<lb::MeshFilter>();
  if (!filter || !filter->sharedMesh() || filter->sharedMesh()->uv.size() != 24) {
    lb::Log::Warning("Script needs to be attached to built-in cube");
    return;
  }
  lb::Mesh* mesh = filter->mesh();  // its own copy: the shared cube keeps its coordinates
  mesh->uv.assign(std::begin(kCoordinates), std::end(kCoordinates));
}

// ---- a new player's countdown ----

void LevelGuideCountdown::Update() {
  Sliders* s = Sliders::sliders;
  const bool playing = s && s->StartPlay;
  // True only in the frame where play begins. wasPlaying_ is updated before any return so that the
  // same start is not seen twice.
  const bool start = playing && !wasPlaying_;
  wasPlaying_ = playing;
  if (!countdown) return;
  if (start && LevelSettings::IsNewPlayer && LevelSettings::IsNewPlayer()) {
    countdown->SetActive(false);  // shown afresh, it counts from "3"
    countdown->SetActive(true);
    // A negative shownAt_ means nothing is timed; the branch below hides the countdown even if
    // play has stopped meanwhile.
    shownAt_ = lb::Time::time();
  } else if (shownAt_ >= 0 && lb::Time::time() - shownAt_ >= shownFor) {
    countdown->SetActive(false);
    shownAt_ = -1;
  }
}

// ---- scene content ----

namespace {

using lb::Color;
using lb::GameObject;
using lb::Transform;
using lb::Vector2;
using lb::Vector3;

const Color kPink{1, 0.31f, 0.64f, 1}, kCyan{0.27f, 0.88f, 1, 1}, kViolet{0.725f, 0.431f, 1, 1};

Color Mix(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// A small picture painted once per process: `at(x, y)` with x right and y up, both 0..1.
template <class F>
std::shared_ptr<lb::Texture2D> Paint(int w, int h, F at) {
  auto tex = std::make_shared<lb::Texture2D>(w, h);
  // Samples pixel centres, and row 0 is the top: with h = 8 it has y = 0.9375.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      tex->SetPixel(x, y, at((static_cast<float>(x) + 0.5f) / static_cast<float>(w), 1 - (static_cast<float>(y) + 0.5f) / static_cast<float>(h)));
  tex->Apply();
  return tex;
}

float Soft(float d, float edge) { return std::clamp((1 - d) / edge, 0.f, 1.f); }  // d: 0 centre, 1 rim

struct VisualArt {
  std::shared_ptr<lb::Texture2D> bar, stripe, ray, disc, ring, cube;
};

// Painted on the first call and kept. Objects share these textures, so changing one changes all
// its users.
const VisualArt& Art() {
  static const VisualArt art = [] {
    VisualArt a;
    a.bar = Paint(16, 128, [](float x, float y) {
      Color c = Mix(kPink, kCyan, y);
      c.a = Soft(std::fabs(2 * x - 1), 0.35f) * (0.55f + 0.45f * y);
      return c;
    });
    a.stripe = Paint(64, 8, [](float x, float y) {
      Color c = Mix(kPink, {1, 0.8f, 0.45f, 1}, 0.35f);
      c.a = Soft(std::fabs(2 * y - 1), 0.6f) * Soft(std::fabs(2 * x - 1), 0.15f);
      return c;
    });
    a.ray = Paint(4, 128, [](float x, float y) {
      Color c = Mix(kViolet, kCyan, 0.3f);
      c.a = Soft(std::fabs(2 * x - 1), 0.7f) * std::clamp(y * 1.6f, 0.f, 1.f);  // fades out towards the bottom
      return c;
    });
    a.disc = Paint(128, 128, [](float x, float y) {
      const float d = std::hypot(2 * x - 1, 2 * y - 1);
      Color c = Mix({1, 0.2f, 0.55f, 1}, {1, 0.78f, 0.35f, 1}, y);
      c.a = 0.6f * Soft(d, 0.06f);
      return c;
    });
    a.ring = Paint(96, 96, [](float x, float y) {
      const float d = std::hypot(2 * x - 1, 2 * y - 1);
      Color c = kCyan;
      c.a = std::clamp(1 - std::fabs(d - 0.86f) / 0.1f, 0.f, 1.f);
      return c;
    });
    // A neon die: pips 1 to 6 on the six cells of the lower two thirds.
    a.cube = Paint(192, 192, [](float x, float y) {
      const int col = std::min(2, static_cast<int>(x * 3)), row = std::min(2, static_cast<int>(y * 3));
      // The cube's coordinates stop at 0.666, so the top third lies outside them and stays clear.
      if (row == 2) return Color{0, 0, 0, 0};
      const float cx = x * 3 - static_cast<float>(col), cy = y * 3 - static_cast<float>(row);
      // The bottom row holds 1, 2, 3 and the one above it 4, 5, 6: column 2 of row 1 gives 1 + 2 +
      // 3 = 6. spots[0] is a filler so that pips can index directly.
      const int pips = 1 + col + 3 * row;
      static const std::vector<Vector2> spots[7] = {
          {}, {{0.5f, 0.5f}}, {{0.25f, 0.25f}, {0.75f, 0.75f}}, {{0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}},
          {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}},
          {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.75f}},
          {{0.25f, 0.2f}, {0.75f, 0.2f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.25f, 0.8f}, {0.75f, 0.8f}}};
      // The larger of both offsets makes a square frame, blending to pink from 0.82 to 0.92.
      const float edge = std::max(std::fabs(2 * cx - 1), std::fabs(2 * cy - 1));
      Color c{0.09f, 0.03f, 0.2f, 0.92f};
      if (edge > 0.82f) c = Mix(c, kPink, std::clamp((edge - 0.82f) / 0.1f, 0.f, 1.f));
      for (const Vector2& s : spots[pips])
        if (std::hypot(cx - s.x, cy - s.y) < 0.1f) c = kCyan;
      return c;
    });
    return a;
  }();
  return art;
}

// Draws its rectangle as a quad of the world, in its Tinted's colour: the backdrop lives
// behind the track in depth, where no canvas is drawn.
class RectQuad : public lb::Component {
public:
  lb::Ref<Tinted> tint;
  lb::Ref<Transform> quad;
  lb::Ref<lb::MeshRenderer> renderer;
  lb::Ref<lb::RectTransform> rect;
  void LateUpdate() override {
    if (!rect || !quad || !renderer) return;
    // The rectangles have point anchors: their size is their size delta. Only changes are
    // written, so resting lines cost the transforms nothing.
    const Vector2 size = rect->sizeDelta(), pivot = rect->pivot();
    // The stored values start at -1, so the first call writes everything.
    if (size.x != size_.x || size.y != size_.y || pivot.x != pivot_.x || pivot.y != pivot_.y) {
      size_ = size;
      pivot_ = pivot;
      quad->SetLocalScale({size.x, size.y, 1});
      // The quad is centred on its own origin, so the pivot has to be made good: pivot y = 0 and
      // height 100 lift it by 50. z keeps the depth given by QuadRect.
      quad->SetLocalPosition({(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, quad->localPosition().z});
    }
    const Color c = tint ? tint->color() : Color::White();
    if (c.r != color_.r || c.g != color_.g || c.b != color_.b || c.a != color_.a) {
      color_ = c;
      renderer->material()->color = c;
      renderer->SetEnabled(c.a > 0.002f);
    }
  }

private:
  Vector2 size_{-1, -1}, pivot_{-1, -1};
  Color color_{-1, -1, -1, -1};
};

GameObject* QuadRect(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pos, Vector2 size,
                     const std::shared_ptr<lb::Texture2D>& tex, Color color, float depth = 0) {
  GameObject* go = GameObject::CreateUI(name, parent);
  auto* rt = go->rectTransform();
  // Both anchors are the same point, so the size delta is the true size that RectQuad reads.
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  GameObject* quad = lb::CreatePrimitive(lb::PrimitiveType::Quad, go->transform(), color);
  quad->SetName("Quad");
  quad->transform()->SetLocalPosition({0, 0, depth});
  auto* mr = quad->GetComponent<lb::MeshRenderer>();
  mr->material()->shading = lb::Shading::Unlit;  // glows the same whichever way the light falls
  mr->material()->mainTexture = tex;
  auto* tint = go->AddComponent<Tinted>();
  tint->SetColor(color);
  auto* draw = go->AddComponent<RectQuad>();
  draw->rect = rt;
  draw->tint = tint;
  draw->quad = quad->transform();
  draw->renderer = mr;
  // Called once by hand so that scale and colour are right before the first frame.
  draw->LateUpdate();
  return go;
}

// A touch ripple: widens and fades each time it is shown.
class ClickRipple : public lb::Component {
public:
  lb::Ref<lb::Image> image;
  void OnEnable() override {
    transform()->SetLocalScale({0.35f, 0.35f, 1});
    // A ripple from the pool may still carry tweens from its last showing, and they would fight
    // the new ones; the target set below is how they are found.
    lb::Tweens::Kill(gameObject());
    lb::DOScale(transform(), 1.25f, 0.45f).SetEase(lb::Ease::OutQuad).SetTarget(gameObject());
    if (!image) return;
    image->color.a = 0.8f;
    lb::DOFade(image.Get(), 0.f, 0.45f, gameObject()).SetEase(lb::Ease::InQuad).SetTarget(gameObject());
  }
};

GameObject* MakeRipple(Transform* parent, bool withArt) {
  GameObject* go = GameObject::CreateUI("clickEffect", parent);
  go->SetActive(false);  // its animation starts when the press shows it
  go->rectTransform()->SetSizeDelta({170, 170});
  auto* img = go->AddComponent<lb::Image>();
  // The ripple must not catch touches meant for what lies under it.
  img->raycastTarget = false;
  if (withArt) img->sprite = lb::Sprite::Create(Art().ring);
  img->color = kCyan;
  go->AddComponent<ClickRipple>()->image = img;
  return go;
}

// The built-in cube's corners in the order its fixed face coordinates expect: four per
// face, each face's cell upright when seen from outside.
std::shared_ptr<lb::Mesh> BuiltInCube() {
  static const std::shared_ptr<lb::Mesh> cube = [] {
    auto m = std::make_shared<lb::Mesh>();
    m->name = "Cube";
    m->vertices.resize(24);
    m->normals.resize(24);
    m->uv.resize(24);
    // n points outward, u to the right and v up as seen from outside; bl, br, tl and tr are the
    // corners' slots in uv::kCoordinates.
    struct Face {
      Vector3 n, u, v;
      int bl, br, tl, tr;
    };
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 0, 1, 2, 3},     {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 8, 9, 4, 5},
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, 10, 11, 6, 7},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}, 15, 14, 12, 13},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 19, 18, 16, 17}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 23, 22, 20, 21},
    };
    for (const Face& f : faces) {
      const int corner[4] = {f.bl, f.br, f.tl, f.tr};
      const float su[4] = {-1, 1, -1, 1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<size_t>(corner[k]);
        // The first face's bl is slot 0 at (-0.5, -0.5, -0.5), and its tr is slot 3 at (0.5, 0.5,
        // -0.5).
        m->vertices[i] = f.n * 0.5f + f.u * (0.5f * su[k]) + f.v * (0.5f * sv[k]);
        m->normals[i] = f.n;
        m->uv[i] = {(su[k] + 1) / 2, (sv[k] + 1) / 2};
      }
      // Both triangles run clockwise seen from outside; the reverse order would turn the face
      // inward.
      for (int i : {f.bl, f.tl, f.tr, f.bl, f.tr, f.br}) m->triangles.push_back(i);
    }
    m->RecalculateBounds();
    return m;
  }();
  return cube;
}

}  // namespace

// Returns the backdrop's root. Without a camera it stays unplaced and unscaled; with one, its
// placement is taken once and does not follow later camera moves.
GameObject* BuildLevelVisuals(lb::Camera* camera, bool withArt) {
  auto tex = [withArt](const std::shared_ptr<lb::Texture2D>& t) { return withArt ? t : nullptr; };
  // The backdrop: a plane facing the camera beyond the track's far end, laid out in canvas
  // units so that it fills the view; depth keeps every tile in front of it.
  constexpr float kDepth = 300;
  GameObject* root = GameObject::Create("LevelVisuals");
  if (camera) {
    Transform* cam = camera->transform();
    // Height of the view at that depth: a 60 degree field gives 2 * 300 * 0.577 = 346, so the
    // scale is 346 / 1920 = 0.18 and 1920 units fill it from top to bottom.
    const float height = 2 * kDepth * std::tan(camera->fieldOfView * 0.5f * 3.14159265f / 180.f);
    root->transform()->SetPosition(cam->position() + cam->forward() * kDepth);
    root->transform()->SetRotation(cam->rotation());
    root->transform()->SetLocalScale(Vector3{1, 1, 1} * (height / 1920.f));
  }
  GameObject* stage = GameObject::CreateUI("VisualsStage", root->transform());
  stage->rectTransform()->SetSizeDelta({1080, 1920});
  Transform* S = stage->transform();
  const Vector2 mid{0.5f, 0.5f};

  // Lines streaming out to both sides.
  GameObject* rays = GameObject::CreateUI("VerticleLines", S);
  rays->rectTransform()->SetSizeDelta({1080, 1920});
  for (int direction : {0, 1}) {
    for (int no = 1; no <= 4; ++no) {
      GameObject* line = QuadRect("VerticleLine", rays->transform(), mid, {0, 0}, {5, 1920}, tex(Art().ray), {1, 1, 1, 0.05f});
      auto* v = line->AddComponent<VerticleLine>();
      v->lineNo = no;
      v->direction = direction;
      v->canvas = rays->rectTransform();
      v->tint = line->GetComponent<Tinted>();
    }
  }

  // The sun where the track runs out, its stripes streaming down.
  GameObject* circle = GameObject::CreateUI("bgCircle", S);
  circle->rectTransform()->SetAnchors({0.5f, 1}, {0.5f, 1});
  // 257 is half of 514, which leaves 150 between the disc's top and the stage's upper edge.
  circle->rectTransform()->SetAnchoredPosition({0, -150 - 257});
  circle->rectTransform()->SetSizeDelta({514, 514});
  QuadRect("Disc", circle->transform(), mid, {0, 0}, {514, 514}, tex(Art().disc), Color::White(), 2);
  for (int no = 0; no < 13; ++no) {
    // Anchored to the circle's top edge, as HorizontalLine counts y downward from there.
    GameObject* line = QuadRect("HorizontalLine", circle->transform(), {0.5f, 1}, {0, 0}, {200, 9}, tex(Art().stripe), {1, 1, 1, 0.2f});
    auto* h = line->AddComponent<HorizontalLine>();
    h->lineNo = no;
    h->tint = line->GetComponent<Tinted>();
  }

  // Spectrum bars on both sides of the sun, the low bands nearest the track.
  auto barSprite = withArt ? lb::Sprite::Create(Art().bar, lb::Rect{0, 0, 16, 128}, {0.5f, 0}, 128) : nullptr;
  for (int side : {-1, 1}) {
    GameObject* set = GameObject::CreateUI(side < 0 ? "SpectrumLeft" : "SpectrumRight", S);
    set->rectTransform()->SetAnchoredPosition({side * 330.f, 400});
    set->transform()->SetLocalScale({2.6f, 2.6f, 1});
    for (int i = 0; i < 8; ++i) {
      GameObject* bar = GameObject::Create("Bar", set->transform());
      // Mirrored by side: bar 0 is at -49 on the right and 49 on the left, so on both sides it is
      // nearest the centre. Scaled by 2.6 it stands about 203 from the middle.
      bar->transform()->SetLocalPosition({side * (static_cast<float>(i) * 14.f - 49.f), 0, 0});
      auto* sr = bar->AddComponent<lb::SpriteRenderer>();
      sr->sprite = barSprite;
      // 16 pixels at 128 per unit are 0.125 wide, so this scale makes a bar 10 wide. The sprite's
      // pivot is at its foot, so bars grow upward.
      bar->transform()->SetLocalScale({10.f / 0.125f, AudioVisualization2D::kBaseHeight, 1});
    }
    set->AddComponent<AudioVisualization2D>()->isPlay = true;
  }

  // A die turning slowly below the left bars: above them the home screen's buttons stand.
  GameObject* cube = GameObject::CreateUI("uvCube", S);
  cube->rectTransform()->SetAnchoredPosition({-425, 250});
  cube->transform()->SetLocalScale({80, 80, 80});
  cube->transform()->SetLocalEulerAngles({20, 30, 0});
  // The shared mesh stays as it is: uv gives this cube a copy with the die's cells.
  cube->AddComponent<lb::MeshFilter>()->SetSharedMesh(BuiltInCube());
  auto* cubeMat = cube->AddComponent<lb::MeshRenderer>();
  cubeMat->SetSharedMaterial(lb::Material::Create());
  cubeMat->material()->mainTexture = tex(Art().cube);
  cube->AddComponent<uv>();
  // Turns about the cube's own axis, so the tilt set above is kept, once every 14 s.
  lb::DOLocalRotate(cube->transform(), {0, 360, 0}, 14, lb::RotateMode::LocalAxisAdd)
      .SetEase(lb::Ease::Linear)
      .SetLoops(-1, lb::LoopType::Restart);

  // Over the play area: touch ripples under the display, and a new player's countdown.
  GameObject* canvas = GameObject::Find("LevelCanvas");
  // The parts below need the canvas; the backdrop is returned without them.
  if (!canvas) return root;
  GameObject* area = GameObject::CreateUI("ClickArea", canvas->transform());
  area->rectTransform()->SetAnchors({0, 0}, {1, 1});
  area->rectTransform()->SetSizeDelta({0, 0});
  area->transform()->SetAsFirstSibling();
  auto* click = area->AddComponent<ClickEffect>();
  // Copies withArt, since presses come long after this function has returned.
  click->clickPrefab = [withArt](Transform* parent) { return MakeRipple(parent, withArt); };
  click->root = GameObject::Find("GameManager") ? GameObject::Find("GameManager")->transform() : nullptr;
  if (GameObject* play = lb::EventSystem::playAreaHandler()) play->AddComponent<ClickEffectRelay>()->effect = click;

  // The holder stays active so that its Update runs while the countdown below it is hidden.
  GameObject* holder = GameObject::CreateUI("GuideCountdown", canvas->transform());
  GameObject* count = GameObject::CreateUI("NewPlayerGuide", holder->transform());
  // Below the ball, where the tiles have passed already.
  count->rectTransform()->SetAnchoredPosition({0, -560});
  count->rectTransform()->SetSizeDelta({400, 260});
  auto* slot = count->AddComponent<TextSlot>();
  slot->SetFontSize(200);
  auto* text = count->AddComponent<lb::Text>();
  text->raycastTarget = false;
  text->alignment = lb::text::Align::MiddleCenter;
  text->horizontalOverflow = lb::HorizontalWrapMode::Overflow;
  text->color = kCyan;
  text->font = lb::Font::Display();  // 3, 2, 1: numbers, like the score
  lb::Ref<lb::Text> textRef(text);
  lb::Ref<TextSlot> slotRef(slot);
  // Holds Refs, because the slot keeps this callback and either object may be gone when it runs.
  slot->changed = [textRef, slotRef] {
    if (!textRef || !slotRef) return;
    textRef->text = slotRef->text();
    textRef->fontSize = static_cast<int>(slotRef->fontSize());
  };
  // The font size was set before the callback existed, so the first copy is made by hand.
  slot->changed();
  // Hidden before NewPlayerGuide is added, so that it starts only when LevelGuideCountdown shows
  // it.
  count->SetActive(false);
  count->AddComponent<NewPlayerGuide>()->Text = slot;
  holder->AddComponent<LevelGuideCountdown>()->countdown = count;
  return root;
}
