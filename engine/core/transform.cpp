/*
 * Computes poses in the transform tree and the anchored layout of rectangles within it. Setters
 * change local values and mark the subtree stale; the world matrix is rebuilt on the next read,
 * pulling fresh matrices from the ancestors first. World-space setters convert into the parent's
 * space and then go through the local setters, so a rectangle can turn the position into its
 * anchored form. Reparenting also carries scene membership and active state down the moved
 * subtree.
 */
#include "engine/core/transform.h"

#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"

#include <algorithm>

namespace lb {

void Transform::SetLocalPosition(Vector3 p) { localPosition_ = p; Touch(); }
void Transform::SetLocalRotation(Quaternion q) { localRotation_ = q; Touch(); }
void Transform::SetLocalScale(Vector3 s) { localScale_ = s; Touch(); }

Matrix4x4 Transform::LocalMatrix() const { return Matrix4x4::TRS(localPosition_, localRotation_, localScale_); }

// Asking the parent first cleans the whole chain above, which keeps the rule that a clean
// transform has no dirty ancestor.
const Matrix4x4& Transform::localToWorldMatrix() const {
  if (worldDirty_) {
    world_ = parent_ ? parent_->localToWorldMatrix() * LocalMatrix() : LocalMatrix();
    worldDirty_ = false;
  }
  return world_;
}

void Transform::MarkDirty() {
  if (worldDirty_) return;
  worldDirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

// The counter is shared by all transforms, so a number is not handed out twice. Descendants get
// new numbers too, because their chain of ancestors has changed as well.
void Transform::NewAncestry() {
  std::vector<Transform*> stack{this};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->hierarchyVersion_ = nextHierarchyVersion_++;
    for (Transform* c : t->children_) stack.push_back(c);
  }
}

Vector3 Transform::position() const {
  const Matrix4x4& m = localToWorldMatrix();
  return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
}

// Goes through the virtual SetLocalPosition, which a RectTransform overrides to update its
// anchored position.
void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quaternion q) { SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q); }

// A plain product of the local scales up the chain; rotations between them are left out, so skew
// does not show in it.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

// The local variant turns d by the world rotation only, so scale does not stretch the distance
// moved.
void Transform::Translate(Vector3 d, bool worldSpace) {
  if (worldSpace) SetPosition(position() + d);
  else SetPosition(position() + TransformDirection(d));
}

void Transform::Rotate(Vector3 euler) { SetLocalRotation(localRotation_ * Quaternion::Euler(euler)); }

void Transform::LookAt(Vector3 target) {
  Vector3 f = (target - position()).Normalized();
  // A target at this position gives no direction, so the rotation is kept.
  if (f.SqrMagnitude() < 1e-12f) return;
  float yaw = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
  // The clamp keeps rounding just past 1 from making asin return NaN. A target straight up has f =
  // (0, 1, 0), which gives pitch -90 and yaw 0.
  float pitch = -std::asin(Mathf::Clamp(f.y, -1.f, 1.f)) * Mathf::Rad2Deg;
  SetRotation(Quaternion::Euler(pitch, yaw, 0));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::SetParent(Transform* np, bool worldPositionStays) {
  if (np == parent_) return;
  for (Transform* p = np; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose has to be read before the links change, since it is derived from the old
  // parent.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = np;
  if (np) np->children_.push_back(this);
  Touch();
  NewAncestry();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = np ? np->lossyScale() : Vector3::One();
    // A world scale of 2 under a parent scale of 4 becomes a local 0.5; with a parent scale near
    // zero the value is taken undivided.
    auto safe = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    SetLocalScale({safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)});
  }
  GameObject* go = gameObject();
  // Scene membership follows the root.
  int scene = np ? np->gameObject()->scene_ : go->scene_;
  std::vector<Transform*> stack{this};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject()->scene_ = scene;
    for (Transform* c : t->children_) stack.push_back(c);
  }
  // Comes last, because activation callbacks run from here and should see the new parent and
  // scene.
  go->UpdateActiveInHierarchy(np ? np->gameObject()->activeInHierarchy() : true);
}

// Walks one name per step and follows the first match without backtracking. An empty path ends
// where it began and gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->name() == part && !c->gameObject()->IsDestroying()) { next = c; break; }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* a) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == a) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  // Taken out first, so index counts places among the other siblings: moving A to 1 in [A, B, C]
  // gives [B, A, C].
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  Touch();
}

void Transform::SetAsLastSibling() {
  // The size is one past the last valid place, and SetSiblingIndex clamps it.
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::DetachChildren() {
  // A copy, because SetParent removes each child from children_ during the loop.
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

// ---- RectTransform ----

Rect RectTransform::ParentRect() const {
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
  return {0, 0, 0, 0};
}

// sizeDelta_ is added to the span between the anchors. A parent 200 wide, anchors 0.25 to 0.75 and
// a sizeDelta of 10 give a width of 110; with pivot 0.5, x is -55, as the origin is the pivot.
Rect RectTransform::rect() const {
  Vector2 size = sizeDelta_;
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) {
    Rect pr = p->rect();
    size.x += pr.width * (anchorMax_.x - anchorMin_.x);
    size.y += pr.height * (anchorMax_.y - anchorMin_.y);
  }
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference(const Rect& pr) const {
  // Where the pivot sits when anchoredPosition is zero, in the parent's local space.
  Vector2 amin{pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y};
  Vector2 amax{pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y};
  return {amin.x + (amax.x - amin.x) * pivot_.x, amin.y + (amax.y - amin.y) * pivot_.y};
}

// x and y come from the anchors and anchoredPosition_; localPosition_ supplies only z.
Matrix4x4 RectTransform::LocalMatrix() const {
  Vector2 ref = dynamic_cast<const RectTransform*>(parent()) ? AnchorReference(ParentRect()) : Vector2{};
  Vector3 lp{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, localPosition_.z};
  return Matrix4x4::TRS(lp, localRotation(), localScale());
}

void RectTransform::SetLocalPosition(Vector3 p) {
  Vector2 ref = dynamic_cast<const RectTransform*>(parent()) ? AnchorReference(ParentRect()) : Vector2{};
  anchoredPosition_ = {p.x - ref.x, p.y - ref.y};
  localPosition_ = {p.x, p.y, p.z};
  Touch();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }

// Moves the lower corner and keeps the upper one. With size 100, pivot 0.5 and position 0, raising
// the minimum from -50 to -30 gives size 80 and position 10, so the maximum stays at 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  sizeDelta_ = sizeDelta_ - d;
  anchoredPosition_ = anchoredPosition_ + Vector2::Scale(d, Vector2{1 - pivot_.x, 1 - pivot_.y});
  Touch();
}

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2{1 - pivot_.x, 1 - pivot_.y});
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  sizeDelta_ = sizeDelta_ + d;
  anchoredPosition_ = anchoredPosition_ + Vector2::Scale(d, pivot_);
  Touch();
}

// Solves rect() for sizeDelta: a wanted 150 in a parent of 200 with anchors 0 to 1 stores -50.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  float parentSize = 0;
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) {
    Rect pr = p->rect();
    parentSize = axis == 0 ? pr.width * (anchorMax_.x - anchorMin_.x) : pr.height * (anchorMax_.y - anchorMin_.y);
  }
  if (axis == 0) sizeDelta_.x = size - parentSize;
  else sizeDelta_.y = size - parentSize;
  Touch();
}

void RectTransform::Stretch() {
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {0, 0};
  anchoredPosition_ = {0, 0};
  Touch();
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  Rect r = rect();
  const Matrix4x4& m = localToWorldMatrix();
  out[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
  out[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
  out[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
  out[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
}

// The axis-aligned box around all four corners, since rotation can make any of them the extreme
// one.
Rect RectTransform::worldRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace lb
