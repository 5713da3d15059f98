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

// Anything with color() and SetColor(Color): images, texts, sprites, materials.
template <typename T>
concept HasColor = requires(T* t, Color c) {
  { t->color() } -> std::convertible_to<Color>;
  t->SetColor(c);
};

template <HasColor T>
Tween DOColor(T* obj, Color to, float duration) {
  Object* owner = nullptr;
  if constexpr (std::derived_from<T, Object>) owner = obj;
  return DOColor(owner, [obj] { return Color(obj->color()); }, [obj](Color c) { obj->SetColor(c); }, to, duration);
}

template <HasColor T>
Tween DOFade(T* obj, float to, float duration) {
  Object* owner = nullptr;
  if constexpr (std::derived_from<T, Object>) owner = obj;
  return DOFade(owner, [obj] { return Color(obj->color()).a; },
                [obj](float a) { Color c = obj->color(); c.a = a; obj->SetColor(c); }, to, duration);
}

// Anything with alpha() and SetAlpha(float), such as a group of UI elements.
template <typename T>
  requires(!HasColor<T>) && requires(T* t, float a) { { t->alpha() } -> std::convertible_to<float>; t->SetAlpha(a); }
Tween DOFade(T* obj, float to, float duration) {
  Object* owner = nullptr;
  if constexpr (std::derived_from<T, Object>) owner = obj;
  return DOFade(owner, [obj] { return static_cast<float>(obj->alpha()); }, [obj](float a) { obj->SetAlpha(a); }, to,
                duration);
}

}  // namespace lb
