#pragma once
// What the level shows, held as plain state on the level's objects. The scene content
// mirrors these into renderers and UI elements, so level logic runs and is tested
// without a display and without knowing how things are drawn.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

// Shown state that counts its changes and tells the scene content, which redraws from it.
class ViewSlot : public lb::Component {
public:
  unsigned version() const { return version_; }
  // Told after every change (the scene content redraws from it).
  std::function<void()> changed;

protected:
  void Changed() {
    ++version_;
    if (changed) changed();
  }

private:
  unsigned version_ = 1;
};

// A colour (and alpha) of a drawn thing: lane planes, tiles, images, materials.
class Tinted : public ViewSlot {
public:
  lb::Color color() const { return color_; }
  void SetColor(lb::Color c) { color_ = c; Changed(); }
  void SetAlpha(float a) { color_.a = a; Changed(); }
  // A texture shown instead of the drawn one (the miss flash); empty for the own one.
  const std::string& texture() const { return texture_; }
  void SetTexture(std::string t) { texture_ = std::move(t); Changed(); }
  // A second material's colour (long tiles draw two materials).
  lb::Color color2() const { return color2_; }
  void SetColor2(lb::Color c) { color2_ = c; Changed(); }
  // Drawn at all (the ball blinks by hiding its mesh).
  bool visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; Changed(); }

private:
  lb::Color color_{1, 1, 1, 1};
  lb::Color color2_{1, 1, 1, 0};
  std::string texture_;
  bool visible_ = true;
};

// A sprite shown by an image, by resource name, at its own size or a given one.
class SpriteSlot : public ViewSlot {
public:
  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string s) { sprite_ = std::move(s); Changed(); }
  lb::Color color() const { return color_; }
  void SetColor(lb::Color c) { color_ = c; Changed(); }
  int order() const { return order_; }
  void SetOrder(int o) { order_ = o; Changed(); }

private:
  std::string sprite_;
  lb::Color color_{1, 1, 1, 1};
  int order_ = 0;
};

// A text shown by a label.
class TextSlot : public ViewSlot {
public:
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); Changed(); }
  float fontSize() const { return fontSize_; }
  void SetFontSize(float s) { fontSize_ = s; Changed(); }

private:
  std::string text_;
  float fontSize_ = 90;
};

// A particle effect or animation that plays once when asked; counts plays so tests and
// the renderer can see it.
class EffectSlot : public lb::Component {
public:
  void Play() { ++plays_; playing_ = true; }
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  int plays() const { return plays_; }

private:
  int plays_ = 0;
  bool playing_ = false;
};
