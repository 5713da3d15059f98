#include "game/scenes/level_scene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/render/texture_resources.h"
#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/transform.h"
#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/gameplay/ball.h"
#include "game/gameplay/change_color.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/show_fps.h"
#include "game/gameplay/sliders.h"
#include "game/gameplay/tiles.h"
#include "game/gameplay/view_slots.h"
#include "game/level_extras/level_visuals.h"
#include "game/look/evaluation_word.h"
#include "game/scenes/scene_triggers.h"
#include "game/core/asset_names.h"

namespace {

using lb::Color;
using lb::GameObject;
using lb::Transform;
using lb::Vector3;

constexpr float kLaneX[4] = {-9, -3, 3, 9};
// Heights (more negative is higher): the ball's centre comes down to Ball::TouchHeight,
// so a ball of this radius rests on tiles whose tops are kSurface.
constexpr float kBallRadius = 1.1f;
constexpr float kSurface = Ball::TouchHeight + kBallRadius;
constexpr float kTileTop = kSurface - 0.06f;   // tiles are touched just before the floor
constexpr float kFloorTop = kSurface - 0.02f;  // the ball meets the floor only at touch height
constexpr float kFloorZ = kSurface + 0.15f;    // the drawn lane floor, just under the tiles' tops
constexpr float kSlabZ = kSurface + 0.25f + 1;  // a tile's drawn slab, from its touchable child at z -1
constexpr float kLongRest = -0.73f;              // where a long tile's parts rest
const Color kLaneLight{0.75f, 0.6f, 1, 0};
// Drawing orders of the level's see-through things, far to near: what lies below and behind
// the track, the two glow circles beyond its end (the current variant's over the other), the
// lanes' glass floors, what lies flat on a floor; what stands on the track keeps 0. Within
// one order surfaces sort by their triangles' mean depths, which cannot order a floor 260
// long against a plane just above it.
constexpr int kBackdropOrder = -5, kCircleOrder = -4, kFloorOrder = -2, kOnFloorOrder = -1;

bool gWithArt = true;

// The level's pictures come from the engine's one cache, so clearing it reaches them too.
std::shared_ptr<lb::Texture2D> Art(const std::string& name) { return gWithArt && !name.empty() ? lb::LoadTextureResource(name) : nullptr; }

std::shared_ptr<lb::Sprite> SpriteArt(const std::string& name) { return gWithArt && !name.empty() ? lb::LoadSharedSprite(name) : nullptr; }

// Shows a SpriteSlot through a UI image: its sprite at its own size when asked, its colour.
void BindImage(SpriteSlot* slot, bool nativeSize = false) {
  auto* img = slot->gameObject()->AddComponent<lb::Image>();
  img->raycastTarget = false;  // drags go through the display to the play area
  lb::Ref<lb::Image> imgRef(img);
  lb::Ref<SpriteSlot> ref(slot);
  auto apply = [imgRef, ref, nativeSize] {
    if (!imgRef || !ref) return;
    imgRef->sprite = ref->sprite().empty() ? nullptr : SpriteArt(ref->sprite());
    imgRef->color = ref->color();
    imgRef->SetEnabled(ref->enabled() && (imgRef->sprite || !gWithArt));
    if (nativeSize && imgRef->sprite) imgRef->SetNativeSize();
  };
  slot->changed = apply;
  apply();
}

void BindText(TextSlot* slot, lb::Color color) {
  auto* text = slot->gameObject()->AddComponent<lb::Text>();
  text->raycastTarget = false;
  text->alignment = lb::text::Align::MiddleCenter;
  text->horizontalOverflow = lb::HorizontalWrapMode::Overflow;
  text->color = color;
  text->font = lb::Font::Display();  // the combo and the coin count: numbers
  lb::Ref<lb::Text> textRef(text);
  lb::Ref<TextSlot> ref(slot);
  auto apply = [textRef, ref] {
    if (!textRef || !ref) return;
    textRef->text = ref->text();
    textRef->fontSize = static_cast<int>(ref->fontSize());
  };
  slot->changed = apply;
  apply();
}

// Draws a Tinted through every mesh renderer below it: its colour and alpha, its texture
// swap and its visibility.
void Bind(Tinted* tint, const std::string& ownTexture = {}) {
  lb::Ref<Tinted> ref(tint);
  auto apply = [ref, ownTexture] {
    if (!ref) return;
    auto tex = Art(ref->texture().empty() ? ownTexture : ref->texture());
    for (auto* r : ref->gameObject()->GetComponentsInChildren<lb::MeshRenderer>(true)) {
      auto mats = r->materials();
      if (!mats.empty()) {
        mats[0]->color = ref->color();
        if (tex || !ownTexture.empty()) mats[0]->mainTexture = tex;
      }
      if (mats.size() > 1) mats[1]->color = ref->color2();
      r->SetEnabled(ref->visible() && ref->color().a > 0.001f);
    }
  };
  tint->changed = apply;
  apply();
}

// Draws a Tinted's colour as a second material of a surface, on the surface's own triangles:
// a lane's light stays right over its floor's glass and under everything lying on the floor.
// A plane of its own would sort by its long triangles' mean depths against the climax veil
// lying on it; the colour is plain, so where it lies along the track shows only at its ends.
void BindOver(Tinted* tint, lb::MeshRenderer* surface) {
  std::shared_ptr<lb::Material> over = surface->sharedMaterial()->Clone();
  over->mainTexture = nullptr;
  over->mainTextureScale = {1, 1};
  over->mainTextureOffset = {0, 0};
  surface->SetSharedMaterials({surface->sharedMaterial(), over});
  lb::Ref<Tinted> ref(tint);
  lb::Ref<lb::MeshRenderer> surfaceRef(surface);
  auto apply = [ref, surfaceRef] {
    if (!ref || !surfaceRef) return;
    auto mats = surfaceRef->materials();
    if (mats.size() > 1) mats[1]->color = ref->visible() ? ref->color() : Color::Clear();
  };
  tint->changed = apply;
  apply();
}

// Draws a sprite slot's colour as its object's mesh colour (the lane lines, the climax veil).
void BindColour(SpriteSlot* slot) {
  lb::Ref<SpriteSlot> ref(slot);
  slot->changed = [ref] {
    if (!ref) return;
    if (auto* r = ref->GetComponent<lb::MeshRenderer>()) r->material()->color = ref->color();
  };
}

GameObject* Box(const char* name, Transform* parent, Vector3 pos, Vector3 scale, Color color) {
  GameObject* go = lb::CreatePrimitive(lb::PrimitiveType::Cube, parent, color);
  go->SetName(name);
  go->transform()->SetLocalPosition(pos);
  go->transform()->SetLocalScale(scale);
  return go;
}

// A box drawn off its object's origin: tiles rest at local Z 0 but show their slab at the
// touch height, without a child object per tile.
std::shared_ptr<lb::Mesh> SlabMesh(Vector3 size, Vector3 offset) {
  static std::map<std::tuple<float, float, float, float, float, float>, std::shared_ptr<lb::Mesh>> cache;
  auto key = std::make_tuple(size.x, size.y, size.z, offset.x, offset.y, offset.z);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto mesh = std::make_shared<lb::Mesh>(*lb::Mesh::Cube());
  for (auto& v : mesh->vertices) v = Vector3{v.x * size.x, v.y * size.y, v.z * size.z} + offset;
  mesh->RecalculateBounds();
  cache[key] = mesh;
  return mesh;
}

void DrawSlab(GameObject* go, Vector3 size, Vector3 offset, Color color) {
  go->AddComponent<lb::MeshFilter>()->SetSharedMesh(SlabMesh(size, offset));
  go->AddComponent<lb::MeshRenderer>()->SetSharedMaterial(lb::Material::Create(color));
}

lb::Component* Trigger(GameObject* go, Vector3 center, Vector3 size) { return level_triggers::Box(go, center, size); }

// A plain or heavy tile: the root is pooled; its touchable child, centred on the landing
// point 3 units past the root, rests at local Z 0 and carries the drawn slab just below.
GameObject* MakeTile(Transform* parent, const char* name, float width, Color color, const char* art) {
  GameObject* root = GameObject::Create(name, parent);
  GameObject* touch = GameObject::Create("Touch", root->transform());
  touch->transform()->SetLocalPosition({0, 3, 0});
  touch->SetTag("unSelected");
  const float zTop = kTileTop + 1;  // the root sits at z -1
  Trigger(touch, {0, 0, zTop / 2 + 0.2f}, {width, 5.6f, -zTop + 0.4f});
  DrawSlab(touch, {width, 5.4f, 0.5f}, {0, 0, kSlabZ}, color);
  auto* tint = touch->AddComponent<Tinted>();
  tint->SetColor(color);
  auto* click = touch->AddComponent<ClickOn>();
  click->tint = tint;
  click->stepParticle = touch->AddComponent<EffectSlot>();
  click->particles.emplace_back(touch->AddComponent<EffectSlot>());
  Bind(tint, art);
  root->SetActive(false);
  return root;
}

// A long tile's one drawn slab in its frame's units (a frame unit is 6 along the track), from
// the head's start to the tail's end. The picture is sliced along the length: its two ends
// keep their rounded corners at their own proportions and the middle stretches between them,
// so a hold of any length reads as one tile.
std::shared_ptr<lb::Mesh> LongSlabMesh(float length) {
  constexpr float kWidth = 5.2f, kThick = 0.5f, kFrameY = 6;
  constexpr float kCapV = 0.25f;  // the share of the picture each rounded end takes
  const float cap = std::min(kWidth * kCapV / kFrameY, length / 2);
  const float zTop = kSlabZ - kLongRest - kThick / 2;
  auto mesh = std::make_shared<lb::Mesh>();
  mesh->name = "LongSlab";
  // One quad from its centre and half axes, wound as the built-in cube's faces are.
  auto face = [&mesh](Vector3 c, Vector3 hu, Vector3 hv, lb::Rect uv, Color shade) {
    const int base = mesh->vertexCount();
    const float su[4] = {-1, -1, 1, 1}, sv[4] = {-1, 1, 1, -1};
    for (int k = 0; k < 4; ++k) {
      mesh->vertices.push_back(c + hu * su[k] + hv * sv[k]);
      mesh->uv.push_back({uv.x + uv.width * (su[k] + 1) / 2, uv.y + uv.height * (sv[k] + 1) / 2});
      mesh->colors.push_back(shade);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) mesh->triangles.push_back(base + i);
  };
  const Color top{1, 1, 1, 1}, side{0.72f, 0.72f, 0.8f, 1};
  const float w = kWidth / 2, h = kThick / 2, zMid = zTop + h;
  // The top (facing -z, up in the level), near cap to far cap.
  const float ys[4] = {0, cap, length - cap, length};
  const float vs[4] = {0, kCapV, 1 - kCapV, 1};
  for (int i = 0; i < 3; ++i) {
    if (ys[i + 1] - ys[i] <= 1e-5f) continue;
    face({0, (ys[i] + ys[i + 1]) / 2, zTop}, {w, 0, 0}, {0, (ys[i + 1] - ys[i]) / 2, 0}, {0, vs[i], 1, vs[i + 1] - vs[i]}, top);
  }
  // Sides in the picture's middle column, shaded; the ends in its rim.
  const lb::Rect column{0.45f, 0, 0.1f, 1};
  face({w, length / 2, zMid}, {0, 0, h}, {0, length / 2, 0}, column, side);
  face({-w, length / 2, zMid}, {0, 0, -h}, {0, length / 2, 0}, column, side);
  face({0, length, zMid}, {w, 0, 0}, {0, 0, h}, {0, 0.95f, 1, 0.05f}, side);
  face({0, 0, zMid}, {w, 0, 0}, {0, 0, -h}, {0, 0, 1, 0.05f}, side);
  mesh->RecalculateBounds();
  return mesh;
}

// Keeps the head's slab as long as the tile: the builder lays the tail out when it places
// the tile, and the slab follows before the frame is drawn.
class LongTileLook : public lb::Component {
public:
  lb::Ref<Transform> tail;
  lb::Ref<lb::MeshFilter> slab;
  void LateUpdate() override {
    if (!tail || !slab) return;
    const float length = tail->localPosition().y + 1;
    if (std::fabs(length - builtFor_) < 1e-4f) return;
    builtFor_ = length;
    slab->SetSharedMesh(LongSlabMesh(std::max(length, 1.f)));
  }

private:
  float builtFor_ = -1;
};

// A segment of a long tile (head, body or tail) on its frame; the pooled object is the
// whole long tile, so a click's parent is the tile's root. Only the head draws (the whole
// tile, see LongTileLook); the tail keeps a slab's bounds without faces, so the tile still
// leaves the screen, and the pool, with its tail.
GameObject* LongPart(Transform* frame, GameObject* root, const char* name, bool roll, const char* tag) {
  const Color blue{0.45f, 0.65f, 1, 1};
  const float zTop = kTileTop + 1;
  GameObject* p = GameObject::Create(name, frame);
  if (tag) p->SetTag(tag);
  Trigger(p, {0, 0.5f, zTop / 2 + 0.2f - kLongRest}, {5.4f, 1.04f, -zTop + 0.4f});
  const std::string part = name;
  if (part == "Head") {
    p->AddComponent<lb::MeshFilter>()->SetSharedMesh(LongSlabMesh(1));
    p->AddComponent<lb::MeshRenderer>()->SetSharedMaterial(lb::Material::Create(blue));
  } else if (part == "Tail") {
    static const std::shared_ptr<lb::Mesh> bounds = [] {
      auto m = std::make_shared<lb::Mesh>(*SlabMesh({5.2f, 1.0f, 0.5f}, {0, 0.5f, kSlabZ - kLongRest}));
      m->triangles.clear();
      return m;
    }();
    p->AddComponent<lb::MeshFilter>()->SetSharedMesh(bounds);
    p->AddComponent<lb::MeshRenderer>()->SetSharedMaterial(lb::Material::Create(blue));
  }
  auto* tint = p->AddComponent<Tinted>();
  tint->SetColor(blue);
  Bind(tint, asset_names::kLongTile);
  auto* click = p->AddComponent<ClickOn>();
  click->tint = tint;
  click->ifRoll = roll;
  click->Parent = root;
  return p;
}

// A long tile's beat mark across its slab, above the fill.
Transform* BeatMark(Transform* frame) {
  GameObject* mark = Box("Point", frame, {0, 1.5f, kSurface + 1 - 0.04f - kLongRest}, {4, 0.06f, 0.05f}, {1, 1, 1, 0.9f});
  mark->GetComponent<lb::MeshRenderer>()->sortingOrder = 2;
  return mark->transform();
}

GameObject* MakeLong(Transform* parent) {
  GameObject* root = GameObject::Create("LongSlider", parent);
  auto* manager = root->AddComponent<LongCubeManager>();
  // Parts are laid out in segments of one tile length.
  GameObject* frame = GameObject::Create("Frame", root->transform());
  frame->transform()->SetLocalScale({1, 6, 1});
  // The head's landing moves this frame to local Z -0.73, which in the level's axes lifts
  // it: it rests there already and its parts are drawn 0.73 lower to match.
  frame->transform()->SetLocalPosition({0, 0, kLongRest});
  GameObject* head = LongPart(frame->transform(), root, "Head", true, nullptr);
  GameObject* body = LongPart(frame->transform(), root, "Body", true, nullptr);
  GameObject* tail = LongPart(frame->transform(), root, "Tail", false, "unSelected");
  manager->Head = head->transform();
  manager->clickOn = head->GetComponent<ClickOn>();
  manager->Bodies.emplace_back(body->transform());
  manager->Tail = tail->transform();
  manager->TailClickOn = tail->GetComponent<ClickOn>();
  manager->TailClickOn->type = "LongSlider";
  auto* look = root->AddComponent<LongTileLook>();
  look->tail = tail->transform();
  look->slab = head->GetComponent<lb::MeshFilter>();
  // The fill grows along the body while the tile is held. It and the beat marks lie on the
  // slab's face: drawn after it, whole, rather than sorted against its long triangles.
  GameObject* fill = Box("pressImg", frame->transform(), {0, 0.5f, kSurface + 1 - 0.03f - kLongRest}, {3.4f, 1, 0.05f}, {1, 1, 1, 1});
  fill->GetComponent<lb::MeshRenderer>()->sortingOrder = 1;
  manager->pressImg = fill->transform();
  manager->pressImgTint = fill->AddComponent<Tinted>();
  Bind(manager->pressImgTint.Get(), asset_names::kLongTileFill);
  GameObject* mask = GameObject::Create("pressMask", frame->transform());
  manager->pressMask = mask->transform();
  manager->pressMaskTint = mask->AddComponent<Tinted>();
  for (int i = 0; i < 2; ++i) {
    GameObject* fx = GameObject::Create("TickEffect", frame->transform());
    GameObject::Create("Particle", fx->transform())->AddComponent<EffectSlot>();
    manager->effects.emplace_back(fx->transform());
  }
  manager->points.emplace_back(BeatMark(frame->transform()));
  // Clones are made in the same frame, as a copy of the first segment would be.
  lb::Ref<Transform> frameRef(frame->transform());
  lb::Ref<GameObject> rootRef(root);
  manager->cloneBody = [frameRef, rootRef](Transform*) -> Transform* {
    if (!frameRef) return nullptr;
    return LongPart(frameRef.Get(), rootRef.Get(), "Body", true, nullptr)->transform();
  };
  manager->clonePoint = [frameRef](Transform*) -> Transform* {
    if (!frameRef) return nullptr;
    return BeatMark(frameRef.Get());
  };
  root->SetActive(false);
  return root;
}

GameObject* MakeCoin(Transform* parent) {
  // A gold disc standing on the lane, facing the ball; the volume is 3 units on a side.
  GameObject* go = Box(asset_names::kCoinClone, parent, {0, 0, 0}, {1.8f, 0.25f, 1.8f}, {1, 0.82f, 0.25f, 1});
  go->SetTag("Coin");
  Trigger(go, {0, 0, 0}, {3 / 1.8f, 3 / 0.25f, 3 / 1.8f});
  auto* tint = go->AddComponent<Tinted>();
  tint->SetColor({1, 0.82f, 0.25f, 1});
  Bind(tint, asset_names::kCoin);
  go->AddComponent<CoinClickOn>();
  return go;
}

GameObject* MakeLilCoin(Transform* parent) {
  GameObject* go = GameObject::CreateUI("CoinItem(Clone)", parent);
  go->rectTransform()->SetSizeDelta({80, 80});
  auto* img = go->AddComponent<SpriteSlot>();
  img->SetSprite(asset_names::kCoin);
  go->AddComponent<lilCoin>();
  return go;
}

SpriteSlot* UiImage(const char* name, Transform* parent, lb::Vector2 pos, lb::Vector2 size, const std::string& sprite,
                    lb::Vector2 anchor = {0.5f, 0.5f}) {
  GameObject* go = GameObject::CreateUI(name, parent);
  auto* rt = go->rectTransform();
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  auto* img = go->AddComponent<SpriteSlot>();
  img->SetSprite(sprite);
  BindImage(img);
  return img;
}

// A far quad of one background variant, drawn from its slot; the rest of the drawing
// (order, when it shows) is the caller's.
template <class Rest>
SpriteSlot* VariantQuad(const std::string& name, Vector3 pos, Vector3 scale, const char* sprite, float alpha,
                        Rest rest) {
  GameObject* go = lb::CreatePrimitive(lb::PrimitiveType::Quad, nullptr, {1, 1, 1, alpha});
  go->SetName(name);
  go->transform()->SetLocalPosition(pos);
  go->transform()->SetLocalScale(scale);
  auto* slot = go->AddComponent<SpriteSlot>();
  slot->SetSprite(sprite);
  slot->SetColor({1, 1, 1, alpha});
  lb::Ref<GameObject> ref(go);
  auto apply = [ref, slot, rest] {
    if (!ref) return;
    auto* r = ref->GetComponent<lb::MeshRenderer>();
    if (!r) return;
    r->material()->color = slot->color();
    r->material()->mainTexture = Art(slot->sprite());
    rest(*r, *slot);
  };
  slot->changed = apply;
  apply();
  return slot;
}

TextSlot* UiText(const char* name, Transform* parent, lb::Vector2 pos, float fontSize, lb::Vector2 anchor = {0.5f, 0.5f}) {
  GameObject* go = GameObject::CreateUI(name, parent);
  auto* rt = go->rectTransform();
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta({400, fontSize * 1.3f});
  auto* t = go->AddComponent<TextSlot>();
  t->SetFontSize(fontSize);
  BindText(t, {1, 1, 1, 1});
  return t;
}

// The last grade and combo stay on screen only while the ball runs: once a miss stops the
// run they would stand over the revive card and the wait for a drag, stale. The next grade
// shows them again.
class GradeHiddenWhileStopped : public lb::Component {
public:
  lb::Ref<GameObject> evaluation;
  lb::Ref<TextSlot> combo;
  void LateUpdate() override {
    const Sliders* s = Sliders::sliders;
    const bool stopped = s && (s->if_miss || (s->misspanel && s->misspanel->activeSelf()));
    if (stopped && !wasStopped_) {
      if (evaluation) evaluation->SetActive(false);
      if (combo) combo->SetText("");
    }
    wasStopped_ = stopped;
  }

private:
  bool wasStopped_ = false;
};

// A shade down from the top edge behind the lives, the star bar and the pause button, in the
// night colour of the sky: the glow and ring at the end of the track pass under it, so the
// display reads clearly over them. Drawn as a gradient of 64 rows, not a stretched picture:
// it covers a fifth of the screen, and plain colour is cheaper to fill.
void HudShade(Transform* canvas) {
  constexpr int kRows = 64;
  auto q = [](float v) { return std::floor(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f) / 255.f; };  // 8 bits, as a picture
  std::vector<Color> rows;
  for (int y = 0; y < kRows; ++y) {
    const float t = static_cast<float>(y) / (kRows - 1);  // 0 at the top
    const float a = t < 0.45f ? 0.82f : 0.82f * (1 - (t - 0.45f) / 0.55f) * (1 - (t - 0.45f) / 0.55f);
    rows.push_back({q(0.06f), q(0.03f), q(0.16f), q(a)});
  }
  GameObject* go = GameObject::CreateUI("HudShade", canvas);
  auto* rt = go->rectTransform();
  rt->SetAnchors({0, 1}, {1, 1});
  rt->SetPivot({0.5f, 1});
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta({0, 420});
  auto* shade = go->AddComponent<lb::VerticalGradient>();
  shade->rows = std::move(rows);
  shade->raycastTarget = false;
  shade->SetEnabled(gWithArt);
}

}  // namespace

LevelScene BuildLevelScene(const LevelSceneOptions& options) {
  gWithArt = options.withArt;
  LevelScene scene;

  // The level's axes: the track runs along Y, height is -Z (the world is y up, z forward).
  GameObject* level = GameObject::Create("Level");
  level->transform()->SetLocalEulerAngles({90, 0, 0});
  Transform* L = level->transform();

  GameObject* top = GameObject::Create("top", L);
  GameObject* coins = GameObject::Create("coin", top->transform());

  // Lanes left to right: marker, floor (touched on a miss), lit plane, head glow.
  std::vector<lb::Ref<Transform>> markers;
  std::vector<lb::Ref<Tinted>> planes;
  std::vector<lb::Ref<GameObject>> heads;
  for (int i = 0; i < 4; ++i) {
    GameObject* marker = GameObject::Create("Lane" + std::to_string(i), L);
    marker->transform()->SetLocalPosition({kLaneX[i], 0, -1});
    markers.emplace_back(marker->transform());

    // The floor is drawn as the lane's strip; its volume reaches up to just below touch
    // height, so only a ball that comes all the way down meets it.
    GameObject* floor = Box(("Plane" + std::to_string(i)).c_str(), L, {kLaneX[i], 110, kFloorZ}, {5.8f, 260, 0.1f},
                            {0.55f, 0.45f, 0.95f, 0.85f});
    floor->SetTag("Plane");
    Trigger(floor, {0, 0, (kFloorTop / 2 + 1 - kFloorZ) / 0.1f}, {5.98f / 5.8f, 1, (-kFloorTop + 2) / 0.1f});
    floor->GetComponent<lb::MeshRenderer>()->sortingOrder = kFloorOrder;
    GameObject* art = floor;
    auto* artTint = art->AddComponent<Tinted>();
    artTint->SetColor({0.55f, 0.45f, 0.95f, 0.85f});
    Bind(artTint, asset_names::kTrack);

    // The lit plane slides along the track, so it sits in a frame whose Z is the track.
    GameObject* lightFrame = GameObject::Create("LightFrame", L);
    lightFrame->transform()->SetLocalPosition({kLaneX[i], 0, 0});
    lightFrame->transform()->SetLocalEulerAngles({-90, 0, 0});
    GameObject* light = GameObject::Create("Light", lightFrame->transform());
    auto* lightTint = light->AddComponent<Tinted>();
    lightTint->SetColor(kLaneLight);
    BindOver(lightTint, floor->GetComponent<lb::MeshRenderer>());
    planes.emplace_back(lightTint);

    GameObject* head = Box("PlaneHead", L, {kLaneX[i], 1, kFloorZ - 0.12f}, {5.8f, 2, 0.05f}, {1, 1, 1, 0.6f});
    // A soft glow, not a flat strip across the lanes.
    auto* headRenderer = head->GetComponent<lb::MeshRenderer>();
    headRenderer->material()->mainTexture = Art(asset_names::kLaneHeadGlow);
    headRenderer->sortingOrder = kOnFloorOrder;
    head->SetActive(false);
    heads.emplace_back(head);

    // Drawn last under the floor: the miss flash.
    GameObject* missFlash = Box("MissFlash", floor->transform(), {0, -94.f / 260.f, -0.8f}, {1, 40.f / 260.f, 0.3f},
                                {1, 0.2f, 0.3f, 0});
    missFlash->GetComponent<lb::MeshRenderer>()->sortingOrder = kOnFloorOrder;
    auto* missTint = missFlash->AddComponent<Tinted>();
    missTint->SetColor({1, 1, 1, 0});
    Bind(missTint);
  }
  // Lane divider lines.
  std::vector<lb::Ref<SpriteSlot>> lines;
  for (int i = 0; i < 3; ++i) {
    GameObject* line = Box("Line", L, {kLaneX[i] + 3, 110, kFloorZ - 0.07f}, {0.15f, 260, 0.02f}, {0.725f, 0.431f, 1, 1});
    auto* slot = line->AddComponent<SpriteSlot>();
    slot->SetColor({0.725f, 0.431f, 1, 1});
    BindColour(slot);
    lines.emplace_back(slot);
  }

  // Background: two variants far down the track, the second fading in over the first.
  std::vector<lb::Ref<SpriteSlot>> bgs;
  for (int i = 0; i < 2; ++i) {
    bgs.emplace_back(VariantQuad("Bg" + std::to_string(i + 1), {0, 40, 330.f - static_cast<float>(i)},
                                 {560, 560 * 16.f / 9.f, 1}, i == 0 ? asset_names::kBackground1 : asset_names::kBackground2,
                                 i == 0 ? 1.f : 0.f, [](lb::MeshRenderer& r, const SpriteSlot& slot) {
                                   r.sortingOrder = slot.order();
                                   r.SetEnabled(slot.enabled());
                                   r.behindWorld = true;  // everything in the level stands in front of it
                                 }));
  }

  // The ball on its carrier: the carrier hops and steers, the ball rolls.
  GameObject* carrier = GameObject::Create("BallCarrier", L);
  carrier->transform()->SetLocalPosition({0, 0, Ball::TouchHeight});
  carrier->transform()->SetLocalScale({1.59f, 1.59f, 1.59f});
  GameObject* ballGo = lb::CreatePrimitive(lb::PrimitiveType::Sphere, carrier->transform(), {1, 1, 1, 1});
  ballGo->SetName("Ball");
  ballGo->SetTag("Player");
  // The unit sphere drawn at the ball's size; the carrier's landing scale is 1.59.
  ballGo->transform()->SetLocalScale({2 * kBallRadius / 1.59f, 2 * kBallRadius / 1.59f, 2 * kBallRadius / 1.59f});
  lb::Component* sphere = level_triggers::Ball(ballGo, 0.5f);
  auto* ballTint = ballGo->AddComponent<Tinted>();
  Bind(ballTint, asset_names::kBallSurface);
  GameObject* trail = Box("Trail", carrier->transform(), {0, -1.8f, 0.55f}, {0.4f, 2.2f, 0.02f}, {0.85f, 0.75f, 1, 0.35f});
  trail->SetActive(false);

  // Camera behind and above the ball, tilted down the track.
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetLocalPosition({0, 17, -13});
  camGo->transform()->SetLocalEulerAngles({40, 0, 0});
  auto* camera = camGo->AddComponent<lb::Camera>();
  camera->fieldOfView = 75;  // the tilted view reaches almost to the horizon
  camera->farClipPlane = 400;
  camera->backgroundColor = {0.06f, 0.03f, 0.16f, 1};
  scene.camera = camera;

  // The in-level display on a 1080 x 1920 canvas.
  GameObject* ui = GameObject::CreateUI("LevelCanvas");
  ui->AddComponent<lb::Canvas>();
  ui->AddComponent<lb::CanvasScaler>();
  ui->rectTransform()->SetSizeDelta({1080, 1920});
  Transform* U = ui->transform();
  HudShade(U);
  GameObject* evaluation = GameObject::CreateUI("Evaluation", U);
  evaluation->rectTransform()->SetAnchoredPosition({0, 420});
  evaluation->AddComponent<EvaluationChange>();
  auto* evalImg = evaluation->AddComponent<SpriteSlot>();
  BindImage(evalImg, true);
  // The grade's word is text over its picture, so it reads in the player's language.
  TextSlot* evalWord = UiText("EvaluationText", evaluation->transform(), {0, 0}, 84);
  evalWord->gameObject()->rectTransform()->SetSizeDelta({900, 110});
  evalWord->gameObject()->AddComponent<EvaluationWord>()->picture = evalImg;
  TextSlot* combo = UiText("ComboText", U, {0, 300}, 80);
  GameObject* perfectEffect = GameObject::CreateUI("PerfectEffect", U);
  perfectEffect->SetActive(false);
  GameObject* coinCounter = GameObject::CreateUI("coincount", U);
  coinCounter->rectTransform()->SetAnchoredPosition({380, 860});
  coinCounter->SetActive(false);
  UiImage("CoinIcon", coinCounter->transform(), {-70, 0}, {70, 70}, asset_names::kCoin);
  TextSlot* coinText = UiText("CoinText", coinCounter->transform(), {40, 0}, 60);
  coinText->SetText("0");

  // The star bar: its width is a full bar; the marks are the thresholds.
  GameObject* bar = GameObject::CreateUI("StarLine", U);
  auto* barRt = bar->rectTransform();
  // Right of the three lives, so their last heart never covers the bar's start.
  barRt->SetAnchoredPosition({50, 880});
  barRt->SetSizeDelta({600, 36});
  auto* barImg = bar->AddComponent<SpriteSlot>();
  barImg->SetSprite(asset_names::kProgressBar);
  BindImage(barImg);
  auto* starLine = bar->AddComponent<StarLine>();
  starLine->selfRt = barRt;
  const lb::Vector2 left{0, 0.5f};
  SpriteSlot* fill = UiImage("Line", bar->transform(), {0, 0}, {3, 36}, asset_names::kProgressBarFill, left);
  fill->gameObject()->rectTransform()->SetPivot({0, 0.5f});
  starLine->line = fill->gameObject()->rectTransform();
  SpriteSlot* marker = UiImage("MovingPoint", bar->transform(), {0, 0}, {24, 48}, asset_names::kLitStar, left);
  starLine->movingpoint = marker->gameObject()->rectTransform();
  lb::Ref<lb::RectTransform>* marks[3] = {&starLine->star1, &starLine->star2, &starLine->star3};
  for (int i = 0; i < 3; ++i) {
    SpriteSlot* s = UiImage("Star", bar->transform(), {600 * kStarThresholds[i], 0}, {64, 64}, asset_names::kUnlitStar, left);
    *marks[i] = s->gameObject()->rectTransform();
  }
  std::vector<lb::Ref<SpriteSlot>> lives;
  for (int i = 0; i < 3; ++i)
    lives.emplace_back(UiImage("Life", U, {-440.f + 75.f * static_cast<float>(i), 880}, {64, 64}, asset_names::kLife));
  std::vector<lb::Ref<Tinted>> sideLights;
  for (int i = 0; i < 2; ++i) {
    GameObject* side = GameObject::CreateUI(i == 0 ? "MissLeft" : "MissRight", U);
    side->rectTransform()->SetAnchoredPosition({i == 0 ? -500.f : 500.f, 0});
    side->rectTransform()->SetSizeDelta({96, 1920});
    auto* t = side->AddComponent<Tinted>();
    auto* img = side->AddComponent<lb::Image>();
    img->raycastTarget = false;
    img->sprite = SpriteArt(asset_names::kMissSideLight);
    lb::Ref<lb::Image> imgRef(img);
    lb::Ref<Tinted> tRef(t);
    t->changed = [imgRef, tRef] {
      if (imgRef && tRef) imgRef->color = tRef->color();
    };
    t->SetColor({1, 1, 1, 0});
    if (i == 1) side->transform()->SetLocalScale({-1, 1, 1});
    sideLights.emplace_back(t);
  }
  TextSlot* fpsText = UiText("FPS", U, {-440, -900}, 36);
  fpsText->gameObject()->AddComponent<ShowFPS>()->text = fpsText;
  // The meter counts for the level's reports; a player's screen does not show it.
  if (auto* drawn = fpsText->GetComponent<lb::Text>()) drawn->SetEnabled(false);

  // Background changer and climax objects.
  GameObject* changer = GameObject::Create("ChangeColor");
  GameObject* climax = Box("Climax", L, {0, 60, kFloorZ - 0.08f}, {26, 120, 0.02f}, {0.961f, 0.318f, 1, 0.25f});
  climax->GetComponent<lb::MeshRenderer>()->sortingOrder = kOnFloorOrder;
  auto* climaxSlot = climax->AddComponent<SpriteSlot>();
  climaxSlot->SetColor({0.961f, 0.318f, 1, 0.25f});
  BindColour(climaxSlot);  // the veil takes each background variant's colour
  climax->SetActive(false);
  GameObject* mask = GameObject::Create("Mask");
  mask->transform()->SetLocalScale({500, 500, 500});
  mask->SetActive(false);
  auto* cc = changer->AddComponent<ChangeColor>();
  cc->Bgs = bgs;
  for (int i = 0; i < 2; ++i) {
    // A glow behind the far end of the track, in the colour of the background variant.
    cc->Circles.emplace_back(VariantQuad("Circle" + std::to_string(i + 1), {0, 60, 320.f - static_cast<float>(i)},
                                         {300, 300, 1}, i == 0 ? asset_names::kCircle1 : asset_names::kCircle2, i == 0 ? 1.f : 0.f,
                                         [](lb::MeshRenderer& r, const SpriteSlot& slot) {
                                           r.sortingOrder = kCircleOrder + std::clamp(slot.order(), 0, 1);
                                           r.SetEnabled(slot.color().a > 0.001f);
                                         }));
  }
  cc->ClimaxObjs.emplace_back(climax);
  cc->Mask = mask;
  cc->lines = lines;
  cc->skinName = "DefaultSkin";
  scene.changeColor = cc;

  // Scoring.
  GameObject* scoring = GameObject::Create("PointCount");
  auto* pc = scoring->AddComponent<PointCount>();
  pc->evaluation = evaluation;
  pc->evaluationImg = evalImg;
  pc->ComboText = combo;
  auto* gradeHider = ui->AddComponent<GradeHiddenWhileStopped>();
  gradeHider->evaluation = evaluation;
  gradeHider->combo = combo;
  pc->perfectEffect = perfectEffect;
  pc->coinText = coinText;
  pc->SkeletonAnimations = {"", ""};
  scene.pointCount = pc;
  scene.starLine = starLine;

  // The ball and the drag steering.
  auto* ball = ballGo->AddComponent<Ball>();
  ball->SetParts({.parentts = carrier->transform(),
                  .ballTs = ballGo->transform(),
                  .Camera = camGo->transform(),
                  .collider = sphere,
                  .Particle = trail,
                  .missSideLights = sideLights,
                  .carrierSprite = carrier->AddComponent<Tinted>(),
                  .ballMesh = ballTint});
  sphere->SetEnabled(false);
  scene.ball = ball;

  GameObject* playArea = GameObject::Create("PlayArea");
  auto* drag = playArea->AddComponent<DragControl>();
  drag->screenWidth = 1080;
  lb::EventSystem::SetPlayAreaHandler(playArea);
  scene.drag = drag;

  // The director last: everything it refers to exists.
  GameObject* director = GameObject::Create("Sliders");
  auto* s = director->AddComponent<Sliders>();
  SlidersScene ss;
  ss.top = top->transform();
  ss.coin = coins->transform();
  ss.posList = markers;
  ss.Planes = planes;
  ss.Planeshead = heads;
  ss.starLine = starLine;
  ss.cam = camGo;
  ss.coincount = coinCounter->rectTransform();
  ss.lifeItems = lives;
  lb::Transform* topT = top->transform();
  ss.lightPrefab = [](Transform* parent) { return MakeTile(parent, "LightSlider", 5.4f, {0.85f, 0.8f, 1, 1}, asset_names::kTile); };
  ss.heavyPrefab = [](Transform* parent) {
    GameObject* go = MakeTile(parent, "HeavySlider", 11.4f, {1, 0.6f, 0.9f, 1}, asset_names::kHeavyTile);
    go->transform()->SetLocalPosition({0, 0, -1});
    return go;
  };
  ss.longPrefab = [](Transform* parent) { return MakeLong(parent); };
  ss.coinPrefab = [](Transform* parent) { return MakeCoin(parent); };
  ss.lilcoinPrefab = [](Transform* parent) { return MakeLilCoin(parent); };
  (void)topT;
  lb::Ref<lb::Camera> camRef(camera);
  ss.WorldToScreen = [camRef](Vector3 world) -> lb::Vector2 {
    if (!camRef || camRef->pixelWidth() <= 0) return {540, 960};
    Vector3 p = camRef->WorldToScreenPoint(world);
    return {p.x / static_cast<float>(camRef->pixelWidth()) * 1080.f, p.y / static_cast<float>(camRef->pixelHeight()) * 1920.f};
  };
  // Far down the track nothing is drawn or touched, so the engine spends nothing on it.
  ss.SetDormant = [](GameObject* go, bool dormant) {
    for (auto* r : go->GetComponentsInChildren<lb::MeshRenderer>(true)) r->SetEnabled(!dormant && r->material()->color.a > 0.001f);
    level_triggers::SetEnabledBelow(go, !dormant);
  };
  s->SetScene(std::move(ss));
  scene.sliders = s;
  // Spectrum bars, streaming lines and the die behind the track; ripples over the play area.
  GameObject* visuals = BuildLevelVisuals(camera, options.withArt);
  for (auto* r : visuals->GetComponentsInChildren<lb::Renderer>(true)) r->sortingOrder = kBackdropOrder;
  return scene;
}
