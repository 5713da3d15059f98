// The OpenGL ES device draws what the CPU path draws, and its texture copies follow the
// pixels they were made from. Skipped where no GL ES context can be had.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "engine/render/gl_device.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "screen_fixture.h"
#include "tests/support/virtual_display.h"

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

// A window draws into its own buffer while it has the frame's size, and through a frame
// buffer scaled between bars once resized; either way the finished frame reads back whole,
// right way up.
TEST(GlWindow, FrameReadsBackAtItsOwnSizeAndResized) {
  if (!lb::test::VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs xvfb)";
  lb::test::VirtualDisplay x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  // Video moves to the virtual display for this test and back to what it was after it (tests
  // before and after in this process may run on the dummy driver).
  struct OnDisplay {
    std::string display, driver;
    bool hadDisplay, hadDriver;
    static void StopVideo() {
      render::Close();
      for (int i = 0; i < 8 && SDL_WasInit(SDL_INIT_VIDEO); ++i) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    explicit OnDisplay(const std::string& to)
        : hadDisplay(std::getenv("DISPLAY") != nullptr), hadDriver(std::getenv("SDL_VIDEODRIVER") != nullptr) {
      if (hadDisplay) display = std::getenv("DISPLAY");
      if (hadDriver) driver = std::getenv("SDL_VIDEODRIVER");
      StopVideo();
      setenv("DISPLAY", to.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~OnDisplay() {
      StopVideo();
      if (hadDisplay) setenv("DISPLAY", display.c_str(), 1);
      else unsetenv("DISPLAY");
      if (hadDriver) setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
      else unsetenv("SDL_VIDEODRIVER");
    }
  } onDisplay(x.display());
  ASSERT_TRUE(render::OpenWindow("frame", 64, 64));
  if (std::string(render::BackendName()) != "gl") GTEST_SKIP() << "no OpenGL ES window here";
  auto frame = [](Color c) {
    auto tex = std::make_shared<Texture2D>(2, 2, c);
    render::BeginFrame(Color::Black());
    DrawRect(tex.get(), 0, 0, 64, 32);  // the top half
    render::EndFrame();
  };
  struct Step { int w, h; Color c; bool direct; };
  for (const Step& step : {Step{64, 64, Color::Red(), true}, Step{128, 64, Color::Green(), false}, Step{64, 64, Color::Blue(), true}}) {
    SDL_SetWindowSize(render::NativeWindow(), step.w, step.h);
    frame(step.c);
    EXPECT_EQ(render::gl::DrawsIntoWindow(), step.direct) << step.w;
    EXPECT_TRUE(ScreenTest::Near(render::ReadPixel(10, 10), step.c)) << step.w;
    EXPECT_TRUE(ScreenTest::Near(render::ReadPixel(10, 50), Color::Black())) << step.w;
  }
}

}  // namespace
}  // namespace lb::testing
