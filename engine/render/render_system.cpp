/*
 * Turns the scene into one finished frame. For each camera RenderFrame builds a WorldPass, which
 * takes meshes, sprites and particles through view space into screen triangles and only gathers
 * them. Its Flush then sorts them and draws them, either with OpenGL ES or into the shared
 * software raster, whose picture goes to DrawImage. Registered camera passes run before and after
 * each camera's world, and overlay passes run once after the last camera. The pass lists, the
 * light direction and the triangle count are process-wide state.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/rect_transform.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl_device.h"
#include "engine/render/particle_system.h"
#include "engine/render/raster.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_resources.h"

namespace lb::render {

namespace {
struct Pass { int order; std::function<void()> fn; };
// A static inside the function exists from its first use, so a pass can be registered even during
// static initialisation elsewhere.
std::vector<Pass>& Passes() {
  static std::vector<Pass> p;
  return p;
}
// The flag is true before the camera's world is drawn and false after it. Only the result of the
// first call is used: true means something now lies behind the world.
std::vector<std::function<bool(Camera*, bool)>>& CameraPasses() {
  static std::vector<std::function<bool(Camera*, bool)>> p;
  return p;
}
// Unit vector along which the light travels in world space, so a surface is brightest where its
// normal points against it.
Vector3 gLight = Vector3{0.35f, -0.8f, 0.5f}.Normalized();

// One world triangle ready for the painter: screen pixels (y down) and its view depth.
struct Tri {
  // Mean view z of the corners left after near clipping; both halves of a cut triangle share it.
  float depth;
  int order;  // the renderer's drawing order times four, plus the material's pass
  // Order of adding, the last tie-break in farToNear, so equal triangles do not swap places from
  // frame to frame.
  int seq;
  const Texture2D* texture;
  bool translucent;
  bool behind;
  RasterVertex v[3];
};
// Used on the CPU path only. One picture serves all cameras in turn, since Flush hands it to
// DrawImage before the next camera begins.
DepthRaster gRaster;
int gWorldTriangles = 0;

// Camera space with z growing forwards; a corner is visible from z = nearClipPlane on.
struct ViewVertex { Vector3 p; Color c; Vector2 uv; };

// One camera's world for one frame: add everything, then Flush once. It keeps a reference to the
// camera and bare texture pointers, so both must outlive it.
class WorldPass {
public:
  WorldPass(const Camera& cam) : cam_(cam) {
    view_ = cam.worldToCameraMatrix();
    Rect r = cam.pixelRect();
    vx_ = r.x; vy_ = r.y; vw_ = r.width; vh_ = r.height;
    H_ = static_cast<float>(FrameHeight() > 0 ? FrameHeight() : Screen::height());
    tanHalf_ = std::tan(cam.fieldOfView * Mathf::Deg2Rad * 0.5f);
    aspect_ = cam.aspect();
  }

  // Adds a triangle given in world space; clipped against the near plane.
  void AddWorld(const Vector3 w[3], const Color c[3], const Vector2 uv[3], const Texture2D* tex, int order, bool cull) {
    ViewVertex in[3];
    for (int i = 0; i < 3; ++i) in[i] = {view_.MultiplyPoint3x4(w[i]), c[i], uv[i]};
    // The eye sits at the origin of view space, so -centre points to it. Corners (0,0,5), (0,1,5),
    // (1,1,5) run clockwise on screen, give the normal (0,0,-1) and are kept. A triangle without
    // area has a zero normal and is dropped too.
    if (cull) {
      Vector3 n = Vector3::Cross(in[1].p - in[0].p, in[2].p - in[0].p);
      Vector3 centre = (in[0].p + in[1].p + in[2].p) / 3.f;
      Vector3 toEye = cam_.orthographic ? Vector3{0, 0, -1} : -centre;
      if (Vector3::Dot(n, toEye) <= 0) return;
    }
    AddView(in, tex, order);
  }

  void AddView(const ViewVertex in[3], const Texture2D* tex, int order) {
    float nearZ = cam_.nearClipPlane, farZ = cam_.farClipPlane;
    // Cutting a triangle with one plane leaves at most four corners.
    ViewVertex poly[4];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
      const ViewVertex& a = in[i];
      const ViewVertex& b = in[(i + 1) % 3];
      bool ain = a.p.z >= nearZ, bin = b.p.z >= nearZ;
      if (ain) poly[count++] = a;
      if (ain != bin) {
        // The corners lie on different sides of the plane, so the divisor is never zero. With near
        // 0.3, a at 0.1 and b at 0.5, t is 0.5. Cutting before the perspective divide keeps z
        // positive for a positive near plane and lets colour and uv be mixed linearly.
        float t = (nearZ - a.p.z) / (b.p.z - a.p.z);
        poly[count++] = {Vector3::LerpUnclamped(a.p, b.p, t), Color::Lerp(a.c, b.c, t), Vector2::Lerp(a.uv, b.uv, t)};
      }
    }
    if (count < 3) return;
    float depth = 0;
    RasterVertex sv[4];
    bool allFar = true, translucent = tex && tex->HasTransparency();
    for (int i = 0; i < count; ++i) {
      const ViewVertex& v = poly[i];
      // The far plane only rejects: a triangle with a single corner in front of it is drawn whole.
      if (v.p.z <= farZ) allFar = false;
      float nx, ny;
      if (cam_.orthographic) {
        // orthographicSize is half the visible height: y equal to it gives ny = 1, the top edge.
        nx = v.p.x / (cam_.orthographicSize * aspect_);
        ny = v.p.y / cam_.orthographicSize;
      } else {
        nx = v.p.x / (v.p.z * tanHalf_ * aspect_);
        ny = v.p.y / (v.p.z * tanHalf_);
      }
      float sx = vx_ + (nx + 1) * 0.5f * vw_;
      float sy = vy_ + (ny + 1) * 0.5f * vh_;
      // Orthographic depth is linear already; 1/z keeps the ordering the same way round.
      float q = 1.f / std::max(v.p.z, 1e-4f);
      // Both flips turn y-up into y-down: H_ - sy for the pixel, 1 - v for the texture row. The
      // coordinates carry the factor q because uv/z, unlike uv, is linear across the screen;
      // dividing by the interpolated q brings uv back.
      sv[i] = {sx, H_ - sy, q, v.c, v.uv.x * q, (1.f - v.uv.y) * q};
      // A single faded corner makes the whole triangle translucent. An alpha of 254/255 (0.9961)
      // still counts as opaque, 253/255 does not.
      if (v.c.a < 0.996f) translucent = true;
      depth += v.p.z;
    }
    if (allFar) return;
    depth /= static_cast<float>(count);
    // A fan around the first corner: four corners give 0,1,2 and 0,2,3.
    for (int k = 1; k + 1 < count; ++k) {
      Tri t{depth, order, seq_++, tex, translucent, behind_, {sv[0], sv[k], sv[k + 1]}};
      tris_.push_back(t);
    }
  }

  // Every material draws the whole mesh again as a further layer; they do not divide its triangles
  // among themselves. A mesh without materials gets one white, unlit pass.
  void AddMesh(MeshRenderer* r) {
    auto* f = r->GetComponent<MeshFilter>();
    if (!f || !f->sharedMesh()) return;
    const Mesh& mesh = *f->sharedMesh();
    const Matrix4x4& m = r->transform()->localToWorldMatrix();
    std::vector<Vector3> world(mesh.vertices.size());
    for (size_t i = 0; i < world.size(); ++i) world[i] = m.MultiplyPoint3x4(mesh.vertices[i]);
    const auto& mats = r->sharedMaterials();
    // Normals go through the inverse transpose so squashed spheres still light correctly.
    Matrix4x4 inv = m.Inverse();
    auto normalToWorld = [&inv](Vector3 n) {
      return Vector3{inv.At(0, 0) * n.x + inv.At(1, 0) * n.y + inv.At(2, 0) * n.z, inv.At(0, 1) * n.x + inv.At(1, 1) * n.y + inv.At(2, 1) * n.z,
                     inv.At(0, 2) * n.x + inv.At(1, 2) * n.y + inv.At(2, 2) * n.z}.Normalized();
    };
    for (size_t pass = 0; pass < std::max<size_t>(1, mats.size()); ++pass) {
      const Material* mat = pass < mats.size() ? mats[pass].get() : nullptr;
      Color base = mat ? mat->color : Color::White();
      if (base.a <= 0.002f) continue;  // a faded-out layer costs nothing
      const Texture2D* tex = mat && mat->mainTexture ? mat->mainTexture.get() : nullptr;
      bool lit = mat && mat->shading == Shading::Lit;
      Vector2 ts = mat ? mat->mainTextureScale : Vector2{1, 1}, to = mat ? mat->mainTextureOffset : Vector2{};
      for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        Vector3 w[3];
        Color c[3];
        Vector2 uv[3];
        int idx[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
        bool bad = false;
        // A triangle with an index outside the vertex list is skipped and the rest of the mesh
        // still drawn.
        for (int k = 0; k < 3; ++k) if (idx[k] < 0 || static_cast<size_t>(idx[k]) >= world.size()) bad = true;
        if (bad) continue;
        for (int k = 0; k < 3; ++k) w[k] = world[idx[k]];
        float shades[3] = {1.f, 1.f, 1.f};
        if (lit) {
          Vector3 flat = Vector3::Cross(w[1] - w[0], w[2] - w[0]).Normalized();
          for (int k = 0; k < 3; ++k) {
            // Vertex normals give round things smooth light; flat faces keep their own.
            Vector3 n = static_cast<size_t>(idx[k]) < mesh.normals.size() ? normalToWorld(mesh.normals[idx[k]]) : flat;
            // Shade runs from 0.55 for faces turned away from the light to 1 for those facing it;
            // at 60 degrees it is 0.55 + 0.45 * 0.5 = 0.775.
            shades[k] = 0.55f + 0.45f * std::max(0.f, -Vector3::Dot(n, gLight));
          }
        }
        for (int k = 0; k < 3; ++k) {
          float shade = shades[k];
          Color vc = base;
          if (static_cast<size_t>(idx[k]) < mesh.colors.size()) vc = vc * mesh.colors[idx[k]];
          // Light must not touch alpha, which decides between the opaque and translucent lists.
          c[k] = {vc.r * shade, vc.g * shade, vc.b * shade, vc.a};
          Vector2 u = static_cast<size_t>(idx[k]) < mesh.uv.size() ? mesh.uv[idx[k]] : Vector2{};
          uv[k] = {u.x * ts.x + to.x, u.y * ts.y + to.y};
        }
        // Sorting order 2 with material 1 gives 9, which Flush reads back as layer 2. Passes 0 to
        // 3 stay within their renderer's layer.
        AddWorld(w, c, uv, tex, r->sortingOrder * 4 + static_cast<int>(pass), true);
      }
    }
  }

  void AddSprite(SpriteRenderer* r) {
    if (!r->sprite) return;
    const Sprite& s = *r->sprite;
    Vector2 size = s.bounds(), piv = s.pivot();
    // The pivot is a fraction of the size: a 2 x 1 sprite with pivot (0.5, 0.5) spans -1..1 by
    // -0.5..0.5.
    float x0 = -piv.x * size.x, y0 = -piv.y * size.y, x1 = x0 + size.x, y1 = y0 + size.y;
    Rect uv = s.uv();
    // The sprite's rectangle counts y from the top: y = 0 with height 0.25 becomes v 0.75..1,
    // which AddView turns round again.
    float u0 = uv.x, u1 = uv.x + uv.width, v0 = 1.f - (uv.y + uv.height), v1 = 1.f - uv.y;  // mesh-style v (up)
    // Mirroring swaps texture coordinates only, so the sprite keeps its place around the pivot.
    if (r->flipX) std::swap(u0, u1);
    if (r->flipY) std::swap(v0, v1);
    const Matrix4x4& m = r->transform()->localToWorldMatrix();
    Vector3 corner[4] = {m.MultiplyPoint3x4({x0, y0, 0}), m.MultiplyPoint3x4({x0, y1, 0}), m.MultiplyPoint3x4({x1, y1, 0}),
                         m.MultiplyPoint3x4({x1, y0, 0})};
    Vector2 cuv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    Color col = r->color;
    if (auto* mat = r->sharedMaterial().get()) col = col * mat->color;
    Color c[3] = {col, col, col};
    Vector3 a[3] = {corner[0], corner[1], corner[2]};
    Vector2 au[3] = {cuv[0], cuv[1], cuv[2]};
    // No culling: a sprite turned round or scaled by a negative number still shows.
    AddWorld(a, c, au, s.texture().get(), r->sortingOrder * 4, false);
    Vector3 b[3] = {corner[0], corner[2], corner[3]};
    Vector2 bu[3] = {cuv[0], cuv[2], cuv[3]};
    AddWorld(b, c, bu, s.texture().get(), r->sortingOrder * 4, false);
  }

  void AddParticles(ParticleSystem* ps) {
    if (ps->particles().empty()) return;
    const Matrix4x4& m = ps->transform()->localToWorldMatrix();
    Transform* ct = cam_.transform();
    Vector3 right = ct->right(), up = ct->up();
    const Texture2D* tex = ps->texture ? ps->texture.get() : ParticleSystem::DotTexture().get();
    for (const auto& p : ps->particles()) {
      Vector3 c = m.MultiplyPoint3x4(p.position);
      float h = ps->SizeOf(p) * 0.5f;
      Color col = ps->ColorOf(p);
      // The quad is spanned by the camera's own right and up axes, so it faces the view however
      // the system is turned; the system's matrix only places the centre.
      Vector3 q[4] = {c - right * h - up * h, c - right * h + up * h, c + right * h + up * h, c + right * h - up * h};
      Color cc[3] = {col, col, col};
      Vector3 a[3] = {q[0], q[1], q[2]};
      Vector2 au[3] = {{0, 0}, {0, 1}, {1, 1}};
      // Order 1000 is layer 250: translucent particles come after translucent renderers with a
      // lower sortingOrder, and mix by depth with those at exactly 250.
      AddWorld(a, cc, au, tex, 1000, false);
      Vector3 b[3] = {q[0], q[2], q[3]};
      Vector2 bu[3] = {{0, 0}, {1, 1}, {1, 0}};
      AddWorld(b, cc, bu, tex, 1000, false);
    }
  }

  // What is added next belongs to the layer behind the whole world.
  void SetBehind(bool behind) { behind_ = behind; }

  // With `background` the world is opaque: its clear colour is part of the picture.
  void Flush(RectInt viewport, std::optional<Color> background) {
    int W = FrameWidth(), H = FrameHeight();
    // An empty world leaves the frame as cleared (the backend already painted its colour).
    if (tris_.empty()) return;
    // Alpha is forced to 1 so that a background colour with less still makes an opaque picture.
    // Without a background the untouched pixels stay transparent and let the frame show through.
    if (!gl::Active()) gRaster.Begin(W, H, viewport, background ? Color{background->r, background->g, background->b, 1} : Color::Clear());
    // Opaque first, near to far so hidden pixels are rejected early; then translucent ones
    // far to near (by sorting order first), each testing against the opaque depth.
    // The layer behind the world is painted far to near with no depth, so nothing in the
    // world can hide behind it.
    std::vector<const Tri*> behind, opaque, translucent;
    // The lists point into tris_, so nothing may be added or cleared until they are drawn. The
    // behind flag wins over translucency.
    for (const Tri& t : tris_) (t.behind ? behind : t.translucent ? translucent : opaque).push_back(&t);
    // Rounded down, so that a negative drawing order keeps all its passes together.
    auto layer = [](int order) { return order >= 0 ? order / 4 : (order - 3) / 4; };
    // Layer first, then depth. Materials of one mesh share their depth, so within 1e-4 the order
    // puts a later material on top of an earlier one. For order -1 the layer is (-1 - 3) / 4 = -1,
    // where plain division would give 0.
    auto farToNear = [&layer](const Tri* a, const Tri* b) {
      if (layer(a->order) != layer(b->order)) return layer(a->order) < layer(b->order);
      if (std::fabs(a->depth - b->depth) > 1e-4f) return a->depth > b->depth;
      if (a->order != b->order) return a->order < b->order;
      return a->seq < b->seq;
    };
    std::sort(behind.begin(), behind.end(), farToNear);
    // Depth alone counts here: for opaque triangles the depth test settles what is in front, and
    // sortingOrder has no say.
    std::sort(opaque.begin(), opaque.end(), [](const Tri* a, const Tri* b) { return a->depth < b->depth; });
    std::sort(translucent.begin(), translucent.end(), farToNear);
    triangles_ = static_cast<int>(tris_.size());
    if (gl::Active()) {
      // The GPU keeps its own depth buffer: the same order, straight into the frame.
      gl::BeginWorld(viewport, background, cam_.nearClipPlane);
      for (const Tri* t : behind) gl::BehindTriangle(t->v, t->texture, t->translucent);
      for (const Tri* t : opaque) gl::WorldTriangle(t->v, t->texture, false);
      for (const Tri* t : translucent) gl::WorldTriangle(t->v, t->texture, true);
      gl::EndWorld();
      tris_.clear();
      return;
    }
    for (const Tri* t : behind) gRaster.Triangle(t->v, t->texture);
    // Opaque pixels of the behind layer have written depth; unless it is wiped, world surfaces
    // farther away than the backdrop would be rejected.
    if (!behind.empty()) gRaster.ClearDepth();
    for (const Tri* t : opaque) gRaster.Triangle(t->v, t->texture);
    for (const Tri* t : translucent) gRaster.Triangle(t->v, t->texture);
    tris_.clear();
    DrawImage(gRaster.pixels(), W, H, gRaster.viewport(), background.has_value());
  }
  // Triangles left after culling and clipping, counted in Flush; zero if there were none.
  int triangles() const { return triangles_; }

private:
  const Camera& cam_;
  Matrix4x4 view_;
  float vx_, vy_, vw_, vh_, H_, tanHalf_, aspect_;
  std::vector<Tri> tris_;
  int seq_ = 0;
  bool behind_ = false;
  int triangles_ = 0;
};

bool UnderCanvas(const Component* c) {
  // Particles placed in the UI are drawn by the canvas pass in hierarchy order.
  return dynamic_cast<const RectTransform*>(c->transform()) != nullptr;
}
}  // namespace

// Without a current engine only the decoders are installed, so the hooks need another call once
// there is one.
void EnsureSystems() {
  InstallDecoders();
  if (!Engine::HasCurrent()) return;
  Engine& e = Engine::Current();
  e.EnsureHook("lb.render.visibility", FramePhase::Visibility, [] { RunVisibilityPass(); });
  e.EnsureHook("lb.render.frame", FramePhase::Render, [] { RenderFrame(); });
}

// Lower orders run first and so lie underneath; the stable sort keeps equal orders as they were
// registered. Do not call it from inside an overlay pass, because RenderFrame is then walking this
// list.
void AddOverlayPass(int order, std::function<void()> pass) {
  Passes().push_back({order, std::move(pass)});
  std::stable_sort(Passes().begin(), Passes().end(), [](const Pass& a, const Pass& b) { return a.order < b.order; });
}

void AddCameraPass(std::function<bool(Camera*, bool)> pass) { CameraPasses().push_back(std::move(pass)); }

int LastWorldTriangleCount() { return gWorldTriangles; }

void SetLightDirection(Vector3 dir) { gLight = dir.Normalized(); }
Vector3 LightDirection() { return gLight; }

// With no surface open the camera part is skipped and the world triangle count is 0.
void RenderFrame() {
  std::vector<Camera*> cams = Camera::allCameras();
  bool drawing = IsOpen();
  // The first camera's colour clears the whole frame, also outside its own viewport.
  Color clear = cams.empty() ? Color::Black() : cams.front()->backgroundColor;
  gWorldTriangles = 0;
  if (drawing) BeginFrame(clear);
  if (drawing) {
    bool first = true;
    for (Camera* cam : cams) {
      Rect pr = cam->pixelRect();
      int H = FrameHeight();
      // The camera's rectangle counts y from the bottom, the frame from the top: in a frame 960
      // high, y = 0 with height 480 becomes 480.
      RectInt vp{static_cast<int>(pr.x), static_cast<int>(static_cast<float>(H) - pr.y - pr.height), static_cast<int>(pr.width),
                 static_cast<int>(pr.height)};
      SetClip(vp);
      // Later cameras cannot clear the frame without losing the earlier pictures, so they paint
      // their own viewport instead.
      if (!first && cam->clearFlags == CameraClearFlags::SolidColor) {
        Color c = cam->backgroundColor;
        float x0 = static_cast<float>(vp.x), y0 = static_cast<float>(vp.y), x1 = x0 + static_cast<float>(vp.width), y1 = y0 + static_cast<float>(vp.height);
        DrawVertex q[4] = {{x0, y0, c, 0, 0}, {x1, y0, c, 1, 0}, {x1, y1, c, 1, 1}, {x0, y1, c, 0, 1}};
        static const int qi[6] = {0, 1, 2, 0, 2, 3};
        Draw(nullptr, q, qi);
      }
      bool backdrop = false;
      // The call stands left of the || so that each pass runs even after one has reported a
      // backdrop.
      for (auto& cp : CameraPasses()) backdrop = cp(cam, true) || backdrop;
      // Nothing behind the world yet: it can be drawn opaque over its own clear colour.
      std::optional<Color> opaque;
      // Any other camera must blend, or its empty pixels would wipe out what is already in the
      // viewport.
      if (first && !backdrop && cam->clearFlags == CameraClearFlags::SolidColor) opaque = cam->backgroundColor;
      first = false;
      // Set again because a camera pass may have changed the clip.
      SetClip(vp);
      WorldPass pass(*cam);
      for (Renderer* r : Renderer::All()) {
        if (r->IsDestroying() || !r->isActiveAndEnabled() || !r->isVisible()) continue;
        pass.SetBehind(r->behindWorld);
        if (auto* mr = dynamic_cast<MeshRenderer*>(r)) pass.AddMesh(mr);
        else if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) pass.AddSprite(sr);
      }
      // The flag stays as the last renderer left it, and particles belong to the world proper.
      pass.SetBehind(false);
      for (ParticleSystem* ps : ParticleSystem::All())
        if (!ps->IsDestroying() && ps->isActiveAndEnabled() && !UnderCanvas(ps)) pass.AddParticles(ps);
      pass.Flush(vp, opaque);
      gWorldTriangles += pass.triangles();
      for (auto& cp : CameraPasses()) cp(cam, false);
    }
    // Overlays start with the whole frame, not the last camera's viewport.
    SetClip(std::nullopt);
  }
  // Overlay passes also lay their canvases out, so they run headless too.
  for (auto& p : Passes()) p.fn();
  if (drawing) EndFrame();
}

}  // namespace lb::render
