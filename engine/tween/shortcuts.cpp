#include "engine/tween/shortcuts.h"

#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_pool.h"

namespace lb {

using tween_detail::Create;
using tween_detail::Lookup;
using tween_detail::Prop;

namespace {

const Object* OwnerOf(Object* obj) {
  if (auto* c = dynamic_cast<Component*>(obj)) return c->gameObject();
  return nullptr;
}

Tween Make(Prop prop, uint8_t dims, Transform* t, const float* to, float duration, uint8_t mask = 0) {
  TweenId id = Create(prop, dims, t, t ? t->gameObject() : nullptr, to, duration);
  if (mask) Lookup(id)->mask = mask;
  if (!t) Lookup(id)->hasTarget = true;  // nothing to animate: it ends at the next frame
  return Tween(id);
}

Tween Vec3(Prop prop, Transform* t, Vector3 v, float duration) {
  float to[4] = {v.x, v.y, v.z, 0};
  return Make(prop, 3, t, to, duration);
}

Tween Axis(Prop prop, Transform* t, int axis, float v, float duration) {
  float to[4] = {};
  to[axis] = v;
  return Make(prop, 3, t, to, duration, static_cast<uint8_t>(1u << axis));
}

Tween Rotate(bool local, Transform* t, Vector3 e, float duration, RotateMode mode) {
  Prop prop = local ? Prop::LocalRotation : Prop::Rotation;
  if (mode == RotateMode::LocalAxisAdd) prop = Prop::LocalRotateAdd;
  if (mode == RotateMode::FastBeyond360 && local) prop = Prop::LocalEuler;
  float to[4] = {e.x, e.y, e.z, 0};
  return Make(prop, 3, t, to, duration);
}

}  // namespace

Tween DOMove(Transform* t, Vector3 to, float d) { return Vec3(Prop::Position, t, to, d); }
Tween DOMoveX(Transform* t, float to, float d) { return Axis(Prop::Position, t, 0, to, d); }
Tween DOMoveY(Transform* t, float to, float d) { return Axis(Prop::Position, t, 1, to, d); }
Tween DOMoveZ(Transform* t, float to, float d) { return Axis(Prop::Position, t, 2, to, d); }
Tween DOLocalMove(Transform* t, Vector3 to, float d) { return Vec3(Prop::LocalPosition, t, to, d); }
Tween DOLocalMoveX(Transform* t, float to, float d) { return Axis(Prop::LocalPosition, t, 0, to, d); }
Tween DOLocalMoveY(Transform* t, float to, float d) { return Axis(Prop::LocalPosition, t, 1, to, d); }
Tween DOLocalMoveZ(Transform* t, float to, float d) { return Axis(Prop::LocalPosition, t, 2, to, d); }
Tween DOScale(Transform* t, Vector3 to, float d) { return Vec3(Prop::LocalScale, t, to, d); }
Tween DOScale(Transform* t, float to, float d) { return Vec3(Prop::LocalScale, t, {to, to, to}, d); }
Tween DOScaleX(Transform* t, float to, float d) { return Axis(Prop::LocalScale, t, 0, to, d); }
Tween DOScaleY(Transform* t, float to, float d) { return Axis(Prop::LocalScale, t, 1, to, d); }
Tween DOScaleZ(Transform* t, float to, float d) { return Axis(Prop::LocalScale, t, 2, to, d); }
Tween DORotate(Transform* t, Vector3 e, float d, RotateMode mode) { return Rotate(false, t, e, d, mode); }
Tween DOLocalRotate(Transform* t, Vector3 e, float d, RotateMode mode) { return Rotate(true, t, e, d, mode); }

Tween DOAnchorPos(RectTransform* t, Vector2 to, float d) {
  float v[4] = {to.x, to.y};
  return Make(Prop::AnchoredPosition, 2, t, v, d);
}
Tween DOAnchorPosX(RectTransform* t, float to, float d) {
  float v[4] = {to};
  return Make(Prop::AnchoredPosition, 2, t, v, d, 1);
}
Tween DOAnchorPosY(RectTransform* t, float to, float d) {
  float v[4] = {0, to};
  return Make(Prop::AnchoredPosition, 2, t, v, d, 2);
}
Tween DOSizeDelta(RectTransform* t, Vector2 to, float d) {
  float v[4] = {to.x, to.y};
  return Make(Prop::SizeDelta, 2, t, v, d);
}

namespace {
Tween Owned(Tween t, Object* owner) {
  if (auto* d = Lookup(t.id()); d && owner) {
    d->target = Ref<Object>(owner);
    d->hasTarget = true;
    d->key = owner;
    d->owner = OwnerOf(owner);
  }
  return t;
}
}  // namespace

Tween DOColor(Object* owner, std::function<Color()> get, std::function<void(Color)> set, Color to, float d) {
  return Owned(Tweens::To(std::move(get), std::move(set), to, d), owner);
}
Tween DOFade(Object* owner, std::function<float()> get, std::function<void(float)> set, float to, float d) {
  return Owned(Tweens::To(std::move(get), std::move(set), to, d), owner);
}
Tween DOValue(Object* owner, std::function<float()> get, std::function<void(float)> set, float to, float d) {
  return Owned(Tweens::To(std::move(get), std::move(set), to, d), owner);
}

}  // namespace lb
