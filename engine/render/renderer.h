#pragma once
// Things the world camera draws. The engine, not the backend, decides what is visible, so
// OnBecameVisible/OnBecameInvisible arrive the same way in a window and headless.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace lb {

class Renderer : public Component {
public:
  Renderer();
  ~Renderer() override;

  // The first material, copied for this renderer on first use so that changing it does
  // not change other renderers.
  Material* material();
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // Every material, each its own copy (a second material draws over the first).
  std::vector<Material*> materials();
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> ms);

  int sortingOrder = 0;
  // Behind the whole world, like a far backdrop: painted first, far to near, with no depth
  // test and no depth of its own, so nothing in the world can hide behind it.
  bool behindWorld = false;
  // Seen by at least one camera at the last visibility pass.
  bool isVisible() const { return visible_; }
  // World-space box around what it draws.
  virtual Bounds bounds() const = 0;

  static const std::vector<Renderer*>& All();

private:
  friend void RunVisibilityPass();
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;
  bool visible_ = false;
};

class MeshFilter : public Component {
public:
  // This filter's own copy, made on first use.
  Mesh* mesh();
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); owned_ = false; }
  void SetMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); owned_ = true; }

private:
  std::shared_ptr<Mesh> mesh_;
  bool owned_ = false;
};

class MeshRenderer : public Renderer {
public:
  Bounds bounds() const override;

private:
  mutable Ref<MeshFilter> filter_;
};

class SpriteRenderer : public Renderer {
public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();
  bool flipX = false, flipY = false;
  Bounds bounds() const override;
};

void RunVisibilityPass();

// A cube, sphere, quad or plane object with a mesh renderer and a plain material, like the
// editor's primitives.
enum class PrimitiveType { Cube, Sphere, Quad, Plane };
class GameObject;
class Transform;
GameObject* CreatePrimitive(PrimitiveType type, Transform* parent = nullptr, Color color = Color::White());

}  // namespace lb
