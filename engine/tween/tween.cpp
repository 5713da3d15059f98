#include "engine/tween/tween.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_pool.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lb::tween_detail {
namespace {

constexpr uint32_t kBlock = 256;

struct Pool {
  std::vector<std::unique_ptr<Data[]>> blocks;
  uint32_t count = 0;
  std::vector<uint32_t> freeList;
  std::vector<TweenId> active;
  std::vector<uint32_t> pendingRelease;
  std::vector<std::function<void()>> retired;
  int updating = 0;
  long long frame = -1;
};

Pool& P() {
  static Pool pool;
  return pool;
}

Data& At(uint32_t index) { return P().blocks[index / kBlock][index % kBlock]; }

void Grow() {
  Pool& p = P();
  p.blocks.push_back(std::make_unique<Data[]>(kBlock));
  for (uint32_t i = kBlock; i-- > 0;) p.freeList.push_back(p.count + i);
  p.count += kBlock;
}

void DropAll();

void EnsureHook() {
  if (!Engine::HasCurrent()) return;
  Engine& engine = Engine::Current();
  engine.EnsureHook("tweens", FramePhase::Tweens, [] {
    P().frame = Time::frameCount();
    Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime());
    P().frame = -1;
  });
  // The engine's objects are gone by then, and so may be whatever the callbacks hold.
  engine.EnsureHook("tweens-shutdown", FramePhase::Shutdown, [] { DropAll(); });
}

uint32_t Allocate() {
  Pool& p = P();
  if (p.freeList.empty()) Grow();
  uint32_t index = p.freeList.back();
  p.freeList.pop_back();
  Data& d = At(index);
  uint32_t gen = d.generation;
  std::vector<SeqItem> items = std::move(d.items);  // keeps its capacity for the next sequence
  items.clear();
  d = Data{};
  d.items = std::move(items);
  d.generation = gen;
  d.alive = true;
  d.bornFrame = Engine::HasCurrent() ? Time::frameCount() : -2;
  return index;
}

void FlushReleases() {
  Pool& p = P();
  if (p.updating) return;
  p.retired.clear();
  while (!p.pendingRelease.empty()) {
    uint32_t index = p.pendingRelease.back();
    p.pendingRelease.pop_back();
    Data& d = At(index);
    d.get = nullptr;
    d.set = nullptr;
    d.onStart = d.onUpdate = d.onStep = d.onComplete = d.onKill = nullptr;
    d.target.Reset();
    for (SeqItem& item : d.items) item.callback = nullptr;
    d.items.clear();
    p.freeList.push_back(index);
  }
}

// Callbacks run in place: a killed tween's callbacks are cleared only once no tween code is
// on the stack (see FlushReleases), so one may kill its own tween. Rare ones are copied
// first, since they may also replace themselves.
void KillNow(uint32_t index, bool fireKill);

// Ends every tween without a callback.
void DropAll() {
  Pool& p = P();
  for (TweenId id : p.active) {
    Data* d = Lookup(id);
    if (d && d->parent == kNone) KillNow(id.index, false);
  }
  p.active.clear();
  FlushReleases();
}

void Fire(Data& d, std::function<void()> Data::*which) {
  if (!(d.*which)) return;
  if (which == &Data::onUpdate) {
    (d.*which)();
    return;
  }
  std::function<void()> fn = d.*which;
  fn();
}

// Ends a tween (and the parts of a sequence) without completing it.
void KillNow(uint32_t index, bool fireKill) {
  Data& d = At(index);
  if (!d.alive) return;
  d.alive = false;
  ++d.generation;
  for (SeqItem& item : d.items)
    if (item.child != kNone) KillNow(item.child, false);
  if (fireKill) Fire(d, &Data::onKill);
  P().pendingRelease.push_back(index);
}

Transform* TransformOf(const Data& d) { return static_cast<Transform*>(d.target.Get()); }

Vector3 V3(const float* v) { return {v[0], v[1], v[2]}; }
void Put(float* out, Vector3 v) { out[0] = v.x; out[1] = v.y; out[2] = v.z; }
void Put(float* out, Vector2 v) { out[0] = v.x; out[1] = v.y; }
void Put(float* out, Quaternion q) { out[0] = q.x; out[1] = q.y; out[2] = q.z; out[3] = q.w; }
Quaternion Q(const float* v) { return {v[0], v[1], v[2], v[3]}; }

// False when the target is gone (nothing read).
bool Read(Data& d, float* out) {
  if (d.prop == Prop::Custom) {
    if (d.get) d.get(out);
    return true;
  }
  Transform* t = TransformOf(d);
  if (!t) return false;
  switch (d.prop) {
    case Prop::Position: Put(out, t->position()); break;
    case Prop::LocalPosition: Put(out, t->localPosition()); break;
    case Prop::LocalScale: Put(out, t->localScale()); break;
    case Prop::Rotation: Put(out, t->rotation()); break;
    case Prop::LocalRotation:
    case Prop::LocalRotateAdd: Put(out, t->localRotation()); break;
    case Prop::LocalEuler: Put(out, t->localEulerAngles()); break;
    case Prop::AnchoredPosition: Put(out, static_cast<RectTransform*>(t)->anchoredPosition()); break;
    case Prop::SizeDelta: Put(out, static_cast<RectTransform*>(t)->sizeDelta()); break;
    default: break;
  }
  return true;
}

void Write(Data& d, float* v) {
  if (d.prop == Prop::Custom) {
    if (d.roundToInt) v[0] = std::round(v[0]);
    if (d.set) d.set(v);
    return;
  }
  Transform* t = TransformOf(d);
  if (!t) return;
  if (d.mask != 0xF) {
    // One axis only: the others keep what they are now (another tween may move them).
    float cur[4];
    Read(d, cur);
    for (int i = 0; i < 4; ++i)
      if (!(d.mask & (1 << i))) v[i] = cur[i];
  }
  switch (d.prop) {
    case Prop::Position: t->SetPosition(V3(v)); break;
    case Prop::LocalPosition: t->SetLocalPosition(V3(v)); break;
    case Prop::LocalScale: t->SetLocalScale(V3(v)); break;
    case Prop::Rotation: t->SetRotation(Q(v)); break;
    case Prop::LocalRotation:
    case Prop::LocalRotateAdd: t->SetLocalRotation(Q(v)); break;
    case Prop::LocalEuler: t->SetLocalEulerAngles(V3(v)); break;
    case Prop::AnchoredPosition: static_cast<RectTransform*>(t)->SetAnchoredPosition({v[0], v[1]}); break;
    case Prop::SizeDelta: static_cast<RectTransform*>(t)->SetSizeDelta({v[0], v[1]}); break;
    default: break;
  }
}

bool IsQuat(Prop p) { return p == Prop::Rotation || p == Prop::LocalRotation; }

void Startup(Data& d) {
  d.started = true;
  if (d.isSequence) {
    d.locked = true;
    d.seqPos = -1;
  } else if (d.prop != Prop::None) {
    float cur[4] = {0, 0, 0, 1};
    Read(d, cur);
    for (int i = 0; i < 4; ++i) d.from[i] = cur[i];
    if (IsQuat(d.prop)) {
      // `to` holds Euler angles until now; relative turns are taken from the start rotation.
      Quaternion target = Quaternion::Euler(d.to[0], d.to[1], d.to[2]);
      if (d.relative) target = Q(d.from) * target;
      Put(d.to, target);
      Quaternion a = Q(d.from);
      float dot = std::fabs(a.x * target.x + a.y * target.y + a.z * target.z + a.w * target.w);
      d.change[0] = 2.f * std::acos(std::min(1.f, dot)) * 57.29578f;  // angle, for speed-based
    } else if (d.prop == Prop::LocalRotateAdd) {
      // `to` stays the turn in Euler angles, applied on top of the start rotation.
      for (int i = 0; i < 3; ++i) d.change[i] = d.to[i];
    } else {
      for (int i = 0; i < 4; ++i) {
        if (d.relative) d.to[i] += d.from[i];
        d.change[i] = d.to[i] - d.from[i];
      }
    }
    if (d.speedBased) {
      float len2 = 0;
      int n = IsQuat(d.prop) ? 1 : d.dims;
      for (int i = 0; i < n; ++i)
        if (IsQuat(d.prop) || (d.mask & (1 << i))) len2 += d.change[i] * d.change[i];
      float speed = d.duration;
      d.duration = speed > 0 ? std::sqrt(len2) / speed : 0.f;
    }
  }
  Fire(d, &Data::onStart);
}

void RenderTween(Data& d, int loopIndex, float loopPos) {
  if (d.prop == Prop::None) return;
  float t = d.duration > 0 ? loopPos / d.duration : 1.f;
  if (d.loopType == LoopType::Yoyo && (loopIndex & 1)) t = 1.f - t;
  float e = Evaluate(d.ease, t);
  float v[4];
  if (IsQuat(d.prop)) {
    Put(v, Quaternion::Slerp(Q(d.from), Q(d.to), e));
  } else if (d.prop == Prop::LocalRotateAdd) {
    Put(v, Q(d.from) * Quaternion::Euler(d.change[0] * e, d.change[1] * e, d.change[2] * e));
  } else {
    float base = d.loopType == LoopType::Incremental ? static_cast<float>(loopIndex) : 0.f;
    // The end value exactly at the end, whatever float rounding makes of from + change.
    if (e == 1.f && base == 0.f) for (int i = 0; i < 4; ++i) v[i] = d.to[i];
    else for (int i = 0; i < 4; ++i) v[i] = d.from[i] + d.change[i] * (base + e);
  }
  Write(d, v);
}

void ChildGoto(uint32_t index, float t);

// Places the parts of a sequence at position `cur` of its timeline, walking from where they were.
void SeqGoto(Data& d, float cur) {
  float prev = d.seqPos;
  d.seqPos = cur;
  if (cur >= prev) {
    for (size_t i = 0; i < d.items.size(); ++i) {
      SeqItem& item = d.items[i];
      if (item.child == kNone) {
        if (prev < item.start && item.start <= cur && item.callback) {
          std::function<void()> fn = item.callback;
          fn();
          if (!d.alive) return;
        }
        continue;
      }
      if (cur < item.start) continue;
      float ct = cur - item.start;
      ChildGoto(item.child, ct + 1e-5f >= item.full ? item.full : ct);  // float drift must not stop a part short
      if (!d.alive) return;
    }
  } else {
    for (size_t i = d.items.size(); i-- > 0;) {
      SeqItem& item = d.items[i];
      if (item.child == kNone || prev <= item.start) continue;
      float ct = cur - item.start;
      ChildGoto(item.child, ct <= 1e-5f ? 0.f : std::min(ct, item.full));
      if (!d.alive) return;
    }
  }
}

void RenderAt(Data& d) {
  bool backward = d.loopType == LoopType::Yoyo && (d.loopsDone & 1);
  float visual = backward ? d.duration - d.loopPos : d.loopPos;
  if (d.isSequence) SeqGoto(d, visual);
  else RenderTween(d, d.loopsDone, d.loopPos);
}

void BeginLoop(Data& d) {
  if (!d.isSequence) return;
  if (d.loopType == LoopType::Yoyo) {
    if (!(d.loopsDone & 1)) d.seqPos = -1;  // forward again: callbacks at the start run again
    return;
  }
  SeqGoto(d, 0);  // rewind every part to its start value, last part first
  if (d.alive) d.seqPos = -1;
}

// Moves a started tween forward by dt through its loops; sets `finished` at the end of the last loop.
void Forward(Data& d, float dt) {
  int spins = 0;
  while (d.alive) {
    float target = d.loopPos + dt;
    // Frame times summed in floats drift a little: an end reached within 10 µs is reached.
    if (target + 1e-5f < d.duration) {
      d.loopPos = target;
      RenderAt(d);
      return;
    }
    dt = std::max(0.f, target - d.duration);
    d.loopPos = d.duration;
    RenderAt(d);
    if (!d.alive) return;
    ++d.loopsDone;
    Fire(d, &Data::onStep);
    if (!d.alive) return;
    if (d.loops >= 0 && d.loopsDone >= d.loops) {
      d.finished = true;
      return;
    }
    d.loopPos = 0;
    BeginLoop(d);
    if (d.duration <= 0) {
      // A zero-length loop repeated forever: one loop per step, never a spin.
      if (d.loops < 0 || !std::isfinite(dt)) {
        if (d.loops < 0) return;
        continue;
      }
    }
    if (++spins > 3 && std::isfinite(dt) && d.duration > 0 && dt > d.duration) {
      // A long stall crosses many loops: skip the ones that would only be overwritten.
      int skip = static_cast<int>(dt / d.duration) - 1;
      if (d.loops >= 0) skip = std::min(skip, d.loops - d.loopsDone - 1);
      if (skip > 0) {
        if (d.loopType == LoopType::Yoyo) skip &= ~1;  // keep the direction
        d.loopsDone += skip;
        dt -= static_cast<float>(skip) * d.duration;
      }
    }
  }
}

float FullLength(const Data& d) {
  int loops = d.loops < 0 ? 1 : d.loops;
  return d.delay + d.duration * static_cast<float>(loops);
}

// Places a part of a sequence at position t of its own timeline (delay included).
void ChildGoto(uint32_t index, float ct) {
  Data& c = At(index);
  if (!c.alive) return;
  if (c.started && ct == c.childT) return;
  float prevT = c.childT;
  c.childT = ct;
  float t = ct - c.delay;
  if (t < 0) {
    if (!c.started) return;
    t = 0;
  }
  if (!c.started) {
    Startup(c);
    if (!c.alive) return;
  }
  int loops = c.loops < 1 ? 1 : c.loops;
  if (c.isSequence && ct >= prevT) {
    float done = static_cast<float>(c.loopsDone) * c.duration + c.loopPos;
    if (t > done || c.loopsDone == 0) {
      c.finished = false;
      Forward(c, std::max(0.f, t - done));
    }
  } else {
    int li = c.duration > 0 ? std::min(static_cast<int>(t / c.duration), loops - 1) : loops - 1;
    c.loopsDone = li;
    c.loopPos = c.duration > 0 ? std::min(t - static_cast<float>(li) * c.duration, c.duration) : 0.f;
    c.finished = false;
    RenderAt(c);
  }
  if (!c.alive) return;
  Fire(c, &Data::onUpdate);
  float full = FullLength(c);
  if (c.alive && ct >= full && prevT < full) Fire(c, &Data::onComplete);
}

void Finish(uint32_t index) {
  Data& d = At(index);
  Fire(d, &Data::onComplete);
  if (d.alive && d.finished) KillNow(index, true);
}

void Advance(uint32_t index, float dt) {
  Data& d = At(index);
  if (d.hasTarget && !d.target) {
    KillNow(index, true);  // the animated object is gone, even while paused
    return;
  }
  if (!d.playing || d.finished) return;
  if (d.delayLeft > 0) {
    d.delayLeft -= dt;
    if (d.delayLeft > 1e-5f) return;
    dt = -d.delayLeft;
    d.delayLeft = 0;
  }
  if (!d.started) {
    Startup(d);
    if (!d.alive) return;
  }
  Forward(d, dt);
  if (!d.alive) return;
  Fire(d, &Data::onUpdate);
  if (d.alive && d.finished) Finish(index);
}

void CompleteNow(uint32_t index) {
  Data& d = At(index);
  if (!d.alive || d.finished || d.parent != kNone) return;
  if (d.hasTarget && !d.target) {
    KillNow(index, true);
    return;
  }
  d.delayLeft = 0;
  if (!d.started) {
    Startup(d);
    if (!d.alive) return;
  }
  if (d.loops < 0) {
    // An endless loop completes at the end of the loop it is in.
    d.loopPos = d.duration;
    RenderAt(d);
    d.finished = true;
  } else {
    Forward(d, std::numeric_limits<float>::infinity());
  }
  if (!d.alive) return;
  Fire(d, &Data::onUpdate);
  if (d.alive) Finish(index);
}

bool Matches(const Data& d, const Object* target) {
  return d.alive && d.parent == kNone && target && (d.key == target || d.owner == target);
}

template <typename Fn> int ForTarget(const Object* target, Fn&& fn) {
  Pool& p = P();
  int n = 0;
  ++p.updating;  // releases wait until the walk is over
  for (size_t i = 0; i < p.active.size(); ++i) {
    TweenId id = p.active[i];
    Data* d = Lookup(id);
    if (d && Matches(*d, target)) {
      fn(id.index, *d);
      ++n;
    }
  }
  --p.updating;
  FlushReleases();
  return n;
}

}  // namespace

Data* Lookup(TweenId id) {
  Pool& p = P();
  if (id.index >= p.count) return nullptr;
  Data& d = At(id.index);
  return d.alive && d.generation == id.generation ? &d : nullptr;
}

TweenId Create(Prop prop, uint8_t dims, Object* target, const Object* owner, const float* to, float duration) {
  EnsureHook();
  uint32_t index = Allocate();
  Data& d = At(index);
  d.prop = prop;
  d.dims = dims;
  d.mask = static_cast<uint8_t>((1u << dims) - 1u);
  if (IsQuat(prop) || prop == Prop::LocalRotateAdd) d.mask = 0xF;  // a rotation is written whole
  for (int i = 0; i < 4; ++i) d.to[i] = to ? to[i] : 0.f;
  d.duration = std::max(0.f, duration);
  if (target) {
    d.target = Ref<Object>(target);
    d.hasTarget = true;
    d.key = target;
  }
  d.owner = owner;
  TweenId id{index, d.generation};
  P().active.push_back(id);
  return id;
}

bool IsActive(TweenId id) { return Lookup(id) != nullptr; }
bool IsPlaying(TweenId id) {
  Data* d = Lookup(id);
  return d && d->playing && !d->finished;
}
float Duration(TweenId id, bool includeLoops) {
  Data* d = Lookup(id);
  if (!d) return 0;
  if (!includeLoops) return d->duration;
  if (d->loops < 0) return std::numeric_limits<float>::infinity();
  return d->duration * static_cast<float>(d->loops);
}
float Elapsed(TweenId id, bool includeLoops) {
  Data* d = Lookup(id);
  if (!d) return 0;
  return includeLoops ? static_cast<float>(d->loopsDone) * d->duration + d->loopPos : d->loopPos;
}
int CompletedLoops(TweenId id) {
  Data* d = Lookup(id);
  return d ? d->loopsDone : 0;
}
void SetEase(TweenId id, Ease e) {
  if (Data* d = Lookup(id)) d->ease = e;
}
void SetLoops(TweenId id, int loops, LoopType type) {
  Data* d = Lookup(id);
  if (!d || d->locked) return;
  d->loops = loops < 0 ? -1 : std::max(loops, 1);
  d->loopType = type;
}
void SetDelay(TweenId id, float seconds) {
  Data* d = Lookup(id);
  if (!d || d->started) return;
  d->delay = d->delayLeft = std::max(0.f, seconds);
}
void SetUpdate(TweenId id, bool unscaled) {
  if (Data* d = Lookup(id)) d->unscaled = unscaled;
}
void SetRelative(TweenId id, bool relative) {
  Data* d = Lookup(id);
  if (d && !d->started) d->relative = relative;
}
void SetSpeedBased(TweenId id, bool speedBased) {
  Data* d = Lookup(id);
  if (d && !d->started && d->parent == kNone) d->speedBased = speedBased;
}
void SetTarget(TweenId id, Object* target) {
  Data* d = Lookup(id);
  if (!d) return;
  d->key = target;
  if (!d->hasTarget && target) {
    d->target = Ref<Object>(target);
    d->hasTarget = true;
  }
}
void SetCallback(TweenId id, Callback which, std::function<void()> fn) {
  Data* d = Lookup(id);
  if (!d) return;
  switch (which) {
    case Callback::Start: d->onStart = std::move(fn); break;
    case Callback::Update:
      // It may be the callback running now: keep that one alive until the step is over.
      if (P().updating) P().retired.push_back(std::move(d->onUpdate));
      d->onUpdate = std::move(fn);
      break;
    case Callback::StepComplete: d->onStep = std::move(fn); break;
    case Callback::Complete: d->onComplete = std::move(fn); break;
    case Callback::Kill: d->onKill = std::move(fn); break;
  }
}
void Kill(TweenId id, bool complete) {
  Data* d = Lookup(id);
  if (!d || d->parent != kNone) return;
  ++P().updating;
  if (complete) CompleteNow(id.index);
  if (Lookup(id)) KillNow(id.index, true);
  --P().updating;
  FlushReleases();
}
void Complete(TweenId id) {
  if (!Lookup(id)) return;
  ++P().updating;
  CompleteNow(id.index);
  --P().updating;
  FlushReleases();
}
void Pause(TweenId id) {
  Data* d = Lookup(id);
  if (d && d->parent == kNone) d->playing = false;
}
void Play(TweenId id) {
  Data* d = Lookup(id);
  if (d && d->parent == kNone) d->playing = true;
}
void Restart(TweenId id) {
  Data* d = Lookup(id);
  if (!d || d->parent != kNone) return;
  ++P().updating;
  struct Done { ~Done() { --P().updating; FlushReleases(); } } done;
  if (d->started) {
    if (d->isSequence) {
      d->loopsDone = 0;
      SeqGoto(*d, 0);
      if (!d->alive) return;
      d->seqPos = -1;
    } else {
      RenderTween(*d, 0, 0);
    }
  }
  d->loopsDone = 0;
  d->loopPos = 0;
  d->delayLeft = d->delay;
  d->finished = false;
  d->playing = true;
}

}  // namespace lb::tween_detail

namespace lb {

using namespace tween_detail;

namespace {

Data* OpenSequence(TweenId id) {
  Data* d = Lookup(id);
  if (!d || !d->isSequence) return nullptr;
  if (d->locked) {
    Log::Warning("A sequence that has started cannot take new parts");
    return nullptr;
  }
  return d;
}

// Takes a tween out of the frame's list into the sequence at `at`; false when it cannot join.
bool Adopt(Data& seq, TweenId seqId, Tween t, float at) {
  Data* c = Lookup(t.id());
  if (!c || c->parent != kNone || t.id() == seqId || c->started) {
    Log::Warning("A tween that is inactive, started or already in a sequence cannot join one");
    return false;
  }
  if (c->loops < 0) c->loops = 1;
  c->speedBased = false;
  c->parent = seqId.index;
  c->playing = true;
  SeqItem item;
  item.start = at;
  item.full = FullLength(*c);
  item.child = t.id().index;
  // Parts stay in start order, so a later part wins over an earlier one on the same property.
  auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), at,
                              [](float a, const SeqItem& it) { return a < it.start; });
  seq.items.insert(pos, std::move(item));
  seq.lastStart = at;
  seq.duration = std::max(seq.duration, at + FullLength(*c));
  return true;
}

void AddCallback(Data& seq, float at, std::function<void()> fn) {
  SeqItem item;
  item.start = at;
  item.callback = std::move(fn);
  auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), at,
                              [](float a, const SeqItem& it) { return a < it.start; });
  seq.items.insert(pos, std::move(item));
  seq.duration = std::max(seq.duration, at);
}

void Shift(Data& seq, float by) {
  for (SeqItem& item : seq.items) item.start += by;
  seq.duration += by;
  seq.lastStart += by;
}

}  // namespace

Sequence Sequence::Append(Tween t) const {
  if (Data* d = OpenSequence(id_)) Adopt(*d, id_, t, d->duration);
  return *this;
}
Sequence Sequence::Join(Tween t) const {
  if (Data* d = OpenSequence(id_)) Adopt(*d, id_, t, d->lastStart);
  return *this;
}
Sequence Sequence::Insert(float atSeconds, Tween t) const {
  if (Data* d = OpenSequence(id_)) Adopt(*d, id_, t, std::max(0.f, atSeconds));
  return *this;
}
Sequence Sequence::Prepend(Tween t) const {
  Data* d = OpenSequence(id_);
  Data* c = Lookup(t.id());
  if (!d || !c) return *this;
  float len = FullLength(*c);
  Shift(*d, len);
  if (!Adopt(*d, id_, t, 0)) Shift(*d, -len);
  return *this;
}
Sequence Sequence::AppendCallback(std::function<void()> fn) const {
  if (Data* d = OpenSequence(id_)) AddCallback(*d, d->duration, std::move(fn));
  return *this;
}
Sequence Sequence::InsertCallback(float atSeconds, std::function<void()> fn) const {
  if (Data* d = OpenSequence(id_)) AddCallback(*d, std::max(0.f, atSeconds), std::move(fn));
  return *this;
}
Sequence Sequence::AppendInterval(float seconds) const {
  if (Data* d = OpenSequence(id_)) d->duration += std::max(0.f, seconds);
  return *this;
}
Sequence Sequence::PrependInterval(float seconds) const {
  if (Data* d = OpenSequence(id_)) Shift(*d, std::max(0.f, seconds));
  return *this;
}

namespace {
template <typename T, int N>
Tween ValueTween(std::function<T()> get, std::function<void(T)> set, const float (&to)[4], float duration,
                 void (*toFloats)(const T&, float*), T (*fromFloats)(const float*)) {
  TweenId id = Create(Prop::Custom, N, nullptr, nullptr, to, duration);
  Data& d = *Lookup(id);
  d.get = [get = std::move(get), toFloats](float* out) { if (get) toFloats(get(), out); };
  d.set = [set = std::move(set), fromFloats](const float* v) { if (set) set(fromFloats(v)); };
  return Tween(id);
}
}  // namespace

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  float v[4] = {to};
  return ValueTween<float, 1>(std::move(get), std::move(set), v, duration,
      [](const float& x, float* o) { o[0] = x; }, [](const float* v2) { return v2[0]; });
}
Tween Tweens::To(std::function<int()> get, std::function<void(int)> set, int to, float duration) {
  float v[4] = {static_cast<float>(to)};
  Tween t = ValueTween<int, 1>(std::move(get), std::move(set), v, duration,
      [](const int& x, float* o) { o[0] = static_cast<float>(x); },
      [](const float* v2) { return static_cast<int>(std::lround(v2[0])); });
  Lookup(t.id())->roundToInt = true;
  return t;
}
Tween Tweens::To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration) {
  float v[4] = {to.x, to.y};
  return ValueTween<Vector2, 2>(std::move(get), std::move(set), v, duration,
      [](const Vector2& x, float* o) { o[0] = x.x; o[1] = x.y; },
      [](const float* v2) { return Vector2{v2[0], v2[1]}; });
}
Tween Tweens::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration) {
  float v[4] = {to.x, to.y, to.z};
  return ValueTween<Vector3, 3>(std::move(get), std::move(set), v, duration,
      [](const Vector3& x, float* o) { o[0] = x.x; o[1] = x.y; o[2] = x.z; },
      [](const float* v2) { return Vector3{v2[0], v2[1], v2[2]}; });
}
Tween Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
  float v[4] = {to.r, to.g, to.b, to.a};
  return ValueTween<Color, 4>(std::move(get), std::move(set), v, duration,
      [](const Color& x, float* o) { o[0] = x.r; o[1] = x.g; o[2] = x.b; o[3] = x.a; },
      [](const float* v2) { return Color{v2[0], v2[1], v2[2], v2[3]}; });
}

Tween Tweens::Delay(float duration) {
  return Tween(Create(Prop::None, 1, nullptr, nullptr, nullptr, duration));
}

Sequence Tweens::NewSequence() {
  TweenId id = Create(Prop::None, 1, nullptr, nullptr, nullptr, 0);
  Data& d = *Lookup(id);
  d.isSequence = true;
  d.ease = Ease::Linear;
  return Sequence(id);
}

int Tweens::Kill(const Object* target, bool complete) {
  return ForTarget(target, [complete](uint32_t index, Data& d) {
    if (complete) CompleteNow(index);
    if (d.alive) KillNow(index, true);
  });
}
int Tweens::Complete(const Object* target) {
  return ForTarget(target, [](uint32_t index, Data&) { CompleteNow(index); });
}
int Tweens::Pause(const Object* target) {
  return ForTarget(target, [](uint32_t, Data& d) { d.playing = false; });
}
int Tweens::Play(const Object* target) {
  return ForTarget(target, [](uint32_t, Data& d) { d.playing = true; });
}
bool Tweens::IsTweening(const Object* target) {
  for (TweenId id : P().active)
    if (Data* d = Lookup(id); d && Matches(*d, target) && !d->finished) return true;
  return false;
}
int Tweens::KillAll(bool complete) {
  Pool& p = P();
  int n = 0;
  ++p.updating;
  for (size_t i = 0; i < p.active.size(); ++i) {
    TweenId id = p.active[i];
    Data* d = Lookup(id);
    if (!d || d->parent != kNone) continue;
    if (complete) CompleteNow(id.index);
    if (Lookup(id)) KillNow(id.index, true);
    ++n;
  }
  --p.updating;
  FlushReleases();
  return n;
}
int Tweens::ActiveCount() {
  int n = 0;
  for (TweenId id : P().active)
    if (Data* d = Lookup(id); d && d->parent == kNone) ++n;
  return n;
}
void Tweens::Reserve(int tweens) {
  Pool& p = P();
  while (p.count < static_cast<uint32_t>(std::max(0, tweens))) Grow();
  p.active.reserve(p.count);
  p.pendingRelease.reserve(p.count);
}

void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
  Pool& p = P();
  ++p.updating;
  // Tweens started while this runs wait for the next frame.
  size_t n = p.active.size();
  for (size_t i = 0; i < n; ++i) {
    TweenId id = p.active[i];
    Data* d = Lookup(id);
    if (!d || d->parent != kNone) continue;
    // Started earlier in this same frame: the frame's time passed before it existed.
    float dt = d->bornFrame == p.frame && p.frame >= 0 ? 0.f : (d->unscaled ? unscaledDeltaTime : deltaTime);
    Advance(id.index, dt);
  }
  --p.updating;
  // Drop finished, killed and adopted entries, keeping the order of the others.
  size_t w = 0;
  for (size_t r = 0; r < p.active.size(); ++r) {
    Data* d = Lookup(p.active[r]);
    if (d && d->parent == kNone) p.active[w++] = p.active[r];
  }
  p.active.resize(w);
  FlushReleases();
}

}  // namespace lb
