// The world camera: projection lands where the maths says, nearer things hide farther ones,
// materials layer, and visibility events arrive with or without a picture being drawn.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "screen_fixture.h"

namespace lb::testing {
namespace {

// Differs from the colours of the quads, so a pixel that nothing covers can be told apart. The
// blended colours expected further down are worked out from these values.
const Color kBackground{0.1f, 0.1f, 0.2f, 1};

// With the default angles the camera looks along +z, so quads at positive z are in front of it.
Camera* MakeCamera(Vector3 pos = {}, Vector3 euler = {}) {
  GameObject* go = GameObject::Create("Camera");
  auto* cam = go->AddComponent<Camera>();
  cam->backgroundColor = kBackground;
  go->transform()->SetPosition(pos);
  go->transform()->SetEulerAngles(euler);
  return cam;
}

// The quad mesh is one unit wide, from -0.5 to 0.5, so size is its side in world units.
GameObject* Quad(Vector3 pos, float size, Color c) {
  GameObject* q = CreatePrimitive(PrimitiveType::Quad, nullptr, c);
  q->transform()->SetPosition(pos);
  q->transform()->SetLocalScale({size, size, 1});
  return q;
}

struct ProjectionCase { Vector3 camPos, camEuler, quadPos; float size; };

class WorldProjection : public ScreenTest, public ::testing::WithParamInterface<ProjectionCase> {};

// Projects two corners through the camera and checks that the drawn quad ends where they land: red
// just inside, background just outside on all four sides.
TEST_P(WorldProjection, QuadLandsOnThePredictedPixels) {
  const ProjectionCase& pc = GetParam();
  Camera* cam = MakeCamera(pc.camPos, pc.camEuler);
  GameObject* q = Quad(pc.quadPos, pc.size, Color::Red());
  // Face the quad towards the camera so that it is not culled as a back face.
  q->transform()->SetRotation(cam->transform()->rotation());
  Frames(1);
  // The quad has the camera's own rotation, so it is parallel to the picture and appears as an
  // upright rectangle. Two opposite corners are then enough to give all four sides.
  Vector3 lo = cam->WorldToScreenPoint(q->transform()->TransformPoint({-0.5f, -0.5f, 0}));
  Vector3 hi = cam->WorldToScreenPoint(q->transform()->TransformPoint({0.5f, 0.5f, 0}));
  float x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x), y0 = std::min(lo.y, hi.y), y1 = std::max(lo.y, hi.y);
  // The quad must be far wider than the 3 pixel margins below, or the inner samples would say
  // little about its edges.
  ASSERT_GT(x1 - x0, 20.f);
  // Screen points have y up while Pixel counts rows from the top, so screen y 0 is row 1919.
  auto at = [&](float sx, float sy) { return Pixel(static_cast<int>(sx), height_ - 1 - static_cast<int>(sy)); };
  // Three pixels to either side of each edge leave room for rounding of the projected corners.
  const float in = 3, out = 3;
  EXPECT_TRUE(Near(at((x0 + x1) / 2, (y0 + y1) / 2), Color::Red()));
  EXPECT_TRUE(Near(at(x0 + in, y0 + in), Color::Red()));
  EXPECT_TRUE(Near(at(x1 - in, y1 - in), Color::Red()));
  EXPECT_TRUE(Near(at(x0 - out, (y0 + y1) / 2), kBackground));
  EXPECT_TRUE(Near(at(x1 + out, (y0 + y1) / 2), kBackground));
  EXPECT_TRUE(Near(at((x0 + x1) / 2, y1 + out), kBackground));
  EXPECT_TRUE(Near(at((x0 + x1) / 2, y0 - out), kBackground));
}

// A quad straight ahead, one off centre, and one seen from a raised camera that is tilted, so that
// position, offset and rotation each take part.
INSTANTIATE_TEST_SUITE_P(Cases, WorldProjection,
                         ::testing::Values(ProjectionCase{{0, 0, 0}, {0, 0, 0}, {0, 0, 10}, 2},
                                           ProjectionCase{{0, 0, 0}, {0, 0, 0}, {1.5f, -2, 8}, 1.5f},
                                           ProjectionCase{{0, 9, -14}, {28, 0, 0}, {-3, 0.5f, 10}, 3}));

// Builds the same scene in both orders. Drawing in order of creation alone would pass one round
// and fail the other.
TEST_F(ScreenTest, NearerObjectHidesFartherWhicheverIsMadeFirst) {
  for (bool nearFirst : {true, false}) {
    MakeCamera();
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    if (nearFirst) {
      // Seen from the camera the near quad spans 1/5 of its depth and the far one 4/10, so both
      // cover the centre and only depth decides which is seen there.
      a = Quad({0, 0, 5}, 1, Color::Green());
      b = Quad({0, 0, 10}, 4, Color::Blue());
    } else {
      b = Quad({0, 0, 10}, 4, Color::Blue());
      a = Quad({0, 0, 5}, 1, Color::Green());
    }
    // A box resting on a floor stays on top of the floor where they meet.
    Frames(1);
    EXPECT_TRUE(Near(Pixel(width_ / 2, height_ / 2), Color::Green())) << "near first: " << nearFirst;
    // Everything of this round is destroyed and a frame run, so that the next round's centre pixel
    // is decided by its own quads alone.
    Destroy(a);
    Destroy(b);
    for (Camera* c : Camera::allCameras()) Destroy(c->gameObject());
    Frames(1);
  }
}

// A far backdrop is drawn as a quad in the world, and may come nearer the camera than what
// stands in front of it; it still hides nothing, on either backend.
TEST_F(ScreenTest, TheLayerBehindTheWorldHidesNothingOfIt) {
  for (const char* backend : {"cpu", "gl"}) {
    // The backend is chosen when the offscreen frame is opened, so the variable is set just before
    // that call and removed right after, leaving later tests with the usual choice.
    setenv("LANEBEAT_RENDERER", backend, 1);
    ASSERT_TRUE(render::UseOffscreen(width_, height_));
    unsetenv("LANEBEAT_RENDERER");
    if (std::string(render::BackendName()) != backend) continue;  // no GL ES here
    MakeCamera();
    // Made near first: the layer is still painted far to near.
    GameObject* nearBehind = Quad({0, 0, 4}, 2, Color::Red());
    // Half widths over depth are 1/4 for the red and 1/2 for the yellow, so the yellow shows as a
    // border round the red, and the background beyond the yellow.
    GameObject* farBehind = Quad({0, 0, 6}, 6, Color::Yellow());
    GameObject* solid = Quad({-0.4f, 0, 10}, 2, Color::Green());
    // The green ends at 0.6 / 10 = 0.06 to the right and the glass at 1.8 / 12 = 0.15. Between
    // them the glass is seen with only the layer behind the world under it.
    GameObject* glass = Quad({0.6f, 0, 12}, 2.4f, Color{0, 0, 1, 0.5f});
    for (GameObject* b : {nearBehind, farBehind}) b->GetComponent<MeshRenderer>()->behindWorld = true;
    Frames(1);
    const int cx = width_ / 2, cy = height_ / 2;
    // The red quad at depth 4 is nearer than the green at 10 and covers this pixel too; plain
    // depth testing would show red.
    EXPECT_TRUE(Near(Pixel(cx - 80, cy), Color::Green())) << backend;
    // Half blue over full red gives 0.5, 0, 0.5. The yellow does not show through, as the red is
    // opaque and painted after it.
    EXPECT_TRUE(Near(Pixel(cx + 160, cy), Color{0.5f, 0, 0.5f, 1})) << backend;  // glass over the red
    EXPECT_TRUE(Near(Pixel(cx, cy + 600), Color::Yellow())) << backend;
    EXPECT_TRUE(Near(Pixel(cx, cy + 900), kBackground)) << backend;
    for (GameObject* g : {nearBehind, farBehind, solid, glass}) Destroy(g);
    for (Camera* c : Camera::allCameras()) Destroy(c->gameObject());
    Frames(1);
  }
}

TEST_F(ScreenTest, SecondMaterialDrawsOverTheFirst) {
  MakeCamera();
  GameObject* q = Quad({0, 0, 5}, 2, Color::Red());
  auto* r = q->GetComponent<MeshRenderer>();
  r->SetSharedMaterials({Material::Create(Color::Red()), Material::Create(Color{1, 1, 1, 0.5f})});
  Frames(1);
  // Half white over red: red stays 1, and green and blue become 0.5 * 1 + 0.5 * 0 = 0.5.
  EXPECT_TRUE(Near(Pixel(width_ / 2, height_ / 2), Color{1, 0.5f, 0.5f, 1}, 0.05f));
  // The change is made on the material the renderer already holds, and the next frame must pick it
  // up without the list being set again.
  r->materials()[1]->color.a = 0;  // the game hides the second layer like this
  Frames(1);
  EXPECT_TRUE(Near(Pixel(width_ / 2, height_ / 2), Color::Red()));
}

// Translucent things draw by drawing order first, however near: a renderer's second material
// stays over its first and under the next order up, below zero as above it.
TEST_F(ScreenTest, DrawingOrderLayersTranslucentThingsAndKeepsAPassTogether) {
  // Orders on both sides of zero, with -1 placing the second quad exactly at 0.
  for (int order : {-3, -1, 0, 2}) {
    MakeCamera();
    GameObject* low = Quad({0, 0, 5}, 2, Color::White());
    auto* r = low->GetComponent<MeshRenderer>();
    r->SetSharedMaterials({Material::Create(Color{0, 0, 1, 0.5f}), Material::Create(Color{1, 1, 1, 0.5f})});
    r->sortingOrder = order;
    // Farther away than the first quad but one order higher, so it must be drawn later. Sorting by
    // distance alone would paint this red first, under the blue and white.
    GameObject* high = Quad({0, 0, 8}, 6, Color{1, 0, 0, 0.5f});
    high->GetComponent<MeshRenderer>()->sortingOrder = order + 1;
    Frames(1);
    // The background, then blue, white and red, each at half.
    EXPECT_TRUE(Near(Pixel(width_ / 2, height_ / 2), Color{0.7625f, 0.2625f, 0.4f, 1}, 0.02f)) << "order " << order;
    for (GameObject* g : {low, high}) Destroy(g);
    for (Camera* c : Camera::allCameras()) Destroy(c->gameObject());
    Frames(1);
  }
}

// Counts the calls instead of keeping a flag, so an event sent twice, or again on each frame,
// shows up in the numbers.
struct VisibilityProbe : Component {
  int visible = 0, invisible = 0;
  void OnBecameVisible() override { ++visible; }
  void OnBecameInvisible() override { ++invisible; }
};

// Moves one quad in and out of view and checks that an event comes with each change, and not with
// each frame.
TEST_F(ScreenTest, VisibilityEventsFollowTheCameraEvenHeadless) {
  render::Close();  // no picture at all: the engine still knows what a camera sees
  MakeCamera();
  GameObject* q = Quad({0, 0, 10}, 1, Color::White());
  auto* probe = q->AddComponent<VisibilityProbe>();
  auto* r = q->GetComponent<MeshRenderer>();
  Frames(1);
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(probe->visible, 1);
  q->transform()->SetPosition({0, 0, -10});  // behind the camera
  Frames(1);
  EXPECT_FALSE(r->isVisible());
  EXPECT_EQ(probe->invisible, 1);
  // From one unseen place to another: no change of visibility, so the count of visible events
  // stays at 1 even over two frames.
  q->transform()->SetPosition({40, 0, 10});  // far to the side
  Frames(2);
  EXPECT_EQ(probe->visible, 1);
  q->transform()->SetPosition({0, 0, 10});
  Frames(1);
  EXPECT_EQ(probe->visible, 2);
  // Switching the object off while it is in view also counts as going out of sight, which makes
  // the second invisible event.
  q->SetActive(false);
  Frames(1);
  EXPECT_EQ(probe->invisible, 2);
}

TEST(MeshTest, BuiltInCubeHasFourVerticesPerFaceAndCopiesOnWrite) {
  auto cube = Mesh::Cube();
  // Six faces of four vertices make 24, and two triangles of three indices per face make 36. The
  // eight corners are not shared between faces, so each face can have its own texture coordinates.
  EXPECT_EQ(cube->vertexCount(), 24);
  EXPECT_EQ(cube->uv.size(), 24u);
  EXPECT_EQ(cube->triangles.size(), 36u);
  EXPECT_NEAR(cube->bounds().extents.x, 0.5f, 1e-6f);
  Engine engine;
  GameObject* a = CreatePrimitive(PrimitiveType::Cube);
  GameObject* b = CreatePrimitive(PrimitiveType::Cube);
  // mesh() gives this filter a copy of its own, and from then on its sharedMesh() returns that
  // copy, while the other cube keeps the built-in one unchanged.
  Mesh* own = a->GetComponent<MeshFilter>()->mesh();
  own->uv[0] = {0.25f, 0.75f};
  // One corner moves to 2 while others stay at -0.5, so the box is 2.5 wide and its half extent is
  // 1.25, more than the 1 asked for below. The bounds are recalculated after the write to take it
  // in.
  own->vertices[0] = {2, 2, 2};
  own->RecalculateBounds();
  EXPECT_EQ(b->GetComponent<MeshFilter>()->sharedMesh()->uv[0], (Vector2{0, 0}));
  EXPECT_EQ(a->GetComponent<MeshFilter>()->sharedMesh()->uv[0], (Vector2{0.25f, 0.75f}));
  EXPECT_GT(a->GetComponent<MeshRenderer>()->bounds().extents.x, 1.f);
}

// Saves a picture of one colour and returns the bytes of the file. The file stays on disk, because
// the test also loads it by path. An extension other than png is written as JPEG.
std::vector<uint8_t> EncodedPicture(const char* ext, Color fill) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, static_cast<uint8_t>(fill.r * 255), static_cast<uint8_t>(fill.g * 255),
                                       static_cast<uint8_t>(fill.b * 255), 255));
  std::string path = std::string(LB_BINARY_DIR) + "/texture_fixture." + ext;
  if (std::string(ext) == "png") IMG_SavePNG(s, path.c_str());
  else IMG_SaveJPG(s, path.c_str(), 95);
  SDL_FreeSurface(s);
  std::ifstream in(path, std::ios::binary);
  // The empty braces make the end-of-stream iterator, so the vector takes the file from its first
  // byte to its last.
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(TextureTest, DecodesPngAndJpegFromBytesAndRejectsGarbage) {
  for (const char* ext : {"png", "jpg"}) {
    auto bytes = EncodedPicture(ext, {0.2f, 0.6f, 1.f, 1});
    auto t = Texture2D::LoadBytes(bytes, ext);
    ASSERT_TRUE(t) << ext;
    // Width and height differ, so a decoder that swapped them would be noticed.
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->height(), 6);
    Color c = t->GetPixel(4, 3);
    // JPEG is lossy even at quality 95, so the channels are compared with a tolerance.
    EXPECT_NEAR(c.b, 1.f, 0.03f) << ext;
    EXPECT_NEAR(c.r, 0.2f, 0.03f) << ext;
    EXPECT_TRUE(Texture2D::LoadFile(std::string(LB_BINARY_DIR) + "/texture_fixture." + ext)) << ext;
  }
  // Captured only from here on, so the message found below belongs to the broken bytes and not to
  // the good pictures.
  LogCapture log;
  std::vector<uint8_t> junk{1, 2, 3, 4, 5};
  EXPECT_FALSE(Texture2D::LoadBytes(junk, "broken.png"));
  EXPECT_TRUE(log.Contains("broken.png"));
  auto keep = std::make_shared<Texture2D>(2, 2, Color::Red());
  EXPECT_FALSE(keep->LoadImage(junk));
  EXPECT_EQ(keep->GetPixel(0, 0), Color::Red());  // a failed load keeps the old picture
}

// With the steady rate at zero only the two bursts make particles, so the counts can be checked
// exactly.
TEST(ParticleTest, BurstPlayStop) {
  Engine engine(EngineConfig{.simulated = true, .frameDt = 1.0 / 60.0});
  GameObject* go = GameObject::Create("fx");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.loop = false;
  ps->main.duration = 0.5f;
  ps->main.startLifetime = 0.6f;
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {{0.f, 12}, {0.2f, 5}};
  // Playing on awake is off, so frames passing before Play must neither start the system nor make
  // particles.
  engine.RunFrames(2);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  // The burst at time 0 comes out in the first frame after Play.
  engine.RunFrames(1);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 12);
  engine.RunFrames(15);  // 0.25 s: the second burst is out, the first still alive
  EXPECT_EQ(ps->particleCount(), 17);
  // The later burst starts at 0.2 s and lives 0.6 s, so the last particle is gone by about 0.8 s.
  // The system does not loop and its 0.5 s are over too, so it has stopped by itself.
  engine.RunSeconds(1.0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
  ps->Play();
  engine.RunFrames(1);
  ps->Stop(true, true);
  // No frame runs between Stop and this check, so the particles must be gone at once and not die
  // out over time.
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

}  // namespace
}  // namespace lb::testing

namespace lb::testing {
namespace {

TEST_F(ScreenTest, SpriteDrawsItsPictureFacingTheCamera) {
  MakeCamera();
  auto tex = std::make_shared<Texture2D>(2, 1, Color::Red());
  tex->SetPixel(1, 0, Color::Green());
  // Point sampling keeps the two texels as flat red and green halves instead of blending them
  // across the sprite.
  tex->filterMode = FilterMode::Point;
  GameObject* go = GameObject::Create("sprite");
  auto* sr = go->AddComponent<SpriteRenderer>();
  // At one pixel per unit with the pivot in the middle, the border between the two colours falls
  // on the centre of the screen.
  sr->sprite = Sprite::Create(tex, {0, 0, 2, 1}, {0.5f, 0.5f}, 1.f);  // 2 x 1 world units
  go->transform()->SetPosition({0, 0, 5});
  Frames(1);
  int cx = width_ / 2, cy = height_ / 2;
  EXPECT_TRUE(Near(Pixel(cx - 100, cy), Color::Red()));
  EXPECT_TRUE(Near(Pixel(cx + 100, cy), Color::Green()));
  // The flip turns the picture about its centre, so green moves to the left while the sprite stays
  // where it is.
  sr->flipX = true;
  Frames(1);
  EXPECT_TRUE(Near(Pixel(cx - 100, cy), Color::Green()));
}

}  // namespace
}  // namespace lb::testing

namespace lb::testing {
namespace {

TEST_F(ScreenTest, TexturedAndTranslucentSurfaces) {
  MakeCamera();
  auto tex = std::make_shared<Texture2D>(2, 1, Color::Red());
  tex->SetPixel(1, 0, Color::Green());
  GameObject* q = Quad({0, 0, 10}, 4, Color::White());
  q->GetComponent<MeshRenderer>()->material()->mainTexture = tex;
  // A half-transparent blue pane in front of the right half.
  GameObject* pane = Quad({1, 0, 6}, 1, Color{0, 0, 1, 0.5f});
  Frames(1);
  Camera* cam = Camera::main();
  // Samples the frame where a world point is projected, turning the camera's upward y into a row
  // counted from the top.
  auto px = [&](Vector3 world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    return Pixel(static_cast<int>(s.x), height_ - 1 - static_cast<int>(s.y));
  };
  EXPECT_TRUE(Near(px({-1.2f, 0.5f, 10}), Color::Red()));
  // Carried on to depth 10, the pane at depth 6 covers x from 0.83 to 2.5 and y from -0.83 to
  // 0.83. This point lies below it, so the texture is seen without the blue.
  EXPECT_TRUE(Near(px({1.2f, -1.5f, 10}), Color::Green()));
  EXPECT_TRUE(Near(px({1, 0, 6}), Color{0, 0.5f, 0.5f, 1}, 0.05f));  // green seen through blue
  pane->transform()->SetPosition({1, 0, 14});  // behind the textured quad: hidden
  Frames(1);
  EXPECT_TRUE(Near(px({1.2f, 0, 10}), Color::Green()));
}

}  // namespace
}  // namespace lb::testing

namespace lb::testing {
namespace {

// Translucency makes a faulty seam visible: drawn once, the red is 0.55 over the background; drawn
// twice it would be 0.775, and left out 0.1.
TEST_F(ScreenTest, TranslucentQuadHasNoSeamAlongItsDiagonal) {
  MakeCamera();
  Quad({0, 0, 10}, 4, Color{1, 0, 0, 0.5f});
  Frames(1);
  Camera* cam = Camera::main();
  // The corners are taken at 1.9 and not 2, so the scanned area stays inside the quad and its
  // outer edge does not count as odd.
  Vector3 lo = cam->WorldToScreenPoint({-1.9f, -1.9f, 10}), hi = cam->WorldToScreenPoint({1.9f, 1.9f, 10});
  // The reference pixel is 5 to the right of the lower left corner and 30 above it, which keeps it
  // off both diagonals.
  Color ref = Pixel(static_cast<int>(lo.x) + 5, height_ - 1 - static_cast<int>(lo.y) - 30);
  int odd = 0;
  // Rows count downwards, so the scan starts at the upper corner's row and ends at the lower
  // one's.
  for (int y = height_ - 1 - static_cast<int>(hi.y); y < height_ - 1 - static_cast<int>(lo.y); ++y)
    for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
      if (!Near(Pixel(x, y), ref, 0.01f)) ++odd;
  EXPECT_EQ(odd, 0) << "pixels drawn twice or not at all where the two triangles meet";
}

}  // namespace
}  // namespace lb::testing
