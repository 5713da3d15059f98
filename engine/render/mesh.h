#pragma once
// Triangle meshes in object space. Vertices, uv and triangles are plain vectors the game may
// read and write; bounds follow on RecalculateBounds().
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace lb {

struct Bounds {
  Vector3 center;
  Vector3 extents;
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.f; }
};

class Mesh {
public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector2> uv;
  std::vector<Vector3> normals;
  std::vector<Color> colors;  // optional, one per vertex
  std::vector<int> triangles;  // clockwise when seen from the front

  Bounds bounds() const { return bounds_; }
  void RecalculateBounds();
  void RecalculateNormals();
  int vertexCount() const { return static_cast<int>(vertices.size()); }

  // Built-ins, one unit in size, centred on the origin.
  static std::shared_ptr<Mesh> Cube();       // 24 vertices, four per face
  static std::shared_ptr<Mesh> Quad();       // in the xy plane, facing -z (towards a default camera)
  static std::shared_ptr<Mesh> Plane();      // in the xz plane, facing +y
  static std::shared_ptr<Mesh> Sphere(int segments = 16, int rings = 12);

private:
  Bounds bounds_;
};

enum class Shading { Unlit, Lit };

// A surface look: colour, optional texture and whether the light shades it.
class Material {
public:
  std::string name;
  Color color = Color::White();
  std::shared_ptr<class Texture2D> mainTexture;
  Shading shading = Shading::Unlit;
  // Screen-space scale of the texture coordinates.
  Vector2 mainTextureScale{1, 1};
  Vector2 mainTextureOffset{0, 0};

  static std::shared_ptr<Material> Create(Color c = Color::White(), Shading s = Shading::Unlit) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->shading = s;
    return m;
  }
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
};

}  // namespace lb
