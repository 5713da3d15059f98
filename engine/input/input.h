#pragma once
// Raw input as events. SDL, bots and tests all feed the same queue, so a test or the
// autoplay bot drives the game exactly as a player's touches do. The mouse is a touch.
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace lb {

struct InputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, TextInput, Scroll, Quit, FileDrop };
  Type type = Type::PointerMove;
  // Screen pixels, origin at the bottom-left, y up.
  Vector2 position;
  int pointerId = 0;
  std::string key;   // key name such as "space", "return", "a", "escape", "backspace"
  std::string text;  // typed text (UTF-8) for TextInput; the file's path for FileDrop
  Vector2 scrollDelta;  // wheel steps for Scroll (y up is away from the user)
};

class Input {
public:
  // Queues an event for the next frame's input phase; safe to call from the main thread only.
  static void Inject(InputEvent e);
  static void InjectPointerDown(Vector2 position, int pointerId = 0);
  static void InjectPointerMove(Vector2 position, int pointerId = 0);
  static void InjectPointerUp(Vector2 position, int pointerId = 0);
  static void InjectKey(const std::string& key);  // down and up in the same frame
  static void InjectText(const std::string& utf8);
  // A file dropped on the window (SDL_DROPFILE), or by a test.
  static void InjectFileDrop(const std::string& path);
  static void InjectScroll(Vector2 position, Vector2 delta);
  // A whole drag: press at `from`, `steps` moves towards `to`, release at `to`.
  static void InjectDrag(Vector2 from, Vector2 to, int steps = 4);
  // Reads SDL's queue into ours (window runs); returns false when the window asked to quit.
  static bool PumpSdl(int frameWidth, int frameHeight);
  // A point in a window of `windowSize` (y down) as a pixel of the frame shown in it, scaled
  // to fit and centred between bars; points on the bars fall outside the frame.
  static Vector2 WindowToFrame(Vector2 point, Vector2 windowSize, Vector2 frameSize);

  // The input phase: applies queued events to the key and pointer state and hands pointer
  // events to the pointer sink (the event system). Runs first in every frame.
  static void ProcessFrame();

  // Held, went down this frame, went up this frame.
  static bool GetKey(const std::string& name);
  static bool GetKeyDown(const std::string& name);
  static bool GetKeyUp(const std::string& name);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool anyKeyDown();
  static Vector2 mousePosition();
  static int touchCount();
  static bool quitRequested();
  // Paths of the files dropped on the window this frame.
  static const std::vector<std::string>& droppedFiles();
  // Text typed this frame (for the focused input field).
  static const std::string& inputString();

  // Turns the platform's text entry (IME, on-screen keyboard) on or off.
  static void StartTextInput();
  static void StopTextInput();
  static bool isTextInputActive();

  // Where pointer, key and text events go after the state update.
  using Sink = std::function<void(const InputEvent&)>;
  static void SetSink(Sink sink);
  // Forgets all state and queued events (between tests).
  static void Reset();
  static size_t PendingCount();
};

}  // namespace lb
