/*
 * Finds the collider pairs whose volumes met on the way from the last step's place to this one,
 * and tells their components when a contact begins or ends. Colliders list themselves in one
 * shared world on construction and leave it on destruction. Step takes a snapshot of the live
 * ones, sweeps each pair with a body on at least one side, and compares the result with the
 * contacts kept from the step before. That list is replaced before handlers run, so a handler that
 * asks about contacts sees the new state.
 */
#include "engine/physics/physics.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace lb {

namespace {

// a is the side with the body that found the contact; it hears of it first.
struct Pair {
  Collider* a;
  Collider* b;
  // The order of the two does not count: a contact found as (x, y) in one step and (y, x) in the
  // next is still the same one, so no exit and enter are sent for it.
  bool operator==(const Pair& o) const { return (a == o.a && b == o.b) || (a == o.b && b == o.a); }
};

struct World {
  // Not owned. Inactive colliders stay listed too; Step sorts them out with Live.
  std::vector<Collider*> colliders;
  std::vector<Pair> contacts;
};

World& W() {
  static World world;
  return world;
}

// Segment from s along r (t in [0, 1]) against a box; true when any point of it is inside.
bool SegmentHitsBox(Vector3 s, Vector3 r, Vector3 lo, Vector3 hi) {
  // t0 to t1 is the stretch of the path inside every slab looked at so far; once it is empty the
  // segment misses. On one axis with s = -3, r = 4 and a box from -1 to 1, ta = 0.5 and tb = 1, so
  // the second half of the path is inside.
  float t0 = 0.f, t1 = 1.f;
  const float sa[3] = {s.x, s.y, s.z}, ra[3] = {r.x, r.y, r.z};
  const float la[3] = {lo.x, lo.y, lo.z}, ha[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    // No motion along this axis: dividing would blow up, so the start itself must lie between the
    // two faces. With r zero on all axes the whole test becomes a point-in-box test.
    if (std::fabs(ra[i]) < 1e-12f) {
      if (sa[i] < la[i] || sa[i] > ha[i]) return false;
      continue;
    }
    float inv = 1.f / ra[i];
    float ta = (la[i] - sa[i]) * inv, tb = (ha[i] - sa[i]) * inv;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

float DistanceToBox(Vector3 p, const Aabb& b) {
  Vector3 lo = b.min(), hi = b.max();
  Vector3 q{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
  return Vector3::Distance(p, q);
}

// Does a sphere of radius rad moving from s by r touch the box?
bool SweptSphereHitsBox(Vector3 s, Vector3 r, float rad, const Aabb& box) {
  // The grown box is a cheap first test that lets too much through at the corners: with rad 1, a
  // point 0.9 beyond a corner on all three axes is inside it, yet about 1.56 away from the box.
  Aabb grown{box.center, box.extents + Vector3{rad, rad, rad}};
  if (!SegmentHitsBox(s, r, grown.min(), grown.max())) return false;
  // The distance to a box is convex along a line: narrow in on its smallest value.
  float lo = 0.f, hi = 1.f;
  // Each round keeps two thirds of the range, so 40 rounds leave about a ten-millionth of the
  // path.
  for (int i = 0; i < 40; ++i) {
    float m1 = lo + (hi - lo) / 3.f, m2 = hi - (hi - lo) / 3.f;
    if (DistanceToBox(s + r * m1, box) <= DistanceToBox(s + r * m2, box)) hi = m2;
    else lo = m1;
  }
  float best = std::min({DistanceToBox(s, box), DistanceToBox(s + r, box), DistanceToBox(s + r * lo, box)});
  return best <= rad;
}

bool SweptSphereHitsSphere(Vector3 s, Vector3 r, Vector3 c, float rad) {
  // A sphere that did not move has rr = 0; t stays 0 and the test is a plain distance check
  // without a division by zero.
  float rr = Vector3::Dot(r, r);
  float t = rr > 0 ? std::clamp(Vector3::Dot(c - s, r) / rr, 0.f, 1.f) : 0.f;
  return Vector3::Distance(s + r * t, c) <= rad;
}

// a moved from aPrev to its place now while b moved from bPrev: did they touch on the way?
bool Touch(const Collider& a, const Aabb& aPrev, const Aabb& ab, const Collider& b, const Aabb& bPrev,
           const Aabb& bb) {
  // The motion of a as seen from b, ending where both are now.
  Vector3 r = (ab.center - aPrev.center) - (bb.center - bPrev.center);
  auto* as = dynamic_cast<const SphereCollider*>(&a);
  auto* bs = dynamic_cast<const SphereCollider*>(&b);
  if (as && bs)
    return SweptSphereHitsSphere(as->worldCenter() - r, r, bs->worldCenter(), as->worldRadius() + bs->worldRadius());
  if (as) return SweptSphereHitsBox(as->worldCenter() - r, r, as->worldRadius(), bb);
  // Seen from box a, sphere b moves the opposite way, so it starts at its place now plus r and
  // travels by -r.
  if (bs) return SweptSphereHitsBox(bs->worldCenter() + r, -r, bs->worldRadius(), ab);
  // Growing b by a's extents lets a's centre stand for the whole of a, which leaves a segment
  // against a box.
  Aabb grown{bb.center, bb.extents + ab.extents};
  return SegmentHitsBox(ab.center - r, r, grown.min(), grown.max());
}

bool Live(const Collider* c) { return c && !c->IsDestroying() && c->isActiveAndEnabled(); }

void Send(const Ref<Collider>& self, const Ref<Collider>& other, bool enter) {
  Collider* c = self.Get();
  Collider* o = other.Get();
  if (!c || !o) return;
  // The receivers are gathered before any is called and held as Refs, because a handler may
  // destroy components or the other collider; both are looked up again before every call.
  std::vector<Ref<Component>> receivers;
  auto collect = [&receivers](GameObject* go) {
    for (auto& comp : go->components()) receivers.emplace_back(comp.get());
  };
  collect(c->gameObject());
  // The body's object hears of it too when the collider sits on a child, but is not gathered twice
  // when both are on one object.
  if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject() != c->gameObject()) collect(rb->gameObject());
  for (auto& ref : receivers) {
    Component* comp = ref.Get();
    o = other.Get();
    if (!comp || !o || comp->IsDestroying() || !comp->isActiveAndEnabled()) continue;
    if (enter) comp->OnTriggerEnter(o);
    else comp->OnTriggerExit(o);
  }
}

}  // namespace

bool Aabb::Intersects(const Aabb& o) const {
  return std::fabs(center.x - o.center.x) <= extents.x + o.extents.x &&
         std::fabs(center.y - o.center.y) <= extents.y + o.extents.y &&
         std::fabs(center.z - o.center.z) <= extents.z + o.extents.z;
}

Collider::Collider() { Physics::Register(this); }
Collider::~Collider() { Physics::Unregister(this); }

Rigidbody* Collider::attachedRigidbody() const {
  GameObject* go = gameObject();
  if (!go) return nullptr;
  // Looked up once per change: physics asks for every collider on every step.
  const unsigned long long hierarchy = go->transform()->hierarchyVersion();
  // A lookup that found no body is cached as well. bodySet_ starts at 0 and the version at 1, so
  // the first call looks it up.
  if (bodySet_ != Rigidbody::SetVersion() || bodyHierarchy_ != hierarchy || (body_ && body_->IsDestroying())) {
    body_ = go->GetComponentInParent<Rigidbody>(true);
    bodySet_ = Rigidbody::SetVersion();
    bodyHierarchy_ = hierarchy;
  }
  return body_;
}

Rigidbody::Rigidbody() { ++setVersion_; }
Rigidbody::~Rigidbody() { ++setVersion_; }

Aabb BoxCollider::bounds() const {
  const Matrix4x4& m = transform()->localToWorldMatrix();
  Vector3 half = size() * 0.5f;
  Vector3 e{};
  float* ep[3] = {&e.x, &e.y, &e.z};
  // Each world half extent adds up what the three local axes give to it. A size of (2, 4, 2)
  // turned 90 degrees about z has half (1, 2, 1) and gives e = (2, 1, 1).
  for (int row = 0; row < 3; ++row)
    *ep[row] = std::fabs(m.At(row, 0)) * half.x + std::fabs(m.At(row, 1)) * half.y + std::fabs(m.At(row, 2)) * half.z;
  return {m.MultiplyPoint3x4(center()), e};
}

Vector3 BoxCollider::ClosestPoint(Vector3 p) const {
  Aabb b = bounds();
  Vector3 lo = b.min(), hi = b.max();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
}

Vector3 SphereCollider::worldCenter() const { return transform()->TransformPoint(center()); }

float SphereCollider::worldRadius() const {
  Vector3 s = transform()->lossyScale();
  // A sphere stays a sphere under uneven scale: the largest axis counts, so radius 0.5 with scale
  // (1, -3, 2) gives 1.5.
  return radius_ * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

Aabb SphereCollider::bounds() const {
  float r = worldRadius();
  return {worldCenter(), {r, r, r}};
}

Vector3 SphereCollider::ClosestPoint(Vector3 p) const {
  Vector3 c = worldCenter();
  Vector3 d = p - c;
  float len = d.Magnitude();
  float r = worldRadius();
  return len <= r ? p : c + d * (r / len);
}

void Physics::Register(Collider* c) {
  W().colliders.push_back(c);
  if (Engine::HasCurrent()) Engine::Current().EnsureHook("physics", FramePhase::FixedStep, [] { Physics::Step(); });
}

void Physics::Unregister(Collider* c) {
  World& w = W();
  std::erase(w.colliders, c);
  // Contacts hold plain pointers, so those of a dying collider must go with it, or the next Step
  // would read freed memory.
  std::erase_if(w.contacts, [c](const Pair& p) { return p.a == c || p.b == c; });
}

void Physics::Step() {
  World& w = W();
  struct Entry { Collider* c; Rigidbody* rb; Aabb prev, now; };
  static std::vector<Entry> live;  // kept between steps: no allocation per step
  live.clear();
  for (Collider* c : w.colliders) {
    if (!Live(c)) {
      c->hadStep_ = false;
      continue;
    }
    Aabb now = c->bounds();
    // Just switched on or placed: nothing to sweep from.
    Aabb prev = (c->hadStep_ && !c->teleported_) ? c->prev_ : now;
    live.push_back({c, c->attachedRigidbody(), prev, now});
  }

  std::vector<Pair> touching;
  for (size_t i = 0; i < live.size(); ++i) {
    const Entry& a = live[i];
    if (!a.rb) continue;
    for (size_t j = 0; j < live.size(); ++j) {
      if (i == j) continue;
      const Entry& b = live[j];
      if (b.rb == a.rb) continue;
      // Only a pair with two bodies may be skipped here: a collider without a body never gets a
      // turn as a, so it has to be found from the other side whatever its index.
      if (b.rb && j < i) continue;  // a pair of two bodies is looked at once
      if (!a.c->isTrigger() && !b.c->isTrigger()) continue;
      // Far apart along the whole way: no closer look needed.
      Aabb reach{(a.prev.center + a.now.center) * 0.5f, a.now.extents + b.now.extents};
      Vector3 half = (a.now.center - a.prev.center) * 0.5f, bhalf = (b.now.center - b.prev.center) * 0.5f;
      reach.extents += Vector3{std::fabs(half.x) + std::fabs(bhalf.x), std::fabs(half.y) + std::fabs(bhalf.y),
                               std::fabs(half.z) + std::fabs(bhalf.z)};
      // A point is enough for b, since its extents and half its path are already part of reach.
      Aabb bmid{(b.prev.center + b.now.center) * 0.5f, {}};
      if (!reach.Intersects(bmid)) continue;
      if (Touch(*a.c, a.prev, a.now, *b.c, b.prev, b.now)) touching.push_back({a.c, b.c});
    }
  }

  // Done before any message goes out, so a Teleported() call made inside a handler holds for the
  // next step instead of being cleared here.
  for (const Entry& e : live) {
    e.c->prev_ = e.now;
    e.c->hadStep_ = true;
    e.c->teleported_ = false;
  }

  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> enters, exits;
  for (const Pair& p : touching)
    if (std::find(w.contacts.begin(), w.contacts.end(), p) == w.contacts.end()) enters.emplace_back(p.a, p.b);
  for (const Pair& p : w.contacts) {
    if (std::find(touching.begin(), touching.end(), p) != touching.end()) continue;
    // A volume switched off drops its contacts without a word.
    if (Live(p.a) && Live(p.b)) exits.emplace_back(p.a, p.b);
  }
  w.contacts = std::move(touching);

  for (auto& [a, b] : enters) {
    Send(a, b, true);
    Send(b, a, true);
  }
  for (auto& [a, b] : exits) {
    Send(a, b, false);
    Send(b, a, false);
  }
}

int Physics::ContactCount() { return static_cast<int>(W().contacts.size()); }

bool Physics::AreTouching(const Collider* a, const Collider* b) {
  // The casts only serve the comparison; nothing is written through the pointers.
  Pair p{const_cast<Collider*>(a), const_cast<Collider*>(b)};
  auto& c = W().contacts;
  return std::find(c.begin(), c.end(), p) != c.end();
}

// The colliders stay registered, so those that still touch get OnTriggerEnter again at the next
// Step.
void Physics::ResetForTests() { W().contacts.clear(); }

}  // namespace lb
