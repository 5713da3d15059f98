/*
 * Builds the stock shapes and derives bounds and normals from a mesh's vertex and triangle lists.
 * Each builder fills the vertices, uv, normals and clockwise indices in step, then finishes with
 * RecalculateBounds. The stored box does not follow edits, so code that moves vertices has to call
 * RecalculateBounds again before reading bounds().
 */
#include "engine/render/mesh.h"

namespace lb {

// The search starts from the first vertex, not from zero, so a mesh away from the origin gets a
// tight box: x from 2 to 6 gives centre 4 and extent 2.
void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const Vector3& v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3{});
  // The i + 2 bound ignores an incomplete triple at the end; the indices themselves must already
  // be valid for vertices.
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const Vector3& a = vertices[triangles[i]];
    const Vector3& b = vertices[triangles[i + 1]];
    const Vector3& c = vertices[triangles[i + 2]];
    // Left unnormalised on purpose of the sum: its length is twice the triangle's area, so at a
    // shared vertex large triangles pull the normal harder than small ones.
    Vector3 n = Vector3::Cross(b - a, c - a);
    for (int k = 0; k < 3; ++k) normals[triangles[i + k]] += n;
  }
  for (Vector3& n : normals) n = n.Normalized();
}

std::shared_ptr<Mesh> Mesh::Cube() {
  auto m = std::make_shared<Mesh>();
  m->name = "Cube";
  // Each face: its normal, and two axes spanning it so that (u, v) reads right and up from outside.
  struct Face { Vector3 n, u, v; };
  const Face faces[6] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Face& f : faces) {
    // Faces do not share corners, since each corner carries its own face's flat normal; base is
    // where this face's four begin.
    int base = m->vertexCount();
    const float su[4] = {-1, -1, 1, 1}, sv[4] = {-1, 1, 1, -1};
    for (int k = 0; k < 4; ++k) {
      m->vertices.push_back(f.n * 0.5f + f.u * (0.5f * su[k]) + f.v * (0.5f * sv[k]));
      m->uv.push_back({(su[k] + 1) * 0.5f, (sv[k] + 1) * 0.5f});
      m->normals.push_back(f.n);
    }
    for (int i : {0, 1, 2, 0, 2, 3}) m->triangles.push_back(base + i);
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::Quad() {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  m->vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
  m->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m->normals.assign(4, Vector3{0, 0, -1});
  m->triangles = {0, 1, 2, 0, 2, 3};
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::Plane() {
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  m->vertices = {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
  m->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m->normals.assign(4, Vector3{0, 1, 0});
  m->triangles = {0, 1, 2, 0, 2, 3};
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  for (int r = 0; r <= rings; ++r) {
    float phi = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
    // The last column repeats the first position with u = 1; without it the closing strip would
    // run its texture backwards.
    for (int s = 0; s <= segments; ++s) {
      float th = 2 * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      Vector3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      m->vertices.push_back(n * 0.5f);
      m->normals.push_back(n);
      m->uv.push_back({static_cast<float>(s) / static_cast<float>(segments), 1.f - static_cast<float>(r) / static_cast<float>(rings)});
    }
  }
  int row = segments + 1;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // One row down is one whole row of columns on: with 16 segments row is 17, so r = 1, s = 2
      // gives a 19, b 20, c 36, d 37.
      int a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      // Wound clockwise as seen from outside.
      m->triangles.insert(m->triangles.end(), {a, b, d, a, d, c});
    }
  }
  m->RecalculateBounds();
  return m;
}

}  // namespace lb
