#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

namespace lb {

namespace {
std::vector<Renderer*>& Registry() {
  static std::vector<Renderer*> all;
  return all;
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
  Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) {
    Vector3 c{local.center.x + ((i & 1) ? local.extents.x : -local.extents.x),
              local.center.y + ((i & 2) ? local.extents.y : -local.extents.y),
              local.center.z + ((i & 4) ? local.extents.z : -local.extents.z)};
    Vector3 w = m.MultiplyPoint3x4(c);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

struct CameraView { Matrix4x4 vp; bool ortho; };

bool InFrustum(const CameraView& cam, const Bounds& b) {
  const Matrix4x4& vp = cam.vp;
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    Vector3 c{b.center.x + ((i & 1) ? b.extents.x : -b.extents.x), b.center.y + ((i & 2) ? b.extents.y : -b.extents.y),
              b.center.z + ((i & 4) ? b.extents.z : -b.extents.z)};
    Vector4 p = vp.Multiply({c.x, c.y, c.z, 1});
    float w = cam.ortho ? 1.f : p.w;
    if (p.x < -w) outside[0]++;
    if (p.x > w) outside[1]++;
    if (p.y < -w) outside[2]++;
    if (p.y > w) outside[3]++;
    if (p.z < -w) outside[4]++;
    if (p.z > w) outside[5]++;
  }
  for (int k : outside)
    if (k == 8) return false;
  return true;
}
}  // namespace

Renderer::Renderer() {
  Registry().push_back(this);
  render::EnsureSystems();
}

Renderer::~Renderer() { std::erase(Registry(), this); }

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

Material* Renderer::material() {
  if (materials_.empty()) {
    materials_.push_back(Material::Create());
    owned_.push_back(true);
  }
  if (!owned_[0]) {
    materials_[0] = materials_[0]->Clone();
    owned_[0] = true;
  }
  return materials_[0].get();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    owned_.push_back(false);
  } else {
    materials_[0] = std::move(m);
    owned_[0] = false;
  }
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (size_t i = 0; i < materials_.size(); ++i) {
    if (!materials_[i]) materials_[i] = Material::Create();
    if (!owned_[i]) {
      materials_[i] = materials_[i]->Clone();
      owned_[i] = true;
    }
    out.push_back(materials_[i].get());
  }
  return out;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms) {
  materials_ = std::move(ms);
  owned_.assign(materials_.size(), false);
}

Mesh* MeshFilter::mesh() {
  if (!mesh_) {
    mesh_ = std::make_shared<Mesh>();
    owned_ = true;
  }
  if (!owned_) {
    mesh_ = std::make_shared<Mesh>(*mesh_);
    owned_ = true;
  }
  return mesh_.get();
}

Bounds MeshRenderer::bounds() const {
  auto* f = GetComponent<MeshFilter>();
  if (!f || !f->sharedMesh()) return {transform()->position(), {}};
  return TransformBounds(f->sharedMesh()->bounds(), transform()->localToWorldMatrix());
}

Bounds SpriteRenderer::bounds() const {
  if (!sprite) return {transform()->position(), {}};
  Vector2 size = sprite->bounds();
  Vector2 piv = sprite->pivot();
  Bounds local{{(0.5f - piv.x) * size.x, (0.5f - piv.y) * size.y, 0}, {size.x * 0.5f, size.y * 0.5f, 0}};
  return TransformBounds(local, transform()->localToWorldMatrix());
}

void RunVisibilityPass() {
  std::vector<CameraView> cams;
  for (Camera* c : Camera::allCameras()) cams.push_back({c->projectionMatrix() * c->worldToCameraMatrix(), c->orthographic});
  // Copied: a visibility callback may create or destroy renderers.
  std::vector<Ref<Renderer>> all(Registry().begin(), Registry().end());
  for (auto& ref : all) {
    Renderer* r = ref.Get();
    if (!r || r->IsDestroying()) continue;
    bool now = false;
    if (r->isActiveAndEnabled()) {
      Bounds b = r->bounds();
      for (const CameraView& c : cams)
        if (InFrustum(c, b)) { now = true; break; }
    }
    if (now == r->visible_) continue;
    r->visible_ = now;
    std::vector<Ref<Component>> comps;
    r->gameObject()->ForEachComponent([&](Component* c) { comps.emplace_back(c); });
    for (auto& c : comps) {
      if (!c || c->IsDestroying()) continue;
      if (now) c->OnBecameVisible();
      else c->OnBecameInvisible();
    }
  }
}

GameObject* CreatePrimitive(PrimitiveType type, Transform* parent, Color color) {
  static const char* names[] = {"Cube", "Sphere", "Quad", "Plane"};
  GameObject* go = GameObject::Create(names[static_cast<int>(type)], parent);
  auto* f = go->AddComponent<MeshFilter>();
  switch (type) {
    case PrimitiveType::Cube: { static auto m = Mesh::Cube(); f->SetSharedMesh(m); break; }
    case PrimitiveType::Sphere: { static auto m = Mesh::Sphere(); f->SetSharedMesh(m); break; }
    case PrimitiveType::Quad: { static auto m = Mesh::Quad(); f->SetSharedMesh(m); break; }
    case PrimitiveType::Plane: { static auto m = Mesh::Plane(); f->SetSharedMesh(m); break; }
  }
  auto* r = go->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(Material::Create(color, type == PrimitiveType::Quad || type == PrimitiveType::Plane ? Shading::Unlit : Shading::Lit));
  return go;
}

}  // namespace lb
