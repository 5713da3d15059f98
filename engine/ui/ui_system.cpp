// The canvas pass: places root canvases, runs layout, walks each canvas in hierarchy order
// (groups, masks, nested canvases) to draw its graphics, and answers pointer raycasts from
// the same walk so that what is hit is what is seen on top.
#include <algorithm>
#include <optional>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/game_object.h"
#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/shadow.h"

namespace lb {

namespace {
// A static inside a function is built on first use, so a canvas constructed during static
// initialisation still finds the list. The pointers are not owned: the Canvas constructor adds
// them and the destructor removes them.
std::vector<Canvas*>& Canvases() {
  static std::vector<Canvas*> c;
  return c;
}
std::vector<Graphic*>& Graphics() {
  static std::vector<Graphic*> g;
  return g;
}

// Without an open renderer the size comes from Screen, so layout and raycasts work with nothing
// being drawn.
float ScreenW() { return static_cast<float>(render::IsOpen() ? render::FrameWidth() : Screen::width()); }
float ScreenH() { return static_cast<float>(render::IsOpen() ? render::FrameHeight() : Screen::height()); }

// Screen rectangle, y up, as min/max.
struct Box {
  // The upper edges are exclusive, so boxes that touch do not both contain the shared edge.
  // Intersecting boxes that lie apart gives x1 < x0 or y1 < y0; such a box contains no point, and
  // DrawItems skips it.
  float x0, y0, x1, y1;
  bool Contains(Vector2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
  Box Intersect(const Box& o) const { return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)}; }
};

// How canvas-local points reach the screen: an affine map, or the world camera's projection.
struct Projector {
  // `screen` is used only while `camera` is null; once a camera is set, its projection takes over.
  Matrix4x4 screen;           // overlay: canvas world -> screen pixels
  const Camera* camera = nullptr;  // world-space canvases
  Vector2 Project(const Matrix4x4& world, Vector2 p) const {
    if (!camera) {
      Vector3 s = (screen * world).MultiplyPoint3x4({p.x, p.y, 0});
      return {s.x, s.y};
    }
    Vector3 s = camera->WorldToScreenPoint(world.MultiplyPoint3x4({p.x, p.y, 0}));
    return {s.x, s.y};
  }
};

// One drawable with everything inherited on the way down already worked out, so drawing and hit
// testing need not climb the hierarchy again. `particle` tells which type `comp` may be cast to.
struct Item {
  Component* comp = nullptr;
  bool particle = false;
  Matrix4x4 world;
  float alpha = 1;
  std::optional<Box> clip;
  bool blocks = true;
  int canvasRank = 0;
  int depth = 0;
  bool drawGraphic = true;
};

struct CanvasEntry {
  Canvas* canvas;
  int stage;  // 0: backdrop of a camera, 1: world space, 2: overlay
  Projector proj;
};

// Takes the bounds of the four projected corners, so a rotated rectangle gets a larger upright
// box: a 100 by 100 square turned by 45 degrees clips to about 141 by 141.
Box ScreenBox(const Projector& pr, const Matrix4x4& world, const Rect& r) {
  Vector2 c[4] = {pr.Project(world, {r.xMin(), r.yMin()}), pr.Project(world, {r.xMin(), r.yMax()}),
                  pr.Project(world, {r.xMax(), r.yMax()}), pr.Project(world, {r.xMax(), r.yMin()})};
  Box b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (auto& p : c) {
    b.x0 = std::min(b.x0, p.x); b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x); b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// Walks parents before children. Alpha, blocking and clip are passed by value, so a change affects
// only the subtree below; `depth` is a reference and keeps counting across the whole canvas, so
// later items lie on top.
void Visit(Transform* t, Transform* root, const Projector& pr, float alpha, bool blocks, std::optional<Box> clip, int rank,
           int& depth, std::vector<Item>& out) {
  GameObject* go = t->gameObject();
  // activeSelf is enough here because an inactive ancestor inside the canvas has already ended the
  // walk.
  if (go->IsDestroying() || !go->activeSelf()) return;
  if (t != root)
    if (auto* c = go->GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) return;  // drawn in its own slot
  if (auto* g = go->GetComponent<CanvasGroup>(); g && g->enabled()) {
    // Groups multiply: 0.5 inside 0.5 shows at 0.25. One that ignores its parents starts again
    // from its own alpha, and can also turn blocking back on below a group that turned it off.
    if (g->ignoreParentGroups) {
      alpha = g->alpha;
      blocks = g->blocksRaycasts;
    } else {
      alpha *= g->alpha;
      blocks = blocks && g->blocksRaycasts;
    }
  }
  auto* rt = dynamic_cast<RectTransform*>(t);
  const Matrix4x4& world = t->localToWorldMatrix();
  Mask* mask = go->GetComponent<Mask>();
  if (mask && !mask->enabled()) mask = nullptr;
  RectMask2D* rmask = go->GetComponent<RectMask2D>();
  if (rmask && !rmask->enabled()) rmask = nullptr;
  // Each drawn thing of this object, at the next depth.
  auto item = [&](Component* comp, bool itemBlocks) {
    Item it;
    it.comp = comp;
    it.world = world;
    it.alpha = alpha;
    it.clip = clip;
    it.blocks = itemBlocks;
    it.canvasRank = rank;
    it.depth = depth++;
    return it;
  };
  for (Graphic* g : go->GetComponents<Graphic>()) {
    if (!g->enabled()) continue;
    Item it = item(g, blocks);
    // The graphic of a hidden mask still becomes an item: drawing skips it, but it keeps its place
    // in depth and can still be hit by raycasts.
    it.drawGraphic = !(mask && !mask->showMaskGraphic);
    out.push_back(it);
  }
  if (auto* ps = go->GetComponent<ParticleSystem>(); ps && ps->enabled()) {
    // Particles are listed after the object's graphics, so they draw over them, and they do not
    // block pointers.
    Item it = item(ps, false);
    it.particle = true;
    out.push_back(it);
  }
  // The clip is narrowed after the object's own items were made, so a mask cuts its children but
  // not itself. Nested masks leave their common area.
  if ((mask || rmask) && rt) {
    Box b = ScreenBox(pr, world, rt->rect());
    clip = clip ? clip->Intersect(b) : b;
  }
  for (Transform* child : t->children()) Visit(child, root, pr, alpha, blocks, clip, rank, depth, out);
}

// Canvases in drawing order: camera backdrops, world-space ones, then overlays by sorting order.
std::vector<CanvasEntry> OrderedCanvases(const Camera* onlyCamera, int onlyStage) {
  // A negative `onlyStage` lists canvases of all stages; otherwise both the stage and the camera
  // must match.
  std::vector<CanvasEntry> list;
  for (Canvas* c : Canvases()) {
    if (c->IsDestroying() || !c->isActiveAndEnabled() || !c->rectTransform()) continue;
    // A nested canvas without its own sorting is drawn by the walk of the canvas above it; listing
    // it here would draw it twice.
    if (!c->isRootCanvas() && !c->overrideSorting) continue;
    Canvas* root = c->rootCanvas();
    int stage = 2;
    Projector pr;
    // A camera canvas with no camera assigned stays in the overlay stage.
    if (root->renderMode == Canvas::RenderMode::ScreenSpaceCamera && root->worldCamera) stage = 0;
    if (root->renderMode == Canvas::RenderMode::WorldSpace) {
      stage = 1;
      pr.camera = root->worldCamera ? root->worldCamera : Camera::main();
      // With neither its own nor a main camera, a world-space canvas cannot be projected, so it is
      // left out.
      if (!pr.camera) continue;
    } else {
      pr.screen = root->ScreenMatrix();
    }
    // Overlays carry no camera, so callers asking for stage 2 have to pass null.
    const Camera* cam = stage == 0 ? root->worldCamera : stage == 1 ? pr.camera : nullptr;
    if (onlyStage >= 0 && (stage != onlyStage || cam != onlyCamera)) continue;
    list.push_back({c, stage, pr});
  }
  // The stage outweighs the sorting order: a backdrop at 100 still lies below an overlay at 0. The
  // sort is stable, so canvases with equal orders stay in the order they were constructed.
  std::stable_sort(list.begin(), list.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
    if (a.stage != b.stage) return a.stage < b.stage;
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
  });
  return list;
}

std::vector<Item> Collect(const std::vector<CanvasEntry>& canvases, int rankBase) {
  std::vector<Item> items;
  int rank = rankBase;
  for (const CanvasEntry& e : canvases) {
    // Depth starts over for each canvas, so it orders items only within one rank.
    int depth = 0;
    Transform* root = e.canvas->transform();
    Visit(root, root, e.proj, 1.f, true, std::nullopt, rank++, depth, items);
  }
  return items;
}


void DrawItems(const std::vector<CanvasEntry>& canvases, const std::vector<Item>& items) {
  float H = ScreenH();
  VertexHelper vh;
  std::vector<DrawVertex> verts;
  for (const Item& it : items) {
    // Collect numbers canvases from zero in list order.
    const Projector* pr = it.canvasRank >= 0 && static_cast<size_t>(it.canvasRank) < canvases.size() ? &canvases[it.canvasRank].proj : nullptr;
    if (!pr || !it.drawGraphic || it.alpha <= 0.001f) continue;
    if (it.clip) {
      const Box& b = *it.clip;
      // An empty clip hides the item entirely, so no draw call is made for it.
      if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
      // The box has y up while the clip rectangle counts from the top: with H = 1920, a box from y
      // 100 to 300 starts at 1620 and is 200 high. Rounding goes outwards so partly covered pixels
      // survive: x from 10.4 to 20.2 becomes 10 with width 11.
      render::SetClip(RectInt{static_cast<int>(std::floor(b.x0)), static_cast<int>(std::floor(H - b.y1)),
                              static_cast<int>(std::ceil(b.x1) - std::floor(b.x0)), static_cast<int>(std::ceil(b.y1) - std::floor(b.y0))});
    } else {
      render::SetClip(std::nullopt);
    }
    Color tint{1, 1, 1, it.alpha};
    vh.Clear();
    Vector2 o = pr->Project(it.world, {0, 0}), ox = pr->Project(it.world, {1, 0});
    // Screen pixels per local unit, measured along the x axis. The lower bound keeps an object
    // scaled to nothing from passing zero to Populate.
    float pixelScale = std::max(1e-4f, Vector2::Distance(o, ox));
    if (it.particle) {
      auto* ps = static_cast<ParticleSystem*>(it.comp);
      const Texture2D* tex = ps->texture ? ps->texture.get() : ParticleSystem::DotTexture().get();
      for (const auto& p : ps->particles()) {
        float h = ps->SizeOf(p) * 0.5f;
        Vector2 c{p.position.x, p.position.y};
        Vector2 q[4] = {{c.x - h, c.y - h}, {c.x - h, c.y + h}, {c.x + h, c.y + h}, {c.x + h, c.y - h}};
        // Texture v runs downwards, so the lower corners take v = 1 and the upper ones v = 0.
        Vector2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        vh.AddQuad(tex, q, uv, ps->ColorOf(p));
      }
    } else {
      auto* g = static_cast<Graphic*>(it.comp);
      g->Populate(vh, pixelScale);
      Color cr = g->canvasRendererColor;
      // Replaces the plain alpha tint: the graphic's renderer colour and alpha are multiplied with
      // the alpha inherited from its groups.
      tint = {cr.r, cr.g, cr.b, cr.a * it.alpha * g->canvasRendererAlpha};
    }
    if (!it.particle) {
      // Shadows are drawn before the graphic itself so that they end up underneath it.
      for (Shadow* sh : it.comp->gameObject()->GetComponents<Shadow>()) {
        if (!sh->enabled()) continue;
        for (Vector2 off : sh->Offsets()) {
          for (auto& b : vh.batches()) {
            verts.resize(b.vertices.size());
            for (size_t i = 0; i < b.vertices.size(); ++i) {
              const DrawVertex& v = b.vertices[i];
              // The offset is added before projection, so a shadow scales and turns with its
              // object.
              Vector2 s = pr->Project(it.world, {v.x + off.x, v.y + off.y});
              Color c = sh->effectColor;
              // Only alpha is taken over from the graphic, not its colour: an effect alpha of 0.5,
              // a vertex alpha of 1 and a tint alpha of 0.4 give 0.2.
              if (sh->useGraphicAlpha) c.a *= v.color.a;
              c.a *= tint.a;
              verts[i] = {s.x, H - s.y, c, v.u, v.v};
            }
            render::Draw(b.texture, verts, b.indices);
          }
        }
      }
    }
    for (auto& b : vh.batches()) {
      verts.resize(b.vertices.size());
      for (size_t i = 0; i < b.vertices.size(); ++i) {
        const DrawVertex& v = b.vertices[i];
        Vector2 s = pr->Project(it.world, {v.x, v.y});
        verts[i] = {s.x, H - s.y, v.color * tint, v.u, v.v};
      }
      render::Draw(b.texture, verts, b.indices);
    }
  }
  // Clears the clip so that the last item's rectangle does not cut whatever is drawn next.
  render::SetClip(std::nullopt);
}

// All root canvases are placed before any layout runs, because layout starts from the canvas size
// that placing sets.
void PlaceAndLayOut() {
  for (Canvas* c : Canvases())
    if (!c->IsDestroying() && c->isActiveAndEnabled() && c->isRootCanvas()) c->PlaceOnScreen();
  for (Canvas* c : Canvases())
    if (!c->IsDestroying() && c->isActiveAndEnabled() && c->isRootCanvas() && c->rectTransform()) ui::RunLayout(c->rectTransform());
}

void OverlayPass() {
  // Runs ahead of the renderer check, so rectangles stay up to date even when nothing is drawn.
  PlaceAndLayOut();
  if (!render::IsOpen()) return;
  auto canvases = OrderedCanvases(nullptr, 2);
  DrawItems(canvases, Collect(canvases, 0));
}

// The call with `before` set lays out and draws the camera's backdrops; the other call draws its
// world-space canvases without a new layout. The result tells whether there were canvases to draw.
bool CameraPass(Camera* cam, bool before) {
  if (!render::IsOpen()) return false;
  if (before) PlaceAndLayOut();
  auto canvases = OrderedCanvases(cam, before ? 0 : 1);
  if (canvases.empty()) return false;
  DrawItems(canvases, Collect(canvases, 0));
  return true;
}

void Raycast(Vector2 screen, std::vector<RaycastResult>& out) {
  // Hits are tested against a layout brought up to date here, not the one left by the last drawn
  // frame.
  PlaceAndLayOut();
  // Ranks across all stages so that overlays sit above backdrops.
  std::vector<CanvasEntry> all;
  for (const Camera* cam : Camera::allCameras()) {
    for (int stage : {0, 1}) {
      auto part = OrderedCanvases(cam, stage);
      all.insert(all.end(), part.begin(), part.end());
    }
  }
  auto overlays = OrderedCanvases(nullptr, 2);
  all.insert(all.end(), overlays.begin(), overlays.end());
  std::vector<Item> items;
  int rank = 0;
  for (const CanvasEntry& e : all) {
    int depth = 0;
    std::vector<Item> part;
    Transform* root = e.canvas->transform();
    Visit(root, root, e.proj, 1.f, true, std::nullopt, rank, depth, part);
    for (Item& it : part) {
      // This test has to come before the cast below, since a particle item is not a Graphic.
      if (it.particle || !it.blocks) continue;
      auto* g = static_cast<Graphic*>(it.comp);
      if (!g->raycastTarget || !g->rectTransform()) continue;
      if (it.clip && !it.clip->Contains(screen)) continue;
      Vector2 local;
      if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(g->rectTransform(), screen, nullptr, &local)) continue;
      if (!g->rectTransform()->rect().Contains(local) || !g->HitTest(local)) continue;
      // Appends every graphic under the point instead of just the front one; rank and depth are
      // passed along so that hits can be ordered front to back.
      out.push_back({g->gameObject(), rank, it.depth, screen});
    }
    rank++;
  }
}

// Finds the nearest canvas, starting at the component's own object. Unlike rootCanvas, it does not
// ask whether that canvas is enabled.
Canvas* CanvasOf(const Component* c) {
  for (Transform* t = c->transform(); t; t = t->parent())
    if (auto* cv = t->gameObject()->GetComponent<Canvas>()) return cv;
  return nullptr;
}
}  // namespace

namespace ui {
void EnsureSystems() {
  // The static initialiser runs once, so the passes and the raycaster are registered a single time
  // however many canvases and graphics are constructed.
  static bool once = [] {
    render::AddOverlayPass(0, OverlayPass);
    render::AddCameraPass(CameraPass);
    EventSystem::AddRaycaster(Raycast);
    return true;
  }();
  (void)once;
  render::EnsureSystems();
  EnsureInputSystem();
}
}  // namespace ui

// ---- Canvas ----

Canvas::Canvas() {
  Canvases().push_back(this);
  ui::EnsureSystems();
}
Canvas::~Canvas() { std::erase(Canvases(), this); }
const std::vector<Canvas*>& Canvas::All() { return Canvases(); }

void Canvas::Awake() {
  // A missing RectTransform is only logged; PlaceOnScreen and OrderedCanvases then leave this
  // canvas alone.
  if (!rectTransform()) Log::Error("Canvas on {0} needs a RectTransform (create it with GameObject::CreateUI)", gameObject()->name());
  PlaceOnScreen();
}
void Canvas::OnEnable() { PlaceOnScreen(); }

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

// Disabled canvases above do not count, so switching off an outer canvas turns the one inside it
// into a root.
bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  // The loop goes on to the top of the hierarchy, so the last match, the outermost enabled canvas,
  // wins. With none above, the canvas is its own root.
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) root = c;
  return const_cast<Canvas*>(root);
}

// A nested canvas reports its root's scale. The recursion ends after one step, as the root has no
// enabled canvas above it.
float Canvas::scaleFactor() const { return isRootCanvas() ? scale_ : rootCanvas()->scaleFactor(); }
void Canvas::SetScaleFactor(float s) {
  // Zero or a negative scale falls back to 1, because PlaceOnScreen divides by it.
  scale_ = s > 0 ? s : 1.f;
  PlaceOnScreen();
}

Rect Canvas::pixelRect() const { return {0, 0, ScreenW(), ScreenH()}; }

// Undoes the root's world transform, then scales and moves the origin to the screen centre. On
// 1080 by 1920 at scale 2, the root's local (0, 0) lands on (540, 960) and (10, 0) on (560, 960).
Matrix4x4 Canvas::ScreenMatrix() const {
  const Canvas* root = rootCanvas();
  float s = root->scale_;
  Matrix4x4 c = Matrix4x4::TRS({ScreenW() * 0.5f, ScreenH() * 0.5f, 0}, Quaternion::Identity(), {s, s, 1});
  return c * root->transform()->localToWorldMatrix().Inverse();
}

void Canvas::PlaceOnScreen() {
  RectTransform* rt = rectTransform();
  if (!rt || !isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  float w = ScreenW(), h = ScreenH(), s = scale_;
  // The canvas is measured in its own units: 1080 by 1920 pixels at scale 2 make it 540 by 960.
  Vector2 size{w / s, h / s};
  // Only real changes are written, so transform caches stay valid between frames.
  if (rt->sizeDelta() != size) rt->SetSizeDelta(size);
  if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
  if (rt->anchorMin() != Vector2{0.5f, 0.5f} || rt->anchorMax() != Vector2{0.5f, 0.5f}) rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  // Under a parent only size, pivot and anchors are set; position, scale and rotation are left as
  // they are.
  if (!rt->parent()) {
    if (rt->anchoredPosition() != Vector2{w * 0.5f, h * 0.5f}) rt->SetAnchoredPosition({w * 0.5f, h * 0.5f});
    if (rt->localScale() != Vector3{s, s, 1}) rt->SetLocalScale({s, s, 1});
    if (!(rt->localRotation() == Quaternion::Identity())) rt->SetLocalRotation(Quaternion::Identity());
  }
}

// Scalers go first, since placing and layout depend on the scale they set.
void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : Canvases())
    if (auto* s = c->GetComponent<CanvasScaler>(); s && s->enabled()) s->Handle();
  PlaceAndLayOut();
}

// ---- CanvasScaler ----

void CanvasScaler::OnEnable() { Handle(); }
// Runs again each update so that the scale follows a change of screen size.
void CanvasScaler::Update() { Handle(); }

void CanvasScaler::Handle() {
  auto* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas()) return;
  float w = ScreenW(), h = ScreenH();
  float s = 1.f;
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize: s = scaleFactor; break;
    // 96 dots per inch counts as scale 1, so 192 gives 2; an unknown density, reported as 0 or
    // less, gives 1.
    case ScaleMode::ConstantPhysicalSize: s = Screen::dpi() > 0 ? Screen::dpi() / 96.f : 1.f; break;
    case ScaleMode::ScaleWithScreenSize: {
      // Reference sides below 1 are raised to 1, which keeps the ratios below from dividing by
      // zero.
      float rw = std::max(1.f, referenceResolution.x), rh = std::max(1.f, referenceResolution.y);
      if (screenMatchMode == ScreenMatchMode::MatchWidthOrHeight) {
        // Interpolated in log space so that 0.5 treats halving and doubling alike.
        float lw = std::log2(w / rw), lh = std::log2(h / rh);
        // With a width ratio of 2, a height ratio of 0.5 and a match of 0.5, the logs are 1 and
        // -1, their middle is 0 and the scale is 1.
        s = std::pow(2.f, Mathf::LerpUnclamped(lw, lh, Mathf::Clamp01(matchWidthOrHeight)));
      } else if (screenMatchMode == ScreenMatchMode::Expand) {
        // The smaller ratio keeps the whole reference area on screen. For a 1080 by 1920 reference
        // on 1080 by 2400 the ratios are 1 and 1.25: this picks 1, while the branch below picks
        // 1.25 and leaves a canvas 864 wide.
        s = std::min(w / rw, h / rh);
      } else {
        s = std::max(w / rw, h / rh);
      }
      break;
    }
  }
  canvas->referencePixelsPerUnit = referencePixelsPerUnit;
  // SetScaleFactor also places the canvas, so both branches end with it matching the current
  // screen.
  if (std::fabs(canvas->scaleFactor() - s) > 1e-6f) canvas->SetScaleFactor(s);
  else canvas->PlaceOnScreen();
}

// ---- Graphic ----

Graphic::Graphic() {
  Graphics().push_back(this);
  ui::EnsureSystems();
}
Graphic::~Graphic() { std::erase(Graphics(), this); }
const std::vector<Graphic*>& Graphic::All() { return Graphics(); }
RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
Canvas* Graphic::canvas() const { return CanvasOf(this); }

// Only the last batch is considered for reuse, because joining an earlier one with the same
// texture would change the drawing order. The reference holds until another batch is added.
VertexHelper::Batch& VertexHelper::For(const Texture2D* tex) {
  if (batches_.empty() || batches_.back().texture != tex) batches_.push_back({tex, {}, {}});
  return batches_.back();
}

void VertexHelper::AddQuad(const Texture2D* tex, const Vector2 pos[4], const Vector2 uv[4], Color c) {
  const Color colors[4] = {c, c, c, c};
  AddQuad(tex, pos, uv, colors);
}

void VertexHelper::AddQuad(const Texture2D* tex, const Vector2 pos[4], const Vector2 uv[4], const Color colors[4]) {
  Batch& b = For(tex);
  int base = static_cast<int>(b.vertices.size());
  for (int i = 0; i < 4; ++i) b.vertices.push_back({pos[i].x, pos[i].y, colors[i], uv[i].x, uv[i].y});
  // Corners must run round the outline, as the two triangles share the diagonal from 0 to 2. A
  // second quad in the same batch has base 4 and adds 4, 5, 6, 4, 6, 7.
  for (int i : {0, 1, 2, 0, 2, 3}) b.indices.push_back(base + i);
}

// Builds a fan from the first point, so five points make three triangles. This fits convex
// outlines, and `uv` needs an entry for each point.
void VertexHelper::AddPolygon(const Texture2D* tex, const std::vector<Vector2>& pos, const std::vector<Vector2>& uv, Color c) {
  if (pos.size() < 3) return;
  Batch& b = For(tex);
  int base = static_cast<int>(b.vertices.size());
  for (size_t i = 0; i < pos.size(); ++i) b.vertices.push_back({pos[i].x, pos[i].y, c, uv[i].x, uv[i].y});
  for (size_t i = 1; i + 1 < pos.size(); ++i) {
    b.indices.push_back(base);
    b.indices.push_back(base + static_cast<int>(i));
    b.indices.push_back(base + static_cast<int>(i) + 1);
  }
}

// ---- RectTransformUtility ----

namespace {
Projector ProjectorFor(const RectTransform* rect) {
  Projector pr;
  Canvas* c = CanvasOf(rect);
  if (!c) {
    // Outside any canvas, world units are taken directly as screen pixels.
    pr.screen = Matrix4x4::Identity();
    return pr;
  }
  Canvas* root = c->rootCanvas();
  if (root->renderMode == Canvas::RenderMode::WorldSpace) pr.camera = root->worldCamera ? root->worldCamera : Camera::main();
  // A world-space canvas for which no camera is found falls back to the overlay mapping.
  if (!pr.camera) pr.screen = root->ScreenMatrix();
  return pr;
}
}  // namespace

// The camera argument is ignored; the projection comes from the canvas the rectangle belongs to.
// `local` is written only when the result is true.
bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screen, const Camera*, Vector2* local) {
  if (!rect) return false;
  Projector pr = ProjectorFor(rect);
  const Matrix4x4& world = rect->localToWorldMatrix();
  if (!pr.camera) {
    Matrix4x4 inv = (pr.screen * world).Inverse();
    Vector3 l = inv.MultiplyPoint3x4({screen.x, screen.y, 0});
    *local = {l.x, l.y};
    return true;
  }
  // World-space: intersect the camera ray with the rectangle's plane.
  Ray ray = pr.camera->ScreenPointToRay({screen.x, screen.y, 0});
  Vector3 o = world.MultiplyPoint3x4({0, 0, 0});
  // The plane's normal comes from the rectangle's own x and y axes as they stand in the world.
  Vector3 n = Vector3::Cross(world.MultiplyVector({1, 0, 0}), world.MultiplyVector({0, 1, 0})).Normalized();
  float d = Vector3::Dot(ray.direction, n);
  // A ray parallel to the plane has no usable crossing point, and a negative distance further down
  // means the plane lies behind the ray's start.
  if (std::fabs(d) < 1e-6f) return false;
  float t = Vector3::Dot(o - ray.origin, n) / d;
  if (t < 0) return false;
  Vector3 l = world.Inverse().MultiplyPoint3x4(ray.GetPoint(t));
  *local = {l.x, l.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screen, const Camera* cam) {
  Vector2 local;
  // The order matters: `local` is read only after the conversion has succeeded and filled it in.
  return ScreenPointToLocalPointInRectangle(rect, screen, cam, &local) && rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vector3 world) {
  // Without a camera, world x and y already count as screen coordinates.
  if (!cam) return {world.x, world.y};
  Vector3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screen, const Camera* cam, Vector3* world) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screen, cam, &local)) return false;
  *world = rect->TransformPoint({local.x, local.y, 0});
  return true;
}

// The corners come in the order (min, min), (min, max), (max, max), (max, min), as in ScreenBox.
// `rect` must not be null, as it is used unchecked.
void RectTransformUtility::GetScreenCorners(const RectTransform* rect, Vector2 out[4]) {
  Projector pr = ProjectorFor(rect);
  Rect r = rect->rect();
  const Matrix4x4& w = rect->localToWorldMatrix();
  out[0] = pr.Project(w, {r.xMin(), r.yMin()});
  out[1] = pr.Project(w, {r.xMin(), r.yMax()});
  out[2] = pr.Project(w, {r.xMax(), r.yMax()});
  out[3] = pr.Project(w, {r.xMax(), r.yMin()});
}

}  // namespace lb
