#pragma once
// Small builders for the flow screens: a screen canvas, labels whose text lives in a
// TextSlot (what the logic and the tests read) and is drawn by a UI text, panels and buttons.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/rect_transform.h"
#include "engine/render/texture.h"
#include "game/gameplay/view_slots.h"
#include "game/core/asset_names.h"

namespace flow_ui {

// Set by a run that will draw a picture before any window is open (a headless screenshot).
// Without a window or such a picture, screens load no pictures at all.
inline bool drawsPictures = false;
bool DrawsPictures();
// A packaged picture by resource name, or a loaded song cover as "cover:<id>"; the border
// nine-slices it. Null when nothing is drawn or the picture is missing.
std::shared_ptr<lb::Sprite> Art(const std::string& name, float border = 0);
// Shows the slot's sprite through an image on its object (fallback while it has none).
void ShowSlot(SpriteSlot* slot, const std::string& fallback = {});
// A picture at a given size; nothing is drawn when pictures are not.
lb::GameObject* Icon(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, const std::string& sprite);

// Pictures of the flow screens.
inline const char* const kButtonArt = asset_names::kButton;
inline const char* const kQuietButtonArt = asset_names::kSecondaryButton;
inline const char* const kPanelArt = asset_names::kPanel;
inline const char* const kBackdropArt = asset_names::kBackground1;

// A screen-space canvas of the reference size 1080 x 1920.
lb::RectTransform* Canvas(const char* name, int sortingOrder = 0);
// Positions are from the parent's centre, in canvas units.
lb::RectTransform* Box(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size);
// With art, the panel shows it nine-sliced (white tint); without, a plain colour.
lb::GameObject* Panel(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, lb::Color color,
                      const char* art = nullptr, float border = 48);
TextSlot* Label(const char* name, lb::Transform* parent, lb::Vector2 pos, const std::string& text = "", int fontSize = 64,
                lb::Color color = lb::Color::White(), lb::Vector2 size = {900, 110});
// A prompt that breathes: a slow swell and fade, repeated while it lives.
void Breathe(lb::GameObject* prompt, float period = 1.2f);
// A panel that calls onClick when tapped; its label is the returned object's TextSlot.
lb::GameObject* Button(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, lb::Color color,
                       const std::string& label, std::function<void()> onClick, const char* art = nullptr);
// Keeps a button's label to one line (Button does this; call again after changing its size).
void OneLine(lb::GameObject* button);
// A bar that grows to the right from its left edge as its width (size x) changes.
lb::RectTransform* Bar(const char* name, lb::Transform* parent, lb::Vector2 size, lb::Color color, const char* art = nullptr,
                       float border = 0);
inline const char* const kBarBackArt = asset_names::kProgressBar;
inline const char* const kBarFillArt = asset_names::kProgressBarFill;

}  // namespace flow_ui
