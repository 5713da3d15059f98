#pragma once
// What a person sees of the UI right now, object by object: for scripts that drive the game
// like a finger and for tests that check a screen. Positions are canvas units of the
// 1080 x 1920 reference with the origin at the top left, as a designer measures a screen.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace lb {

struct UiObject {
  GameObject* go = nullptr;
  std::string name;
  std::string path;                 // names from the canvas root down, joined by "/"
  std::optional<std::string> text;  // text objects only: what is drawn, markup stripped
  Rect rect;                        // the whole object, canvas units, origin top left
  Rect visible;                     // the part inside its masks and the screen
  bool tappable = false;            // a press at its centre reaches its own handler
  int order = 0;                    // drawing order over all canvases (later is on top)
};

namespace ui_probe {

// Canvas units (origin top left) to screen pixels (origin bottom left, y up) and back.
Vector2 CanvasToScreen(Vector2 canvas);
Vector2 ScreenToCanvas(Vector2 screen);

// Every active UI object of the screen-space canvases whose opacity after its canvas groups
// is above 0 and that shows some area inside its masks and the screen, in drawing order.
std::vector<UiObject> VisibleObjects();

// True when `name` is the object's name or the end of its path ("Row/Playbtn").
bool NameMatches(const UiObject& o, const std::string& name);
// Orders objects top to bottom, then left to right (ties keep drawing order).
void SortReadingOrder(std::vector<const UiObject*>& objects);

// The K-th (from 0, reading order) tappable object named `name`; null when there is none.
const UiObject* FindTappable(const std::vector<UiObject>& all, const std::string& name, int k);
// The K-th tappable object that shows `text` or holds a visible text object that does:
// equal texts (ignoring surrounding spaces) first, else texts that contain it.
const UiObject* FindTappableByText(const std::vector<UiObject>& all, const std::string& text, int k);
// A visible text object whose text contains `text`.
const UiObject* FindText(const std::vector<UiObject>& all, const std::string& text);

// One JSON object per visible object: name, path, text (text objects), rect, tappable.
std::string DumpJson(const std::vector<UiObject>& all, int n, const std::string& scene);

}  // namespace ui_probe
}  // namespace lb
