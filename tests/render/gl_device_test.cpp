// The OpenGL ES device draws what the CPU path draws, and its texture copies follow the
// pixels they were made from. Skipped where no GL ES context can be had.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "screen_fixture.h"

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
  auto tex = std::make_shared<Texture2D>(2, 2, Color::Red());
  tex->filterMode = FilterMode::Point;
  auto frame = [&](const Texture2D* t) {
    render::BeginFrame(Color::Black());
    DrawQuad(t, 64);
    render::EndFrame();
    return render::ReadPixel(10, 10);
  };
  EXPECT_TRUE(Near(frame(tex.get()), Color::Red()));
  // Changed pixels show only once applied, like the CPU path's copy.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) tex->SetPixel(x, y, Color::Green());
  tex->Apply();
  EXPECT_TRUE(Near(frame(tex.get()), Color::Green()));
  // A texture made where a freed one lived never shows the old picture.
  tex.reset();
  for (int i = 0; i < 4; ++i) {
    auto fresh = std::make_shared<Texture2D>(2, 2, Color::Blue());
    EXPECT_TRUE(Near(frame(fresh.get()), Color::Blue()));
  }
}

}  // namespace
}  // namespace lb::testing
