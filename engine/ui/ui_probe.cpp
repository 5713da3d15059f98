/*
 * Takes a snapshot of the screen-space UI and answers name and text lookups on it. A walk from the
 * root canvases carries opacity and clip rectangle down the tree and records what shows; a raycast
 * at each handler's visible centre then decides whether it can be tapped. Lookups return pointers
 * into the caller's vector, which must stay alive and unchanged while they are used. The text
 * lookup also follows live parent links, so the recorded objects must still exist.
 */
#include "engine/ui/ui_probe.h"

#include <algorithm>
#include <regex>

#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/input/event_system.h"
#include "engine/render/render_device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace lb::ui_probe {

namespace {
constexpr float kRefW = 1080, kRefH = 1920;

// Falls back to Screen's size when rendering is not open, so the conversions work without a frame.
float ScreenW() { return static_cast<float>(render::IsOpen() ? render::FrameWidth() : Screen::width()); }
float ScreenH() { return static_cast<float>(render::IsOpen() ? render::FrameHeight() : Screen::height()); }

// Stores edges, so an intersection is just the inner maximum and minimum. Boxes that do not meet
// come out inverted: 0 to 10 with 20 to 30 gives 20 to 10, a width of -10 that HasArea rejects
// along with slivers of half a pixel or less.
struct Box {
  float x0, y0, x1, y1;
  Box Intersect(const Box& o) const { return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)}; }
  bool HasArea() const { return x1 - x0 > 0.5f && y1 - y0 > 0.5f; }
};

// Takes the extremes of all four corners, so a rotated or mirrored rectangle still gives an
// upright box.
Box ScreenBoxOf(const RectTransform* rt) {
  Vector2 c[4];
  RectTransformUtility::GetScreenCorners(rt, c);
  Box b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Vector2& p : c) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// Screen box (y up) to a canvas rectangle (origin top left).
Rect ToCanvas(const Box& b) {
  // The y axis flips, so the upper edge y1 gives the canvas top. On a 1080 x 1920 screen, y from
  // 1800 to 1900 becomes top 20 and height 100.
  Vector2 tl = ScreenToCanvas({b.x0, b.y1}), br = ScreenToCanvas({b.x1, b.y0});
  return {tl.x, tl.y, br.x - tl.x, br.y - tl.y};
}

std::string Readable(const Text& t) {
  if (!t.supportRichText) return t.text;
  // Only the listed tags are removed: "<b>5</b> <x>" becomes "5 <x>". Being static, the pattern is
  // compiled once.
  static const std::regex markup("</?(b|i|color|size|material|quad)(=[^>]*)?>");
  return std::regex_replace(t.text, markup, "");
}

// Looks only at the object's own live, enabled components, not its parents; the cast finds any
// component that implements the handler interface.
template <typename H> bool HasOwn(GameObject* go) {
  for (auto& c : go->components())
    if (!c->IsDestroying() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

bool IsInside(GameObject* go, GameObject* root) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

// Visits parents before children, as they are drawn. Opacity and clip go by value, so one branch
// cannot affect its siblings, while order is shared and numbers objects across all canvases. An
// inactive object ends its whole branch.
void Visit(Transform* t, const std::string& parentPath, float alpha, std::optional<Box> clip, const Box& screen, int& order,
           std::vector<UiObject>& out) {
  GameObject* go = t->gameObject();
  if (go->IsDestroying() || !go->activeSelf()) return;
  // Group opacities multiply: 0.5 inside 0.5 gives 0.25, but a group that ignores its parents
  // starts again from its own 0.5.
  if (auto* g = go->GetComponent<CanvasGroup>(); g && g->enabled()) alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
  const std::string path = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
  auto* rt = dynamic_cast<RectTransform*>(t);
  // A transparent object is left out itself, yet its children are still visited, because a group
  // below may ignore its parents and be opaque again.
  if (rt && alpha > 0.001f) {
    Box whole = ScreenBoxOf(rt);
    Box seen = whole.Intersect(screen);
    if (clip) seen = seen.Intersect(*clip);
    const Text* text = go->GetComponent<Text>();
    if (text && !text->enabled()) text = nullptr;
    // A text nobody can read (fully transparent) is not shown.
    const bool readable = !text || text->color.a * text->canvasRendererAlpha > 0.001f;
    if (seen.HasArea() && readable) {
      UiObject o;
      o.go = go;
      o.name = go->name();
      o.path = path;
      if (text) o.text = Readable(*text);
      o.rect = ToCanvas(whole);
      o.visible = ToCanvas(seen);
      o.order = order++;
      out.push_back(std::move(o));
    }
  }
  // The clip narrows only after the object has been recorded, so a mask limits its children and
  // not itself. Nested masks intersect.
  if (rt) {
    auto* mask = go->GetComponent<Mask>();
    auto* rmask = go->GetComponent<RectMask2D>();
    if ((mask && mask->enabled()) || (rmask && rmask->enabled())) {
      Box b = ScreenBoxOf(rt);
      clip = clip ? clip->Intersect(b) : b;
    }
  }
  for (Transform* child : t->children()) Visit(child, path, alpha, clip, screen, order, out);
}
}  // namespace

// Each axis has its own scale and y flips. On a 540 x 960 screen, canvas (100, 200) becomes x = 50
// and y = 960 - 100 = 860.
Vector2 CanvasToScreen(Vector2 c) { return {c.x * ScreenW() / kRefW, ScreenH() - c.y * ScreenH() / kRefH}; }
Vector2 ScreenToCanvas(Vector2 s) { return {s.x * kRefW / ScreenW(), (ScreenH() - s.y) * kRefH / ScreenH()}; }

std::vector<UiObject> VisibleObjects() {
  // Pending layout has to be applied first, or the walk would read rectangles from before the
  // latest changes.
  Canvas::ForceUpdateCanvases();
  std::vector<Canvas*> roots;
  for (Canvas* c : Canvas::All())
    if (!c->IsDestroying() && c->isActiveAndEnabled() && c->rectTransform() && c->isRootCanvas() &&
        c->renderMode != Canvas::RenderMode::WorldSpace)
      roots.push_back(c);
  // The stable sort leaves canvases with equal sortingOrder in the order they were listed.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<UiObject> out;
  const Box screen{0, 0, ScreenW(), ScreenH()};
  int order = 0;
  for (Canvas* c : roots) Visit(c->transform(), "", 1.f, std::nullopt, screen, order, out);

  // What a press at each object's centre reaches, from the same raycast the fingers use.
  EventSystem* es = EventSystem::current();
  std::vector<RaycastResult> hits;
  for (UiObject& o : out) {
    GameObject* go = o.go;
    const bool handler = HasOwn<IPointerClickHandler>(go) || HasOwn<IPointerDownHandler>(go);
    if (!handler) continue;
    // Probes the centre of the visible part, so a button half scrolled out of a mask is tested
    // where it shows.
    es->RaycastAll(CanvasToScreen(o.visible.center()), hits);
    GameObject* top = hits.empty() ? nullptr : hits.front().gameObject;
    // The top hit is often a child, such as a label on a button, so the object that would handle
    // the event is compared instead of the hit itself.
    o.tappable = top && (ExecuteEvents::GetEventHandler<IPointerClickHandler>(top) == go ||
                         ExecuteEvents::GetEventHandler<IPointerDownHandler>(top) == go);
  }
  return out;
}

bool NameMatches(const UiObject& o, const std::string& name) {
  if (name.empty()) return false;
  if (o.name == name || o.path == name) return true;
  // The character before the match must be a slash: "Row/Playbtn" matches "Menu/Row/Playbtn", but
  // "btn" does not match "Playbtn". The size test keeps both index calculations from wrapping
  // around.
  return o.path.size() > name.size() && o.path.compare(o.path.size() - name.size(), name.size(), name) == 0 &&
         o.path[o.path.size() - name.size() - 1] == '/';
}

void SortReadingOrder(std::vector<const UiObject*>& v) {
  std::stable_sort(v.begin(), v.end(), [](const UiObject* a, const UiObject* b) {
    // Half a unit apart counts as the same line, so rounding never reorders a row.
    if (std::abs(a->visible.y - b->visible.y) > 0.5f) return a->visible.y < b->visible.y;
    if (std::abs(a->visible.x - b->visible.x) > 0.5f) return a->visible.x < b->visible.x;
    return false;
  });
}

namespace {
// Sorts its own copy of the list. A negative k or one past the end gives null.
const UiObject* Kth(std::vector<const UiObject*> v, int k) {
  SortReadingOrder(v);
  return k >= 0 && static_cast<size_t>(k) < v.size() ? v[static_cast<size_t>(k)] : nullptr;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
}  // namespace

const UiObject* FindTappable(const std::vector<UiObject>& all, const std::string& name, int k) {
  std::vector<const UiObject*> v;
  for (const UiObject& o : all)
    if (o.tappable && NameMatches(o, name)) v.push_back(&o);
  return Kth(std::move(v), k);
}

const UiObject* FindTappableByText(const std::vector<UiObject>& all, const std::string& text, int k) {
  const std::string want = Trim(text);
  // The looser pass runs only when no object matches exactly. With buttons "Play" and "Play
  // again", asking for "Play" with k = 1 gives null, since the exact pass already found one.
  for (bool exact : {true, false}) {
    auto shows = [&](const UiObject& t) {
      if (!t.text) return false;
      return exact ? Trim(*t.text) == want : t.text->find(want) != std::string::npos;
    };
    std::vector<const UiObject*> v;
    for (const UiObject& o : all) {
      if (!o.tappable) continue;
      bool match = shows(o);
      // A button usually carries its caption in a child object, so any other visible text beneath
      // it counts as its own.
      for (const UiObject& t : all)
        if (!match && &t != &o && shows(t) && IsInside(t.go, o.go)) match = true;
      if (match) v.push_back(&o);
    }
    if (!v.empty()) return Kth(std::move(v), k);
  }
  return nullptr;
}

// Returns the first match in the given order, which for a snapshot is the one drawn earliest.
const UiObject* FindText(const std::vector<UiObject>& all, const std::string& text) {
  for (const UiObject& o : all)
    if (o.text && o.text->find(text) != std::string::npos) return &o;
  return nullptr;
}

std::string DumpJson(const std::vector<UiObject>& all, int n, const std::string& scene) {
  // The ordered type writes keys in the order they are added here.
  nlohmann::ordered_json j;
  j["dump"] = n;
  j["scene"] = scene;
  auto& objects = j["objects"] = nlohmann::ordered_json::array();
  // Keeps one decimal, so 12.34 is written as about 12.3.
  auto round = [](float f) { return std::round(f * 10.f) / 10.f; };
  for (const UiObject& o : all) {
    nlohmann::ordered_json e;
    e["name"] = o.name;
    e["path"] = o.path;
    if (o.text) e["text"] = *o.text;
    e["rect"] = {round(o.rect.x), round(o.rect.y), round(o.rect.width), round(o.rect.height)};
    e["tappable"] = o.tappable;
    objects.push_back(std::move(e));
  }
  // An indent of -1 puts everything on one line. The replace handler substitutes invalid UTF-8,
  // where the default would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace lb::ui_probe
