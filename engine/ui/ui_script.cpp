/*
 * Turns script text into checked commands and then plays them against the live UI, a frame at a
 * time. ParseScript validates names, word counts and numbers up front, so Start can convert the
 * arguments of built-in commands without testing them again. Step first ticks the action in
 * progress; once that ends, it hands further commands to Start until one leaves a new action
 * behind. Touches, text and keys go out through Input, and the state of the screen comes back from
 * ui_probe. Fail keeps the first error, and that ends the run.
 */
#include "engine/ui/ui_script.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <sstream>
#include <utility>

#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/render/render_device.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_probe.h"

namespace lb {

namespace {

// Carriage return is in the set so that lines ending in CRLF parse like plain ones. A string of
// nothing but blanks gives "".
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

struct Token {
  std::string text;
  bool quoted = false;
};

// A quote opens a quoted word only at the start of a word: `"a b" c` gives two tokens, while `x"a
// b"` splits at the blank into `x"a` and `b"`. On an unclosed quote, `out` keeps the tokens found
// so far.
bool Tokenize(const std::string& s, std::vector<Token>& out, std::string& why) {
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t') { ++i; continue; }
    Token t;
    if (s[i] == '"') {
      const size_t end = s.find('"', i + 1);
      if (end == std::string::npos) {
        why = "unclosed quote";
        return false;
      }
      t.text = s.substr(i + 1, end - i - 1);
      t.quoted = true;
      i = end + 1;
    } else {
      const size_t end = s.find_first_of(" \t", i);
      t.text = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? s.size() : end;
    }
    out.push_back(std::move(t));
  }
  return true;
}

// The conversion must use up the whole string: "12" passes, "12px" stops at 'p' and fails, and
// "1.5" fails as an integer because strtol stops at the dot.
bool IsNumber(const std::string& s, bool integer = false) {
  if (s.empty()) return false;
  char* end = nullptr;
  if (integer) {
    (void)std::strtol(s.c_str(), &end, 10);
  } else {
    (void)std::strtod(s.c_str(), &end);
  }
  return end && *end == '\0';
}

// Text that is no number gives 0 here, so callers depend on ParseScript having checked the
// argument first.
float Num(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

// Argument shapes: how many words, which are numbers, and whether the rest is one text.
struct Shape {
  const char* name;
  int minArgs, maxArgs;  // -1: a text of any length (at least one word)
  const char* numbers;   // per argument: 'n' number, 'i' integer, '-' any
};

// An empty `numbers` skips the number check altogether; "-n" leaves the first argument free and
// wants a number as the second.
const Shape kShapes[] = {
    {"wait", 1, 1, "n"},      {"wait-scene", 1, 2, "-n"}, {"tap", 1, 2, "-i"},   {"tap-text", 1, -1, ""},
    {"reveal", 1, -1, ""},    {"drag", 5, 5, "nnnnn"},    {"type", 1, -1, ""},   {"clear", 0, 0, ""},
    {"key", 1, 1, "-"},       {"shot", 1, 1, "-"},        {"expect", 1, -1, ""}, {"expect-no", 1, -1, ""},
    {"dump", 0, 0, ""},
};

// The result points into the static table, so it stays valid; null means the name is not built in.
const Shape* FindShape(const std::string& name) {
  for (const Shape& s : kShapes)
    if (name == s.name) return &s;
  return nullptr;
}

// "tap-text TEXT [K]": a trailing integer is K unless the text is quoted or is that number alone.
void TextAndIndex(const ScriptCommand& c, std::string& text, int& k) {
  k = 0;
  text = c.rest;
  // Two words are needed before the last can be an index, so `tap-text 5` looks for the text "5".
  // A wholly quoted `"Level 2"` is a single word and keeps its number too.
  if (c.args.size() >= 2 && IsNumber(c.args.back(), true)) {
    k = std::atoi(c.args.back().c_str());
    const std::string& raw = c.rest;
    // `New Game 2` has three words, so the raw text is cut at the last "2" and trimmed to `New
    // Game`. With two words the first is taken as tokenized, its quotes already gone.
    text = c.args.size() == 2 ? c.args[0] : Trim(raw.substr(0, raw.rfind(c.args.back())));
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  }
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Parsing stops at the first bad line. The commands before it are still in the result, so a caller
// has to look at `errorLine` before running them.
ScriptParse ParseScript(const std::string& text, const std::vector<std::string>& extraCommands) {
  ScriptParse out;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    // "#" starts a comment, except inside quotes.
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '"') quoted = !quoted;
      if (raw[i] == '#' && !quoted) {
        raw.resize(i);
        break;
      }
    }
    // Trimming comes after the comment is cut, so a line holding only a comment ends up empty and
    // is skipped, though it still counts in the line number.
    const std::string l = Trim(raw);
    if (l.empty()) continue;
    ScriptCommand c;
    c.line = line;
    const size_t sp = l.find_first_of(" \t");
    c.name = l.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : Trim(l.substr(sp));
    std::vector<Token> tokens;
    std::string why;
    if (!Tokenize(rest, tokens, why)) {
      out.errorLine = line;
      out.error = why;
      return out;
    }
    for (auto& t : tokens) c.args.push_back(t.text);
    // Only a single quoted word loses its quotes here. Anything else keeps the raw text, with
    // inner quotes and spacing as typed.
    c.rest = tokens.size() == 1 && tokens[0].quoted ? tokens[0].text : rest;
    // A built-in name is held to its shape even if it is also listed in `extraCommands`; names
    // that are only extra get no argument check.
    const Shape* shape = FindShape(c.name);
    const bool extra = std::find(extraCommands.begin(), extraCommands.end(), c.name) != extraCommands.end();
    if (!shape && !extra) {
      out.errorLine = line;
      out.error = "unknown command \"" + c.name + "\"";
      return out;
    }
    if (shape) {
      const int n = static_cast<int>(c.args.size());
      const bool tooMany = shape->maxArgs >= 0 && n > shape->maxArgs;
      if (n < shape->minArgs || tooMany) {
        out.errorLine = line;
        out.error = c.name + " takes " +
                    (shape->maxArgs < 0 ? std::string("a text")
                     : shape->minArgs == shape->maxArgs ? std::to_string(shape->minArgs) + " argument(s)"
                                                         : std::to_string(shape->minArgs) + " to " + std::to_string(shape->maxArgs) + " arguments");
        return out;
      }
      for (int i = 0; i < n && shape->numbers[0]; ++i) {
        // Arguments past the end of `numbers` count as '-', so they may be anything.
        const char kind = i < static_cast<int>(std::strlen(shape->numbers)) ? shape->numbers[i] : '-';
        if (kind != '-' && !IsNumber(c.args[static_cast<size_t>(i)], kind == 'i')) {
          out.errorLine = line;
          out.error = c.name + ": \"" + c.args[static_cast<size_t>(i)] + "\" is not a" + (kind == 'i' ? "n integer" : " number");
          return out;
        }
      }
    }
    out.commands.push_back(std::move(c));
  }
  return out;
}

// One command in progress: tick() runs after every frame until it answers true; a failure
// is a non-empty `why`.
struct ScriptRunner::Action {
  std::function<bool(std::string& why)> tick;
};

ScriptRunner::ScriptRunner(std::string file, std::vector<ScriptCommand> commands, Hooks hooks)
    : file_(std::move(file)), commands_(std::move(commands)), hooks_(std::move(hooks)) {
  // The default printer flushes each line, so output is not left in the buffer when the process
  // ends abruptly.
  if (!hooks_.print) hooks_.print = [](const std::string& l) {
    std::printf("%s\n", l.c_str());
    std::fflush(stdout);
  };
  if (!hooks_.scene) hooks_.scene = [] { return SceneManager::GetActiveScene().name; };
}

ScriptRunner::~ScriptRunner() = default;

// The first failure stands: later calls, and calls after a normal finish, change nothing. Step
// advances `next_` before it starts a command, so the line to blame is at `next_ - 1`; before the
// first command it is reported as 0.
void ScriptRunner::Fail(const std::string& why) {
  if (failed() || finished_) return;
  const int line = next_ > 0 && next_ <= commands_.size() ? commands_[next_ - 1].line : 0;
  error_ = "script " + file_ + " line " + std::to_string(line) + ": " + why;
  action_.reset();
}

bool ScriptRunner::Step() {
  if (finished_ || failed()) return false;
  for (;;) {
    if (action_) {
      std::string why;
      const bool done = action_->tick(why);
      // The reason is tested before the result, so a tick that sets `why` fails the script
      // whatever it returns.
      if (!why.empty()) {
        Fail(why);
        return false;
      }
      if (!done) return true;
      action_.reset();
    }
    if (next_ >= commands_.size()) {
      finished_ = true;
      return false;
    }
    // Moving `next_` on before Start lets a failure inside Start name this command's line.
    const ScriptCommand& c = commands_[next_++];
    if (!Start(c)) return false;
    // What a command started goes into the next frame; checks run on at once.
    if (action_) return true;
  }
}

namespace {

// A press and release where a finger would put them.
struct Finger {
  // The last position is remembered because the release is sent where the finger was last, not
  // where it went down.
  Vector2 at;
  void Down(Vector2 canvas) { at = canvas; Input::InjectPointerDown(ui_probe::CanvasToScreen(canvas)); }
  void Move(Vector2 canvas) { at = canvas; Input::InjectPointerMove(ui_probe::CanvasToScreen(canvas)); }
  void Up() { Input::InjectPointerUp(ui_probe::CanvasToScreen(at)); }
};

// Being the selected object is not enough; the field must also report that it is focused.
InputField* FocusedField() {
  GameObject* go = EventSystem::current()->currentSelectedGameObject();
  auto* f = go ? go->GetComponent<InputField>() : nullptr;
  return f && f->isFocused() ? f : nullptr;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is two bytes but counts
// as one.
size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (unsigned char ch : s) {
    // A lead or ASCII byte opens a new character and continuation bytes join the last one. The
    // empty test covers text that begins with a continuation byte, where back() would have nothing
    // to refer to.
    if ((ch & 0xC0) != 0x80 || out.empty()) out.emplace_back();
    out.back() += static_cast<char>(ch);
  }
  return out;
}

// A tap: down now, up after a frame, done after another.
std::function<bool(std::string&)> TapAt(Vector2 canvas) {
  auto finger = std::make_shared<Finger>();
  finger->Down(canvas);
  // The counter is shared because std::function may copy the closure, and all copies must see the
  // same progress.
  auto step = std::make_shared<int>(0);
  return [finger, step](std::string&) {
    if ((*step)++ == 0) {
      finger->Up();
      return false;
    }
    return true;
  };
}

// The scroll view drawn on top, its viewport's visible rectangle, and the object list.
struct TopScroll {
  ScrollRect* scroll = nullptr;
  Rect view;
};

TopScroll FindTopScroll(const std::vector<UiObject>& all) {
  TopScroll best;
  // Starting at -1 with a `<=` test means that on equal orders the first one listed wins and
  // negative orders are passed over.
  int bestOrder = -1;
  for (const UiObject& o : all) {
    auto* s = o.go->GetComponent<ScrollRect>();
    if (!s || !s->isActiveAndEnabled() || !s->content || o.order <= bestOrder) continue;
    best.scroll = s;
    // The scroll view's own visible rectangle serves until its viewport is found in the list.
    best.view = o.visible;
    bestOrder = o.order;
    if (RectTransform* vp = s->viewport.Get())
      for (const UiObject& v : all)
        if (v.go == vp->gameObject()) best.view = v.visible;
  }
  return best;
}

bool Inside(const Rect& inner, const Rect& outer) {
  // Half a unit of slack absorbs rounding: an edge 0.4 outside still counts as inside, one 0.6
  // outside does not.
  const float e = 0.5f;
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.xMax() <= outer.xMax() + e && inner.yMax() <= outer.yMax() + e;
}

// The object's `rect`, not its `visible` part, has to fit the view, so text that is partly cut off
// does not count as revealed.
bool Revealed(const std::vector<UiObject>& all, const std::string& text, const Rect& view) {
  for (const UiObject& o : all)
    if (o.text && o.text->find(text) != std::string::npos && Inside(o.rect, view)) return true;
  return false;
}

}  // namespace

// Has three outcomes: false after a recorded failure, true with `action_` set for work that spans
// frames, and true without it for a command already done, which lets Step go on in the same frame.
bool ScriptRunner::Start(const ScriptCommand& c) {
  auto fail = [this](const std::string& why) {
    Fail(why);
    return false;
  };
  auto instant = [](std::function<bool(std::string&)> fn) { return std::make_unique<Action>(Action{std::move(fn)}); };

  if (c.name == "wait") {
    const double until = Time::unscaledTimeAsDouble() + Num(c.args[0]);
    // The small tolerance keeps a rounding error in the summed frame times from costing an extra
    // frame.
    action_ = instant([until](std::string&) { return Time::unscaledTimeAsDouble() >= until - 1e-6; });
  } else if (c.name == "wait-scene") {
    const std::string name = c.args[0];
    const float limit = c.args.size() > 1 ? Num(c.args[1]) : 30.f;
    const double until = Time::unscaledTimeAsDouble() + limit;
    auto scene = hooks_.scene;
    action_ = instant([name, limit, until, scene](std::string& why) {
      // The name is compared before the deadline, so a scene that arrives on the very last frame
      // still counts.
      if (scene() == name) return true;
      if (Time::unscaledTimeAsDouble() >= until) {
        char buf[64];
        // %g prints 30 as "30" and 2.5 as "2.5", without the trailing zeros of std::to_string.
        std::snprintf(buf, sizeof buf, "%g", limit);
        why = "scene \"" + name + "\" did not come within " + buf + " s (the active scene is \"" + scene() + "\")";
      }
      return false;
    });
  } else if (c.name == "tap" || c.name == "tap-text") {
    std::string what;
    int k = 0;
    if (c.name == "tap") {
      what = c.args[0];
      k = c.args.size() > 1 ? std::atoi(c.args[1].c_str()) : 0;
    } else {
      TextAndIndex(c, what, k);
    }
    const auto all = ui_probe::VisibleObjects();
    const UiObject* o = c.name == "tap" ? ui_probe::FindTappable(all, what, k) : ui_probe::FindTappableByText(all, what, k);
    if (!o) {
      const char* kind = c.name == "tap" ? "named " : "showing ";
      return fail("no tappable object " + std::string(kind) + Quote(what) + (k ? " number " + std::to_string(k) : "") + " on screen");
    }
    // Aims at the centre of the visible part, so an object half cut off by a mask is still touched
    // where it shows.
    action_ = instant(TapAt(o->visible.center()));
  } else if (c.name == "drag") {
    // The arguments are start x, start y, distance x, distance y and seconds; the second pair is
    // an offset, not an end point.
    const Vector2 from{Num(c.args[0]), Num(c.args[1])}, by{Num(c.args[2]), Num(c.args[3])};
    const float seconds = std::max(0.f, Num(c.args[4]));
    auto finger = std::make_shared<Finger>();
    finger->Down(from);
    auto t = std::make_shared<float>(0.f);
    auto released = std::make_shared<bool>(false);
    action_ = instant([finger, from, by, seconds, t, released](std::string&) {
      // The tick after the release ends the command, which gives the release a frame of its own.
      // With 1 second and frames of 0.25, four ticks move, the fourth also lets go, and the fifth
      // finishes.
      if (*released) return true;
      *t += Time::unscaledDeltaTime();
      // Zero seconds makes the whole move in the first tick and avoids dividing by zero.
      const float f = seconds <= 0 ? 1.f : std::min(1.f, *t / seconds);
      finger->Move(from + by * f);
      if (f >= 1.f) {
        finger->Up();
        *released = true;
      }
      return false;
    });
  } else if (c.name == "reveal") {
    const std::string text = c.rest;
    struct State {
      int dir = 1;          // 1 towards the end, -1 back
      int drags = 0;
      int frame = 0;        // frames into the current drag
      int still = 0;        // frames the content has not moved after the release
      Vector2 before{};     // content position when the drag began
      Vector2 last{};
      Ref<ScrollRect> scroll;
      Rect view;
      Finger finger;
      Vector2 from, to;
      bool dragging = false;
    };
    auto st = std::make_shared<State>();
    const int limit = revealDragLimit;
    // Works as a loop of drags: look for the text, press, move, hold, let go, wait for the content
    // to settle, then look again. `dragging` tells whether a tick begins a drag or continues one.
    action_ = instant([st, text, limit](std::string& why) {
      const auto all = ui_probe::VisibleObjects();
      if (!st->dragging) {
        TopScroll top = FindTopScroll(all);
        if (!top.scroll) {
          why = "no scroll view on screen to reveal " + Quote(text);
          return false;
        }
        // Checked before any press, so text that is already in view costs no drag.
        if (Revealed(all, text, top.view)) return true;
        st->scroll = top.scroll;
        st->view = top.view;
        // A finger moves the content half a window per drag: up (or left) towards the end.
        const Vector2 c = top.view.center();
        const bool vertical = top.scroll->vertical;
        // A quarter of the window on each side of the centre: with a height of 800 the finger
        // travels from 200 on one side to 200 on the other, 400 in all.
        const Vector2 half = vertical ? Vector2{0, top.view.height * 0.25f} : Vector2{top.view.width * 0.25f, 0};
        st->from = c + half * static_cast<float>(st->dir);
        st->to = c - half * static_cast<float>(st->dir);
        st->before = top.scroll->content->anchoredPosition();
        st->finger.Down(st->from);
        st->dragging = true;
        st->frame = 0;
        st->still = 0;
        ++st->drags;
        return false;
      }
      ScrollRect* s = st->scroll.Get();
      // The scroll view is held through a Ref across frames because the scene may destroy it in
      // the middle of a drag.
      if (!s || !s->content) {
        why = "the scroll view went away while revealing " + Quote(text);
        return false;
      }
      // Fifteen frames of moving, fifteen of holding still (so no fling is left), then let go.
      ++st->frame;
      if (st->frame <= 15) {
        st->finger.Move(Vector2::Lerp(st->from, st->to, static_cast<float>(st->frame) / 15.f));
        return false;
      }
      if (st->frame <= 30) return false;
      if (st->frame == 31) {
        st->finger.Up();
        st->last = s->content->anchoredPosition();
        return false;
      }
      const Vector2 now = s->content->anchoredPosition();
      st->still = Vector2::Distance(now, st->last) < 0.01f ? st->still + 1 : 0;
      st->last = now;
      // Two still frames in a row mean the content has settled. The cap at frame 120 keeps content
      // that never rests from holding up the script.
      if (st->still < 2 && st->frame < 120) return false;
      st->dragging = false;
      if (Revealed(all, text, st->view)) return true;
      // A whole drag that moved the content by less than one unit means it is at its end. In the
      // backward direction that means both ends have been tried, so the search fails.
      if (Vector2::Distance(now, st->before) < 1.f) {
        // At the end: go back the other way once.
        if (st->dir < 0) {
          why = "no object showing " + Quote(text) + " came into view";
          return false;
        }
        st->dir = -1;
        // The count starts over on turning round, so the limit holds for each direction
        // separately.
        st->drags = 0;
      }
      if (st->drags >= limit) why = "no object showing " + Quote(text) + " came into view within " + std::to_string(limit) + " drags";
      return false;
    });
  } else if (c.name == "type") {
    if (!FocusedField()) return fail("no input field has the focus to type into");
    auto chars = std::make_shared<std::vector<std::string>>(Characters(c.rest));
    auto i = std::make_shared<size_t>(0);
    action_ = instant([chars, i](std::string&) {
      // One character a frame: the field changes (and tells its listeners) once for each.
      if (*i >= chars->size()) return true;
      Input::InjectText((*chars)[(*i)++]);
      return false;
    });
    // The first character goes out at once and the ticks send the rest: for "abc", Start sends a,
    // two ticks send b and c, and the third tick ends the command.
    if (!chars->empty()) Input::InjectText((*chars)[(*i)++]);
  } else if (c.name == "clear") {
    InputField* f = FocusedField();
    if (!f) return fail("no input field has the focus to clear");
    Ref<InputField> field(f);
    // Two spare presses beyond the character count: "abc" gets up to five backspaces, and if text
    // is still left on the sixth tick the command fails.
    auto left = std::make_shared<size_t>(CharCount(f->text()) + 2);
    action_ = instant([field, left](std::string& why) {
      if (!field) {
        why = "the input field went away while clearing it";
        return false;
      }
      if (field->text().empty()) return true;
      if ((*left)-- == 0) {
        why = "the input field did not empty";
        return false;
      }
      Input::InjectKey("backspace");
      return false;
    });
  } else if (c.name == "key") {
    Input::InjectKey(c.args[0]);
    auto once = std::make_shared<bool>(false);
    // std::exchange returns the old value, so the first tick answers false and the second true,
    // leaving the key a full frame to take effect.
    action_ = instant([once](std::string&) { return std::exchange(*once, true); });
  } else if (c.name == "shot") {
    const std::string file = c.args[0];
    // Remembers whether this command opened the renderer, so that it closes only what it opened
    // itself, even if saving fails.
    const bool opened = !render::IsOpen();
    if (opened && !render::UseOffscreen(1080, 1920)) return fail("cannot render offscreen for " + file);
    auto once = std::make_shared<bool>(false);
    action_ = instant([file, opened, once](std::string& why) {
      // The frame after the renderer opened is the first one drawn.
      if (!std::exchange(*once, true)) return false;
      if (!render::SaveScreenshot(file)) why = "cannot write " + file;
      if (opened) render::Close();
      return true;
    });
  } else if (c.name == "expect" || c.name == "expect-no") {
    const auto all = ui_probe::VisibleObjects();
    const UiObject* o = ui_probe::FindText(all, c.rest);
    if (c.name == "expect" && !o) return fail("no visible text contains " + Quote(c.rest));
    if (c.name == "expect-no" && o) return fail("visible text " + Quote(*o->text) + " (" + o->path + ") contains " + Quote(c.rest));
  } else if (c.name == "dump") {
    hooks_.print(ui_probe::DumpJson(ui_probe::VisibleObjects(), ++dumps_, hooks_.scene()));
  } else {
    Custom run;
    std::string why;
    // A hook that refuses without giving a reason still gets a message naming the command.
    if (!hooks_.start || !hooks_.start(c, run, why)) return fail(why.empty() ? "cannot run " + c.name : why);
    // A hook that leaves `done` empty has finished already, so no action is made and the next
    // command follows at once.
    if (run.done) action_ = instant([run](std::string& w) { return run.done(w); });
  }
  return true;
}

}  // namespace lb
