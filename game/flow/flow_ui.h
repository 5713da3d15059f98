#pragma once
// Small builders for the flow screens: a screen canvas, labels whose text lives in a
// TextSlot (what the logic and the tests read) and is drawn by a UI text, panels and buttons.
#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/rect_transform.h"
#include "game/gameplay/view_slots.h"

namespace flow_ui {

// A screen-space canvas of the reference size 1080 x 1920.
lb::RectTransform* Canvas(const char* name, int sortingOrder = 0);
// Positions are from the parent's centre, in canvas units.
lb::RectTransform* Box(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size);
lb::GameObject* Panel(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, lb::Color color);
TextSlot* Label(const char* name, lb::Transform* parent, lb::Vector2 pos, const std::string& text = "", int fontSize = 64,
                lb::Color color = lb::Color::White(), lb::Vector2 size = {900, 110});
// A panel that calls onClick when tapped; its label is the returned object's TextSlot.
lb::GameObject* Button(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, lb::Color color,
                       const std::string& label, std::function<void()> onClick);
// A bar that grows to the right from its left edge as its width (size x) changes.
lb::RectTransform* Bar(const char* name, lb::Transform* parent, lb::Vector2 size, lb::Color color);

}  // namespace flow_ui
