#pragma once
// Ready-made tweens of transforms, rect transforms and anything with a colour or an alpha.
// Each tween targets the object it animates: Tweens::Kill(obj) stops it, and it ends by
// itself when the object is destroyed.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"

#include <concepts>

namespace lb {

class Transform;
class RectTransform;

// How a rotation tween turns: the short way to the end rotation, through the Euler angles
// (so 0 → 360 is a full turn), or by adding the angles to the start rotation in local axes.
enum class RotateMode { Fast, FastBeyond360, LocalAxisAdd };

Tween DOMove(Transform* t, Vector3 to, float duration);
Tween DOMoveX(Transform* t, float to, float duration);
Tween DOMoveY(Transform* t, float to, float duration);
Tween DOMoveZ(Transform* t, float to, float duration);
Tween DOLocalMove(Transform* t, Vector3 to, float duration);
Tween DOLocalMoveX(Transform* t, float to, float duration);
Tween DOLocalMoveY(Transform* t, float to, float duration);
Tween DOLocalMoveZ(Transform* t, float to, float duration);
Tween DOScale(Transform* t, Vector3 to, float duration);
Tween DOScale(Transform* t, float to, float duration);
Tween DOScaleX(Transform* t, float to, float duration);
Tween DOScaleY(Transform* t, float to, float duration);
Tween DOScaleZ(Transform* t, float to, float duration);
Tween DORotate(Transform* t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOAnchorPos(RectTransform* t, Vector2 to, float duration);
Tween DOAnchorPosX(RectTransform* t, float to, float duration);
Tween DOAnchorPosY(RectTransform* t, float to, float duration);
Tween DOSizeDelta(RectTransform* t, Vector2 to, float duration);

// Colour and alpha of anything: the owner is the object the tween belongs to (for kills
// and for ending with the object).
Tween DOColor(Object* owner, std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
Tween DOFade(Object* owner, std::function<float()> get, std::function<void(float)> set, float to, float duration);
Tween DOValue(Object* owner, std::function<float()> get, std::function<void(float)> set, float to, float duration);

// What the colour tweens can reach: color() with SetColor(Color), a `color` field (UI
// graphics, sprites, materials), or an `alpha` field or alpha()/SetAlpha (UI groups).
template <typename T>
concept HasColorAccessors = requires(T* t, Color c) {
  { t->color() } -> std::convertible_to<Color>;
  t->SetColor(c);
};
template <typename T>
concept HasColorField = !HasColorAccessors<T> && requires(T* t) {
  requires std::same_as<std::remove_cvref_t<decltype(t->color)>, Color>;
};
template <typename T>
concept HasAlphaAccessors = requires(T* t, float a) {
  { t->alpha() } -> std::convertible_to<float>;
  t->SetAlpha(a);
};
template <typename T>
concept HasAlphaField = !HasAlphaAccessors<T> && requires(T* t) {
  requires std::same_as<std::remove_cvref_t<decltype(t->alpha)>, float>;
};

namespace tween_detail {
// The object a colour tween belongs to: the one given, else obj itself when it is an engine object.
template <typename T> Object* OwnerFor(T* obj, Object* owner) {
  if (owner) return owner;
  if constexpr (std::derived_from<T, Object>) return obj;
  return nullptr;
}
}  // namespace tween_detail

// `owner`: the engine object that the tween ends with (defaults to obj when obj is one).
template <typename T>
  requires HasColorAccessors<T> || HasColorField<T>
Tween DOColor(T* obj, Color to, float duration, Object* owner = nullptr) {
  if constexpr (HasColorAccessors<T>)
    return DOColor(tween_detail::OwnerFor(obj, owner), [obj] { return Color(obj->color()); },
                   [obj](Color c) { obj->SetColor(c); }, to, duration);
  else
    return DOColor(tween_detail::OwnerFor(obj, owner), [obj] { return obj->color; }, [obj](Color c) { obj->color = c; },
                   to, duration);
}

template <typename T>
  requires HasColorAccessors<T> || HasColorField<T> || HasAlphaAccessors<T> || HasAlphaField<T>
Tween DOFade(T* obj, float to, float duration, Object* owner = nullptr) {
  Object* o = tween_detail::OwnerFor(obj, owner);
  if constexpr (HasColorAccessors<T>)
    return DOFade(o, [obj] { return Color(obj->color()).a; },
                  [obj](float a) { Color c = obj->color(); c.a = a; obj->SetColor(c); }, to, duration);
  else if constexpr (HasColorField<T>)
    return DOFade(o, [obj] { return obj->color.a; }, [obj](float a) { obj->color.a = a; }, to, duration);
  else if constexpr (HasAlphaAccessors<T>)
    return DOFade(o, [obj] { return static_cast<float>(obj->alpha()); }, [obj](float a) { obj->SetAlpha(a); }, to,
                  duration);
  else
    return DOFade(o, [obj] { return obj->alpha; }, [obj](float a) { obj->alpha = a; }, to, duration);
}

}  // namespace lb
