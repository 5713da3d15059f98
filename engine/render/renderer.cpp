#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

namespace lb {

namespace {
std::vector<Renderer*>& Registry() {
  static std::vector<Renderer*> all;
  return all;
}

// The world box around a local box: the centre moves with the matrix, each world half-size
// takes the absolute matrix column weights (the same box as transforming all eight corners).
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
  const Vector3 c = local.center, e = local.extents;
  Vector3 wc{m.At(0, 0) * c.x + m.At(0, 1) * c.y + m.At(0, 2) * c.z + m.At(0, 3),
             m.At(1, 0) * c.x + m.At(1, 1) * c.y + m.At(1, 2) * c.z + m.At(1, 3),
             m.At(2, 0) * c.x + m.At(2, 1) * c.y + m.At(2, 2) * c.z + m.At(2, 3)};
  Vector3 we{std::fabs(m.At(0, 0)) * e.x + std::fabs(m.At(0, 1)) * e.y + std::fabs(m.At(0, 2)) * e.z,
             std::fabs(m.At(1, 0)) * e.x + std::fabs(m.At(1, 1)) * e.y + std::fabs(m.At(1, 2)) * e.z,
             std::fabs(m.At(2, 0)) * e.x + std::fabs(m.At(2, 1)) * e.y + std::fabs(m.At(2, 2)) * e.z};
  return {wc, we};
}

// The six clip planes of one camera as n.p + d >= 0 inside, from the rows of its
// view-projection (an orthographic camera's w is 1).
struct CameraView {
  Vector4 planes[6];
};

CameraView MakeView(const Matrix4x4& vp, bool ortho) {
  auto row = [&vp](int r) { return Vector4{vp.At(r, 0), vp.At(r, 1), vp.At(r, 2), vp.At(r, 3)}; };
  const Vector4 w = ortho ? Vector4{0, 0, 0, 1} : row(3);
  CameraView v;
  for (int axis = 0; axis < 3; ++axis) {
    const Vector4 r = row(axis);
    v.planes[axis * 2] = {w.x + r.x, w.y + r.y, w.z + r.z, w.w + r.w};      // not below -w
    v.planes[axis * 2 + 1] = {w.x - r.x, w.y - r.y, w.z - r.z, w.w - r.w};  // not above w
  }
  return v;
}

// Outside only when the whole box lies beyond one plane: its nearest corner to the inside is out.
bool InFrustum(const CameraView& cam, const Bounds& b) {
  for (const Vector4& p : cam.planes) {
    float reach = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
    if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + reach < 0) return false;
  }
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
  // The filter is looked up again only when the one found last is gone.
  MeshFilter* f = filter_.Get();
  if (!f || f->IsDestroying()) {
    f = GetComponent<MeshFilter>();
    filter_ = f;
  }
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
  for (Camera* c : Camera::allCameras()) cams.push_back(MakeView(c->projectionMatrix() * c->worldToCameraMatrix(), c->orthographic));
  // The renderers of the pass are those there at its start. Until the first visibility
  // callback nothing can change the registry; from then on the rest is held by weak handles,
  // as a callback may create or destroy renderers.
  const std::vector<Renderer*>& registry = Registry();
  const size_t count = registry.size();
  std::vector<Ref<Renderer>> rest;
  bool held = false;
  size_t next = 0;
  for (size_t i = 0;; ++i) {
    Renderer* r = nullptr;
    if (!held) {
      if (i >= count) break;
      r = registry[i];
    } else {
      if (next >= rest.size()) break;
      r = rest[next++].Get();
    }
    if (!r || r->IsDestroying()) continue;
    bool now = false;
    if (r->isActiveAndEnabled()) {
      Bounds b = r->bounds();
      for (const CameraView& c : cams)
        if (InFrustum(c, b)) { now = true; break; }
    }
    if (now == r->visible_) continue;
    if (!held) {
      rest.assign(registry.begin() + static_cast<std::ptrdiff_t>(i) + 1, registry.begin() + static_cast<std::ptrdiff_t>(count));
      held = true;
    }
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
