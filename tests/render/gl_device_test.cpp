// The OpenGL ES device draws what the CPU path draws, and its texture copies follow the
// pixels they were made from. Skipped where no GL ES context can be had.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "engine/render/gl_device.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "screen_fixture.h"
#include "tests/support/virtual_display.h"
#include "window_pixels.h"

void BuildRenderDemoScene();
void BuildUiGalleryScene();

namespace lb::testing {
namespace {

// Switches the backend for one offscreen frame buffer; false when GL was asked for but the
// CPU path answered.
bool UseBackend(const char* name, int w, int h) {
  setenv("LANEBEAT_RENDERER", name, 1);
  bool ok = render::UseOffscreen(w, h);
  unsetenv("LANEBEAT_RENDERER");
  return ok && std::string(render::BackendName()) == name;
}

SDL_Surface* Shot(const std::string& name) {
  std::string path = std::string(LB_BINARY_DIR) + "/" + name + ".png";
  if (!render::SaveScreenshot(path)) return nullptr;
  SDL_Surface* s = IMG_Load(path.c_str());
  SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  return rgba;
}

// Share of pixels whose colour differs by more than `tol` (0..255) in some channel.
double DifferentShare(const SDL_Surface* a, const SDL_Surface* b, int tol) {
  if (a->w != b->w || a->h != b->h) return 1;
  long differ = 0;
  for (int y = 0; y < a->h; ++y) {
    const auto* pa = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
    const auto* pb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
    for (int x = 0; x < a->w; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(pa[x * 4 + c] - pb[x * 4 + c]) > tol) {
          differ++;
          break;
        }
  }
  return static_cast<double>(differ) / (static_cast<double>(a->w) * a->h);
}

struct SceneCase { const char* name; std::function<void()> build; int frames; };

class BackendsAgree : public ScreenTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(BackendsAgree, GlFrameMatchesTheCpuFrame) {
  const SceneCase& sc = GetParam();
  sc.build();
  Frames(sc.frames);
  // The same state drawn twice, once by each backend: only the pixels may differ.
  ASSERT_TRUE(UseBackend("cpu", width_, height_));
  render::RenderFrame();
  SDL_Surface* cpu = Shot(std::string(sc.name) + "-cpu");
  if (!UseBackend("gl", width_, height_)) {
    SDL_FreeSurface(cpu);
    GTEST_SKIP() << "no OpenGL ES here";
  }
  render::RenderFrame();
  EXPECT_GT(render::LastFrameStats().drawCalls, 0);
  SDL_Surface* gl = Shot(std::string(sc.name) + "-gl");
  ASSERT_TRUE(cpu && gl);
  // Edges round differently (sampling, coverage); a wrong depth, blend or texture would
  // change whole areas.
  EXPECT_LT(DifferentShare(cpu, gl, 40), 0.01) << sc.name;
  SDL_FreeSurface(cpu);
  SDL_FreeSurface(gl);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BackendsAgree,
                         ::testing::Values(SceneCase{"world", BuildRenderDemoScene, 30}, SceneCase{"ui", BuildUiGalleryScene, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

void DrawQuad(const Texture2D* tex, int size) {
  float s = static_cast<float>(size);
  DrawVertex q[4] = {{0, 0, Color::White(), 0, 0}, {s, 0, Color::White(), 1, 0}, {s, s, Color::White(), 1, 1}, {0, s, Color::White(), 0, 1}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  render::Draw(tex, q, idx);
}

TEST_F(ScreenTest, GlTextureCopiesFollowApplyAndGoWithTheirTexture) {
  if (!UseBackend("gl", 64, 64)) GTEST_SKIP() << "no OpenGL ES here";
  auto frame = [&](const Texture2D* t) {
    render::BeginFrame(Color::Black());
    DrawQuad(t, 64);
    render::EndFrame();
    return render::ReadPixel(10, 10);
  };
  // Point pictures have their own GPU texture, filtered ones a place in a shared one.
  for (FilterMode mode : {FilterMode::Point, FilterMode::Bilinear}) {
    auto tex = std::make_shared<Texture2D>(2, 2, Color::Red());
    tex->filterMode = mode;
    EXPECT_TRUE(Near(frame(tex.get()), Color::Red()));
    // Changed pixels show only once applied, like the CPU path's copy.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) tex->SetPixel(x, y, Color::Green());
    tex->Apply();
    EXPECT_TRUE(Near(frame(tex.get()), Color::Green())) << static_cast<int>(mode);
  }
  // A texture made where a freed one lived never shows the old picture.
  for (int i = 0; i < 4; ++i) {
    auto fresh = std::make_shared<Texture2D>(2, 2, Color::Blue());
    EXPECT_TRUE(Near(frame(fresh.get()), Color::Blue()));
  }
}

void DrawRect(const Texture2D* tex, float x, float y, float w, float h) {
  DrawVertex q[4] = {{x, y, Color::White(), 0, 0}, {x + w, y, Color::White(), 1, 0}, {x + w, y + h, Color::White(), 1, 1}, {x, y + h, Color::White(), 0, 1}};
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  render::Draw(tex, q, idx);
}

TEST_F(ScreenTest, GlSmallPicturesAndPlainColourShareOneDrawCall) {
  if (!UseBackend("gl", 256, 256)) GTEST_SKIP() << "no OpenGL ES here";
  std::vector<std::shared_ptr<Texture2D>> pics;
  const Color colours[4] = {Color::Red(), Color::Green(), Color::Blue(), Color::Yellow()};
  for (const Color& c : colours) pics.push_back(std::make_shared<Texture2D>(8, 8, c));
  render::BeginFrame(Color::Black());
  for (int i = 0; i < 4; ++i) {
    DrawRect(pics[static_cast<size_t>(i)].get(), static_cast<float>(i) * 64.f, 0, 64, 64);
    DrawRect(nullptr, static_cast<float>(i) * 64.f, 128, 64, 64);
  }
  render::EndFrame();
  EXPECT_EQ(render::LastFrameStats().drawCalls, 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(render::ReadPixel(i * 64 + 32, 32), colours[i])) << i;
    // Each picture's rim shows its own colour, not its neighbour's in the shared texture.
    EXPECT_TRUE(Near(render::ReadPixel(i * 64 + 1, 1), colours[i])) << i;
    EXPECT_TRUE(Near(render::ReadPixel(i * 64 + 62, 62), colours[i])) << i;
    EXPECT_TRUE(Near(render::ReadPixel(i * 64 + 32, 160), Color::White())) << i;
  }
}

// A large plain area between pictures goes in a draw call of its own, filled without
// sampling; small ones stay in the pictures' call.
TEST_F(ScreenTest, GlLargePlainColourGetsADrawCallOfItsOwn) {
  if (!UseBackend("gl", 256, 256)) GTEST_SKIP() << "no OpenGL ES here";
  auto red = std::make_shared<Texture2D>(8, 8, Color::Red());
  struct Case { float plainSide; int calls; };
  for (Case c : {Case{32, 1}, Case{128, 3}}) {
    render::BeginFrame(Color::Black());
    DrawRect(red.get(), 0, 0, 64, 64);
    DrawRect(nullptr, 64, 64, c.plainSide, c.plainSide);
    DrawRect(nullptr, 0, 200, 16, 16);  // a small plain one joins the large one's call
    DrawRect(red.get(), 200, 0, 32, 32);
    render::EndFrame();
    EXPECT_EQ(render::LastFrameStats().drawCalls, c.calls) << c.plainSide;
    EXPECT_TRUE(Near(render::ReadPixel(32, 32), Color::Red())) << c.plainSide;
    EXPECT_TRUE(Near(render::ReadPixel(80, 80), Color::White())) << c.plainSide;
    EXPECT_TRUE(Near(render::ReadPixel(8, 208), Color::White())) << c.plainSide;
    EXPECT_TRUE(Near(render::ReadPixel(216, 16), Color::Red())) << c.plainSide;
  }
}

// One-colour triangles take the cheaper shader that sets the colour once a triangle; a
// batch holding a gradient anywhere keeps the colour blended across every triangle.
TEST_F(ScreenTest, GlGradientsStayBlendedBesideOneColourTriangles) {
  if (!UseBackend("gl", 256, 256)) GTEST_SKIP() << "no OpenGL ES here";
  auto pic = std::make_shared<Texture2D>(8, 8, Color::White());
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  for (const Texture2D* tex : {static_cast<const Texture2D*>(nullptr), static_cast<const Texture2D*>(pic.get())}) {
    render::BeginFrame(Color::Black());
    DrawVertex flat[4] = {{0, 0, Color::Red(), 0, 0}, {64, 0, Color::Red(), 1, 0}, {64, 64, Color::Red(), 1, 1}, {0, 64, Color::Red(), 0, 1}};
    render::Draw(tex, flat, idx);
    // Black on the left, green on the right.
    DrawVertex ramp[4] = {{100, 0, Color::Black(), 0, 0}, {228, 0, Color::Green(), 1, 0}, {228, 64, Color::Green(), 1, 1}, {100, 64, Color::Black(), 0, 1}};
    render::Draw(tex, ramp, idx);
    render::EndFrame();
    EXPECT_TRUE(Near(render::ReadPixel(32, 32), Color::Red())) << (tex ? "picture" : "plain");
    EXPECT_TRUE(Near(render::ReadPixel(164, 10), Color{0, 0.5f, 0, 1}, 0.05f)) << (tex ? "picture" : "plain");
    EXPECT_TRUE(Near(render::ReadPixel(164, 54), Color{0, 0.5f, 0, 1}, 0.05f)) << (tex ? "picture" : "plain");
  }
}

TEST_F(ScreenTest, GlPicturesStayRightWhenTheSharedTextureStartsOver) {
  if (!UseBackend("gl", 256, 256)) GTEST_SKIP() << "no OpenGL ES here";
  // Far more pictures in one frame than the shared texture holds: each still shows its own
  // colour, whether drawn before or after the texture started over.
  std::vector<std::shared_ptr<Texture2D>> pics;
  std::vector<Color> colours;
  for (int i = 0; i < 64; ++i) {
    colours.push_back(Color{static_cast<float>(i % 4) / 3.f, static_cast<float>(i / 4 % 4) / 3.f, static_cast<float>(i / 16) / 3.f, 1});
    pics.push_back(std::make_shared<Texture2D>(1000, 200, colours.back()));
  }
  render::BeginFrame(Color::Black());
  for (int i = 0; i < 64; ++i) DrawRect(pics[static_cast<size_t>(i)].get(), static_cast<float>(i % 8) * 32.f, static_cast<float>(i / 8) * 32.f, 32, 32);
  render::EndFrame();
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(Near(render::ReadPixel(i % 8 * 32 + 16, i / 8 * 32 + 16), colours[static_cast<size_t>(i)])) << i;
}

// A picture faded to nothing changes no pixel, so it is not sent to be filled at all.
TEST_F(ScreenTest, GlFadedOutPicturesAreNotDrawn) {
  if (!UseBackend("gl", 64, 64)) GTEST_SKIP() << "no OpenGL ES here";
  auto pic = std::make_shared<Texture2D>(8, 8, Color::Red());
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  for (float alpha : {0.f, 0.5f}) {
    const Color c{1, 1, 1, alpha};
    DrawVertex q[4] = {{0, 0, c, 0, 0}, {64, 0, c, 1, 0}, {64, 64, c, 1, 1}, {0, 64, c, 0, 1}};
    render::BeginFrame(Color::Black());
    render::Draw(pic.get(), q, idx);
    render::EndFrame();
    EXPECT_EQ(render::LastFrameStats().drawCalls, alpha > 0 ? 1 : 0) << alpha;
    EXPECT_TRUE(Near(render::ReadPixel(32, 32), alpha > 0 ? Color{0.5f, 0, 0, 1} : Color::Black())) << alpha;
  }
}

// World pictures repeat where their coordinates run past the picture's edge, and sample the
// same texels as before where they stay within it (drawn there without wrapping, which a
// software GPU pays dearly for on sides that are not powers of two).
TEST_F(ScreenTest, GlWorldPicturesRepeatOnlyWhereTheirCoordinatesRunOver) {
  if (!UseBackend("gl", 64, 64)) GTEST_SKIP() << "no OpenGL ES here";
  auto pic = std::make_shared<Texture2D>(3, 1);
  const Color texels[3] = {Color::Red(), Color::Green(), Color::Blue()};
  for (int x = 0; x < 3; ++x) pic->SetPixel(x, 0, texels[x]);
  pic->Apply();
  // A 48 x 32 strip across u in [0, uMax] at rows y0..y0 + 32, facing the camera.
  auto strip = [&](float y0, float uMax) {
    auto v = [&](float x, float y, float u) { return RasterVertex{x, y, 1.f, Color::White(), u, 0.5f}; };
    const RasterVertex a[3] = {v(0, y0, 0), v(48, y0, uMax), v(48, y0 + 32, uMax)};
    const RasterVertex b[3] = {v(0, y0, 0), v(48, y0 + 32, uMax), v(0, y0 + 32, 0)};
    render::gl::WorldTriangle(a, pic.get(), false);
    render::gl::WorldTriangle(b, pic.get(), false);
  };
  render::BeginFrame(Color::Black());
  render::gl::BeginWorld({0, 0, 64, 64}, Color::Black(), 0.25f);
  strip(0, 1);
  strip(32, 2);
  render::gl::EndWorld();
  render::EndFrame();
  struct Probe { int x, y, texel; };
  for (const Probe& p : {Probe{4, 16, 0}, Probe{20, 16, 1}, Probe{36, 16, 2}, Probe{4, 48, 0}, Probe{12, 48, 1}, Probe{20, 48, 2},
                         Probe{28, 48, 0}, Probe{36, 48, 1}, Probe{44, 48, 2}, Probe{56, 16, -1}})
    EXPECT_TRUE(Near(render::ReadPixel(p.x, p.y), p.texel < 0 ? Color::Black() : texels[p.texel])) << p.x << "," << p.y;
}

// Video moves to a virtual display for one test and back to what it was after it (tests
// before and after in this process may run on the dummy driver).
class OnDisplay {
public:
  explicit OnDisplay(const std::string& to)
      : hadDisplay_(std::getenv("DISPLAY") != nullptr), hadDriver_(std::getenv("SDL_VIDEODRIVER") != nullptr) {
    if (hadDisplay_) display_ = std::getenv("DISPLAY");
    if (hadDriver_) driver_ = std::getenv("SDL_VIDEODRIVER");
    StopVideo();
    setenv("DISPLAY", to.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  ~OnDisplay() {
    StopVideo();
    if (hadDisplay_) setenv("DISPLAY", display_.c_str(), 1);
    else unsetenv("DISPLAY");
    if (hadDriver_) setenv("SDL_VIDEODRIVER", driver_.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
  }
  OnDisplay(const OnDisplay&) = delete;
  OnDisplay& operator=(const OnDisplay&) = delete;

private:
  static void StopVideo() {
    render::Close();
    for (int i = 0; i < 8 && SDL_WasInit(SDL_INIT_VIDEO); ++i) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  std::string display_, driver_;
  bool hadDisplay_, hadDriver_;
};

// One frame: black with the top half of a 64 x 64 frame in `c`.
void HalfFrame(Color c) {
  auto tex = std::make_shared<Texture2D>(2, 2, c);
  render::BeginFrame(Color::Black());
  DrawRect(tex.get(), 0, 0, 64, 32);
  render::EndFrame();
}

// A 64 x 64 GL window on a virtual display of its own.
class GlWindow : public ::testing::Test {
protected:
  void SetUp() override {
    if (!lb::test::VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
    x_.emplace();
    ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
    on_.emplace(x_->display());
    ASSERT_TRUE(render::OpenWindow("frame", 64, 64));
    if (std::string(render::BackendName()) != "gl") GTEST_SKIP() << "no OpenGL ES window here";
  }
  void TearDown() override {
    on_.reset();  // the window goes before its display
    x_.reset();
  }
  std::optional<lb::test::VirtualDisplay> x_;
  std::optional<OnDisplay> on_;
};

// A window draws into its own buffer while it has the frame's size, and through a frame
// buffer scaled between bars once resized; either way the finished frame reads back whole,
// right way up.
TEST_F(GlWindow, FrameReadsBackAtItsOwnSizeAndResized) {
  struct Step { int w, h; Color c; bool direct; };
  for (const Step& step : {Step{64, 64, Color::Red(), true}, Step{128, 64, Color::Green(), false}, Step{64, 64, Color::Blue(), true}}) {
    SDL_SetWindowSize(render::NativeWindow(), step.w, step.h);
    HalfFrame(step.c);
    EXPECT_EQ(render::gl::DrawsIntoWindow(), step.direct) << step.w;
    EXPECT_TRUE(ScreenTest::Near(render::ReadPixel(10, 10), step.c)) << step.w;
    EXPECT_TRUE(ScreenTest::Near(render::ReadPixel(10, 50), Color::Black())) << step.w;
  }
}

// Presenting a frame waits for its pixels, so it is put off until the next frame begins: the
// window then shows every finished frame, whole, one after the other, at its own size and
// resized alike.
TEST_F(GlWindow, TheWindowShowsEachFrameOnceTheNextBegins) {
  auto shown = [](int px, int py) { return lb::test::ShownPixel(render::NativeWindow(), px, py); };
  const Color colours[] = {Color::Red(), Color::Green(), Color::Blue(), Color::White()};
  for (int w : {64, 128}) {
    SDL_SetWindowSize(render::NativeWindow(), w, 64);
    HalfFrame(colours[0]);
    for (int i = 1; i < 4; ++i) {
      auto tex = std::make_shared<Texture2D>(2, 2, colours[i]);
      render::BeginFrame(Color::Black());
      const int left = (w - 64) / 2;  // a wider window holds the frame between bars
      EXPECT_TRUE(ScreenTest::Near(shown(left + 10, 10), colours[i - 1])) << w << " frame " << i;
      EXPECT_TRUE(ScreenTest::Near(shown(left + 10, 50), Color::Black())) << w << " frame " << i;
      DrawRect(tex.get(), 0, 0, 64, 32);
      render::EndFrame();
      EXPECT_TRUE(ScreenTest::Near(render::ReadPixel(10, 10), colours[i])) << w << " frame " << i;
    }
  }
}

}  // namespace
}  // namespace lb::testing
