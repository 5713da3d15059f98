/*
 * Collects input into one queue and turns it into per-frame state that the game can poll. SDL
 * events and injected ones both go through Inject, so they behave alike from there on.
 * ProcessFrame clears the previous frame's one-frame flags, applies the queued events in order and
 * passes each to the sink. Nothing injected shows in the polled keys, pointers or text until that
 * call, so pumping has to come before it for events to count in the same frame.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <map>

#include "engine/input/event_system.h"

namespace lb {

namespace {
// held lasts from key down to key up, while down, up, typed and dropped describe one frame only.
// The mouse fields follow pointer id 0.
struct State {
  std::deque<InputEvent> queue;
  std::set<std::string> held, down, up;
  std::map<int, Vector2> pointers;  // pressed pointers by id
  bool mouseHeld = false, mouseDown = false, mouseUp = false;
  Vector2 mouse;
  std::string typed;
  std::vector<std::string> dropped;
  bool quit = false;
  bool textInput = false;
  Input::Sink sink;
};
State& S() {
  static State s;
  return s;
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters: passing tolower a negative char, as UTF-8 bytes can be, is
  // undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// SDL names keys "Space", "Return", "Left Shift"; the game asks for "space", "return", "left shift".
std::string KeyName(SDL_Keycode code) { return Lower(SDL_GetKeyName(code)); }
}  // namespace

// Only queues the event, and makes sure the hook that will drain the queue is installed.
void Input::Inject(InputEvent e) {
  EnsureInputSystem();
  S().queue.push_back(std::move(e));
}

void Input::InjectPointerDown(Vector2 p, int id) { Inject({InputEvent::Type::PointerDown, p, id, {}, {}}); }
void Input::InjectPointerMove(Vector2 p, int id) { Inject({InputEvent::Type::PointerMove, p, id, {}, {}}); }
void Input::InjectPointerUp(Vector2 p, int id) { Inject({InputEvent::Type::PointerUp, p, id, {}, {}}); }

// Both events land in the same frame, so after processing GetKeyDown and GetKeyUp are true for
// this key while GetKey is false.
void Input::InjectKey(const std::string& key) {
  Inject({InputEvent::Type::KeyDown, {}, 0, Lower(key), {}});
  Inject({InputEvent::Type::KeyUp, {}, 0, Lower(key), {}});
}

void Input::InjectText(const std::string& utf8) { Inject({InputEvent::Type::TextInput, {}, 0, {}, utf8}); }
void Input::InjectFileDrop(const std::string& path) { Inject({InputEvent::Type::FileDrop, {}, 0, {}, path}); }

void Input::InjectScroll(Vector2 position, Vector2 delta) {
  InputEvent e{InputEvent::Type::Scroll, position, 0, {}, {}};
  e.scrollDelta = delta;
  Inject(e);
}

void Input::InjectDrag(Vector2 from, Vector2 to, int steps) {
  InjectPointerDown(from);
  steps = std::max(1, steps);
  // Counting from 1 skips the start point and ends exactly on the target: 4 steps from x 0 to 100
  // move to 25, 50, 75 and 100. The clamp above rules out a division by zero.
  for (int i = 1; i <= steps; ++i) InjectPointerMove(Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
  InjectPointerUp(to);
}

// Undoes the centred letterbox. A 500x250 frame in a 1000x1000 window has scale 2 and bars of 250
// above and below, so window point (500, 500) becomes (250, 125). A point inside a bar falls
// outside the frame, for example y 100 gives -75. An empty size returns the point unchanged.
Vector2 Input::WindowToFrame(Vector2 point, Vector2 windowSize, Vector2 frameSize) {
  if (windowSize.x <= 0 || windowSize.y <= 0 || frameSize.x <= 0 || frameSize.y <= 0) return point;
  float scale = std::min(windowSize.x / frameSize.x, windowSize.y / frameSize.y);
  Vector2 bars{(windowSize.x - frameSize.x * scale) / 2, (windowSize.y - frameSize.y * scale) / 2};
  return {(point.x - bars.x) / scale, (point.y - bars.y) / scale};
}

bool Input::PumpSdl(int frameWidth, int frameHeight) {
  SDL_Event ev;
  // An SDL renderer with a logical size hands us frame pixels already; a GL window shows
  // the frame letterboxed and reports window points.
  auto flip = [frameWidth, frameHeight](Uint32 windowId, float x, float y) {
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (w && !SDL_GetRenderer(w)) {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(w, &ww, &wh);
      Vector2 p = WindowToFrame({x, y}, {static_cast<float>(ww), static_cast<float>(wh)},
                                {static_cast<float>(frameWidth), static_cast<float>(frameHeight)});
      x = p.x;
      y = p.y;
    }
    // SDL counts y downwards from the top and the frame counts upwards: with a height of 600, y
    // 100 becomes 500.
    return Vector2{x, static_cast<float>(frameHeight) - y};
  };
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT: Inject({InputEvent::Type::Quit, {}, 0, {}, {}}); break;
      // Not only the last window's quit event: a window's own close button ends the run too.
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) Inject({InputEvent::Type::Quit, {}, 0, {}, {}});
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL can also report touches as mouse events under this special id, and those are left
        // out here.
        if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
          InjectPointerDown(flip(ev.button.windowID, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
          InjectPointerUp(flip(ev.button.windowID, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which != SDL_TOUCH_MOUSEID) InjectPointerMove(flip(ev.motion.windowID, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
        break;
      case SDL_KEYDOWN:
        // The system's auto-repeat is dropped, so holding a key queues one key down.
        if (!ev.key.repeat) Inject({InputEvent::Type::KeyDown, {}, 0, KeyName(ev.key.keysym.sym), {}});
        break;
      case SDL_KEYUP: Inject({InputEvent::Type::KeyUp, {}, 0, KeyName(ev.key.keysym.sym), {}}); break;
      case SDL_TEXTINPUT: InjectText(ev.text.text); break;
      case SDL_DROPFILE:
        if (ev.drop.file) {
          InjectFileDrop(ev.drop.file);
          // SDL leaves freeing the path to the receiver. The event already holds its own string
          // copy by now.
          SDL_free(ev.drop.file);
        }
        break;
      case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        // The pointer position is asked for separately, since the scroll needs a place to find its
        // target.
        SDL_GetMouseState(&mx, &my);
        float lx = static_cast<float>(mx), ly = static_cast<float>(my);
        // The wheel reports window pixels; the frame may be scaled inside the window.
        if (SDL_Window* w = SDL_GetWindowFromID(ev.wheel.windowID))
          if (SDL_Renderer* r = SDL_GetRenderer(w)) SDL_RenderWindowToLogical(r, mx, my, &lx, &ly);
        InjectScroll(flip(ev.wheel.windowID, lx, ly), {ev.wheel.preciseX, ev.wheel.preciseY});
        break;
      }
      default: break;
    }
  }
  // The flag is set by ProcessFrame, so a quit pumped just now still returns true here and shows
  // on a later call.
  return !S().quit;
}

// Must run once per frame: a second run would wipe the one-frame flags before the game had read
// them.
void Input::ProcessFrame() {
  State& s = S();
  s.down.clear();
  s.up.clear();
  s.mouseDown = s.mouseUp = false;
  s.typed.clear();
  s.dropped.clear();
  // Events injected while handlers run belong to the next frame.
  std::deque<InputEvent> events;
  events.swap(s.queue);
  for (const InputEvent& e : events) {
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        s.pointers[e.pointerId] = e.position;
        s.mouse = e.position;
        if (e.pointerId == 0) { s.mouseHeld = true; s.mouseDown = true; }
        break;
      case InputEvent::Type::PointerMove:
        // Only pressed pointers are tracked, so a hovering mouse does not raise touchCount.
        if (s.pointers.count(e.pointerId)) s.pointers[e.pointerId] = e.position;
        if (e.pointerId == 0) s.mouse = e.position;
        break;
      case InputEvent::Type::PointerUp:
        s.pointers.erase(e.pointerId);
        if (e.pointerId == 0) { s.mouse = e.position; s.mouseHeld = false; s.mouseUp = true; }
        break;
      case InputEvent::Type::KeyDown:
        // A key already held does not count as newly pressed, even if another key down arrives
        // without a key up between.
        if (!s.held.count(e.key)) s.down.insert(e.key);
        s.held.insert(e.key);
        break;
      case InputEvent::Type::KeyUp:
        s.held.erase(e.key);
        s.up.insert(e.key);
        break;
      case InputEvent::Type::TextInput: s.typed += e.text; break;
      case InputEvent::Type::Scroll: break;
      case InputEvent::Type::Quit: s.quit = true; break;
      case InputEvent::Type::FileDrop: s.dropped.push_back(e.text); break;
    }
    // Called after the state is updated, so a handler that polls Input sees the effect of this
    // event and those before it, but not of later ones in the same frame.
    if (s.sink) s.sink(e);
  }
}

// Names are compared in lower case, as they were stored. Asking also installs the hook, so polling
// works in a game that has made no event system.
bool Input::GetKey(const std::string& name) {
  EnsureInputSystem();
  return S().held.count(Lower(name)) > 0;
}
bool Input::GetKeyDown(const std::string& name) {
  EnsureInputSystem();
  return S().down.count(Lower(name)) > 0;
}
bool Input::GetKeyUp(const std::string& name) { return S().up.count(Lower(name)) > 0; }
// Only button 0 is tracked, so other numbers give false.
bool Input::GetMouseButton(int b) { return b == 0 && S().mouseHeld; }
bool Input::GetMouseButtonDown(int b) { return b == 0 && S().mouseDown; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && S().mouseUp; }
bool Input::anyKeyDown() { return !S().down.empty() || S().mouseDown; }
Vector2 Input::mousePosition() { return S().mouse; }
int Input::touchCount() { return static_cast<int>(S().pointers.size()); }
bool Input::quitRequested() { return S().quit; }
// Returns the live list, which the next ProcessFrame empties, so a caller that needs the paths
// longer must copy them.
const std::vector<std::string>& Input::droppedFiles() { return S().dropped; }
const std::string& Input::inputString() { return S().typed; }
void Input::StartTextInput() {
  // The flag is kept even when SDL video is not running, so isTextInputActive also answers in
  // offscreen runs.
  S().textInput = true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}
void Input::StopTextInput() {
  S().textInput = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}
bool Input::isTextInputActive() { return S().textInput; }
void Input::SetSink(Sink sink) { S().sink = std::move(sink); }
size_t Input::PendingCount() { return S().queue.size(); }

// Drops queued events, held keys and the quit flag, but carries the sink across so that dispatch
// stays connected.
void Input::Reset() {
  Sink keep = std::move(S().sink);
  S() = State{};
  S().sink = std::move(keep);
}

}  // namespace lb
