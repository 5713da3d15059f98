/*
 * Scrolls by changing the content's anchored position. UpdateBounds measures view and content in
 * the view's local space, and CalculateOffset tells how far a planned move must be corrected to
 * leave no gap at an edge. Drag and wheel events move the content directly; LateUpdate learns the
 * velocity during a drag, glides or springs back afterwards, and reports changes. The two boxes
 * are cached, so UpdateBounds has to run before they are read.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"

namespace lb {

namespace {
// Turns a pull past the edge into a smaller visible stretch that approaches viewSize without
// reaching it. For a view of 100, a pull of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
float RubberDelta(float overStretching, float viewSize) {
  return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize * Mathf::Sign(overStretching);
}

float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // Critically damped spring, the usual closed form.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * dt;
  float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True once the step reaches or passes the target from either side. It then lands on the target
  // and the speed becomes 0. dt must be above zero, which LateUpdate checks.
  if ((target - current > 0) == (out > target)) {
    out = target;
    speed = (out - target) / dt;
  }
  return out;
}

float Get(Vector2 v, int a) { return a == 0 ? v.x : v.y; }
void Set(Vector2& v, int a, float f) { (a == 0 ? v.x : v.y) = f; }
}  // namespace

RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::UpdateBounds() {
  RectTransform* vr = ViewRect();
  RectTransform* c = content.Get();
  if (!vr) return;
  Rect r = vr->rect();
  view_ = {{r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}};
  if (!c) {
    // Equal boxes give a zero offset, so a missing content causes no correction.
    content_ = view_;
    return;
  }
  // Content corners in the view's local space.
  Matrix4x4 toView = vr->worldToLocalMatrix() * c->localToWorldMatrix();
  Rect cr = c->rect();
  Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  // All four corners are needed, since a rotated content can have any of them as its extreme.
  for (Vector2 p : {Vector2{cr.xMin(), cr.yMin()}, Vector2{cr.xMin(), cr.yMax()}, Vector2{cr.xMax(), cr.yMax()}, Vector2{cr.xMax(), cr.yMin()}}) {
    Vector3 q = toView.MultiplyPoint3x4({p.x, p.y, 0});
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  // Content smaller than the view behaves as if it filled the view around its pivot.
  Vector2 size = hi - lo, centre = (lo + hi) * 0.5f, pivot = c->pivot();
  Vector2 vsize = view_.size();
  for (int a = 0; a < 2; ++a) {
    float excess = Get(vsize, a) - Get(size, a);
    if (excess > 0) {
      // Keeps the pivot's edge in place: content 100 high in a view of 300 with pivot y 1 has an
      // excess of 200, so the centre drops by 100 and the widened box keeps its top.
      Set(centre, a, Get(centre, a) - excess * (Get(pivot, a) - 0.5f));
      Set(size, a, Get(vsize, a));
    }
  }
  content_ = {centre - size * 0.5f, centre + size * 0.5f};
}

// delta is a move not yet made; the result is what to add to it. UpdateBounds makes the content at
// least as large as the view, so at most one edge per axis can show a gap.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 mn = content_.min + delta, mx = content_.max + delta;
  if (horizontal) {
    if (mn.x > view_.min.x) offset.x = view_.min.x - mn.x;
    else if (mx.x < view_.max.x) offset.x = view_.max.x - mx.x;
  }
  if (vertical) {
    if (mx.y < view_.max.y) offset.y = view_.max.y - mx.y;
    else if (mn.y > view_.min.y) offset.y = view_.min.y - mn.y;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vector2 p) {
  RectTransform* c = content.Get();
  if (!c) return;
  Vector2 cur = c->anchoredPosition();
  // A locked axis keeps its current value, so callers can pass both.
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) {
    c->SetAnchoredPosition(p);
    UpdateBounds();
  }
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content) return;
  UpdateBounds();
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), e.position, nullptr, &local)) return;
  // OnDrag works from these two starting points and the total pointer movement, so errors do not
  // build up from event to event.
  pointerStart_ = local;
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), e.position, nullptr, &local)) return;
  UpdateBounds();
  Vector2 position = contentStart_ + (local - pointerStart_);
  Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  // The full correction puts the content back on the edge, which is final when Clamped. Elastic
  // then gives part of it back through RubberDelta.
  position += offset;
  if (movementType == MovementType::Elastic) {
    // Past an edge the content follows the finger less and less.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view_.size().x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view_.size().y);
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerEventData::InputButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content) return;
  UpdateBounds();
  Vector2 d = e.scrollDelta;
  // Content moves up when the wheel turns towards the user, as lists do everywhere.
  d.y = -d.y;
  // A list with one scroll axis follows whichever wheel direction is stronger.
  if (vertical && !horizontal && std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
  if (horizontal && !vertical && std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
  Vector2 position = content->anchoredPosition() + d * scrollSensitivity;
  // Elastic content may be wheeled past its edge here; LateUpdate springs it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentPosition(position);
}

void ScrollRect::OnDisable() {
  // A drag left open would keep inertia and the spring switched off in LateUpdate.
  dragging_ = false;
  velocity = {};
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  UpdateBounds();
  float dt = Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset({});
  if (!dragging_ && dt > 0 && (offset != Vector2{} || velocity != Vector2{})) {
    Vector2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      if (movementType == MovementType::Elastic && Get(offset, a) != 0) {
        float speed = Get(velocity, a);
        float smooth = elasticity;
        Set(position, a, SmoothDamp(Get(position, a), Get(position, a) + Get(offset, a), speed, smooth, dt));
        // Speeds below 1 unit per second are cut to 0, so the motion comes to rest.
        if (std::fabs(speed) < 1) speed = 0;
        Set(velocity, a, speed);
      } else if (inertia) {
        // The power of dt makes the decay independent of the frame rate: at 0.135, a speed of 1000
        // falls to about 367 after half a second and 135 after a full one.
        float v = Get(velocity, a) * std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        Set(velocity, a, v);
        Set(position, a, Get(position, a) + v * dt);
      } else {
        Set(velocity, a, 0);
      }
    }
    if (movementType == MovementType::Clamped) {
      Vector2 o = CalculateOffset(position - c->anchoredPosition());
      position += o;
    }
    SetContentPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    // Must run before prevPosition_ is updated below. Blending spreads the change over several
    // frames: at dt 0.02 the velocity moves 20% towards the newest value.
    Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
    velocity = Vector2::Lerp(velocity, newVelocity, dt * 10);
  }
  bool changed = !hasPrev_ || c->anchoredPosition() != prevPosition_ || view_.min != prevView_.min || view_.max != prevView_.max ||
                 content_.min != prevContent_.min || content_.max != prevContent_.max;
  if (changed) {
    onValueChanged.Invoke(normalizedPosition());
    prevPosition_ = c->anchoredPosition();
    prevView_ = view_;
    prevContent_ = content_;
    hasPrev_ = true;
  }
}

Vector2 ScrollRect::normalizedPosition() {
  UpdateBounds();
  Vector2 out;
  for (int a = 0; a < 2; ++a) {
    float csize = Get(content_.size(), a), vsize = Get(view_.size(), a);
    // With nothing hidden there is no range to divide by, so the result is simply 0 or 1.
    if (csize <= vsize + 1e-4f) {
      Set(out, a, Get(view_.min, a) > Get(content_.min, a) ? 1.f : 0.f);
      continue;
    }
    // With a view from 0 to 100 and content from -50 to 250, this is 50 / 200 = 0.25.
    Set(out, a, (Get(view_.min, a) - Get(content_.min, a)) / (csize - vsize));
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalizedPositionAxis(v.x, 0);
  SetNormalizedPositionAxis(v.y, 1);
}

void ScrollRect::SetNormalizedPositionAxis(float v, int axis) {
  RectTransform* c = content.Get();
  if (!c) return;
  UpdateBounds();
  float hidden = Get(content_.size(), axis) - Get(view_.size(), axis);
  // The inverse of normalizedPosition: 0.25 with 200 hidden puts the content's lower edge 50 below
  // the view's.
  float targetMin = Get(view_.min, axis) - v * hidden;
  float delta = targetMin - Get(content_.min, axis);
  if (std::fabs(delta) < 0.01f) return;
  Vector2 p = c->anchoredPosition();
  Set(p, axis, Get(p, axis) + delta);
  // Written directly, not through SetContentPosition, so it also works on an axis locked against
  // scrolling.
  c->SetAnchoredPosition(p);
  UpdateBounds();
  velocity = {};
}

}  // namespace lb
