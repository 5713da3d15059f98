#include "engine/render/render_device.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/display_link.h"
#include "engine/input/event_system.h"
#include "engine/render/gl_device.h"
#include "engine/render/texture.h"
#include "engine/render/texture_resources.h"

namespace lb::render {

namespace {
struct Device {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* target = nullptr;  // offscreen only
  int width = 0, height = 0;
  uint32_t generation = 0;
  bool videoStarted = false;

  // The batch being gathered: one texture, one clip.
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  SDL_Texture* batchTexture = nullptr;
  std::optional<RectInt> clip;
  FrameStats stats, lastStats;
  std::string pendingShot;  // window mode saves at the end of the next frame
  bool blitRects = true;    // see BeginFrame
  SDL_Texture* image = nullptr;  // the world picture, refilled every frame
  int imageW = 0, imageH = 0;
};
Device g;

uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f); }

void Flush() {
  if (g.indices.empty() || !g.renderer) {
    g.vertices.clear();
    g.indices.clear();
    return;
  }
  SDL_RenderGeometry(g.renderer, g.batchTexture, g.vertices.data(), static_cast<int>(g.vertices.size()),
                     g.indices.data(), static_cast<int>(g.indices.size()));
  g.stats.drawCalls++;
  g.stats.triangles += static_cast<int>(g.indices.size() / 3);
  g.vertices.clear();
  g.indices.clear();
}

void ApplyClip() {
  if (!g.renderer) return;
  if (g.clip) {
    SDL_Rect r{g.clip->x, g.clip->y, std::max(0, g.clip->width), std::max(0, g.clip->height)};
    SDL_RenderSetClipRect(g.renderer, &r);
  } else {
    SDL_RenderSetClipRect(g.renderer, nullptr);
  }
}

bool WritePng(SDL_Surface* s, const std::string& path) {
  // Written beside the target and renamed, so a half-written picture never replaces a good one.
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::string tmp = path + ".tmp";
  if (IMG_SavePNG(s, tmp.c_str()) != 0) {
    Log::Error("Screenshot: cannot write {0}: {1}", path, IMG_GetError());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    Log::Error("Screenshot: cannot move {0} into place: {1}", path, ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

bool StartVideo() {
  // Someone else may have stopped SDL's video since (it is shared with the input layer).
  if (g.videoStarted && SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error("Render: SDL video cannot start: {0}", SDL_GetError());
    return false;
  }
  g.videoStarted = true;
  WatchDisplayConnection();
  return true;
}

// OpenGL ES unless the CPU path is asked for by name.
bool WantGl() {
  const char* v = SDL_getenv("LANEBEAT_RENDERER");
  return !v || std::strcmp(v, "cpu") != 0;
}

void FallBack(const std::string& why) {
  Log::Warning("Render: OpenGL ES unavailable ({0}); drawing on the CPU", why);
}

// The new renderer draws a w x h frame: what was made for the old one is made again.
void Adopt(int w, int h) {
  if (g.renderer) SDL_SetRenderDrawBlendMode(g.renderer, SDL_BLENDMODE_BLEND);
  g.width = w;
  g.height = h;
  g.generation++;
  Screen::SetSize(w, h);
}

}  // namespace

bool OpenWindow(const std::string& title, int w, int h) {
  Close();
  InstallDecoders();
  if (!StartVideo()) return false;
  if (WantGl()) {
    // A software GPU (Mesa's llvmpipe) splits each frame among one thread per core. At the
    // window's size two keep 60 frames a second, and every further one costs more CPU than it
    // saves (measured in bench/render); LP_NUM_THREADS set by the player still rules.
    const bool ownThreads = SDL_getenv("LP_NUM_THREADS") == nullptr;
    if (ownThreads) setenv("LP_NUM_THREADS", "2", 1);
    struct Restore {
      bool on;
      ~Restore() {
        if (on) unsetenv("LP_NUM_THREADS");
      }
    } restore{ownThreads};
    std::string why;
    // On X11 through GLX first: it presents through shared memory, where EGL sends every frame
    // down the X socket (about 2 ms of the game's thread and 10 % of the X server's CPU at
    // 540 x 960); EGL stays for a server without GLX's ES contexts. Each first with a depth
    // buffer of the window's own, so the frame can be drawn straight into it (see
    // gl::StartWindow); a display without one still gets GL through a frame buffer.
    for (int attempt = 0; attempt < 4; ++attempt) {
      const bool egl = attempt >= 2;
      const int depth = attempt % 2 == 0 ? 24 : 0;
      SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, egl ? "1" : "0");
      SDL_GL_ResetAttributes();
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      if (depth) {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
      }
      g.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL);
      why = g.window ? "" : SDL_GetError();
      if (g.window && gl::StartWindow(g.window, w, h, why)) {
        Adopt(w, h);
        SetPumpSdlEvents(true);
        EnsureInputSystem();
        return true;
      }
      if (g.window) SDL_DestroyWindow(g.window);
      g.window = nullptr;
    }
    FallBack(why);
  }
  g.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!g.window) {
    Log::Error("Render: cannot open a window: {0}", SDL_GetError());
    return false;
  }
  g.renderer = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!g.renderer) g.renderer = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_SOFTWARE);
  if (!g.renderer) {
    Log::Error("Render: no renderer for the window: {0}", SDL_GetError());
    Close();
    return false;
  }
  // The logical size keeps the design aspect: a resized window gets bars, and SDL maps
  // mouse positions back into frame pixels for us.
  SDL_RenderSetLogicalSize(g.renderer, w, h);
  Adopt(w, h);
  SetPumpSdlEvents(true);
  EnsureInputSystem();  // a window must hear its events even before any UI exists
  return true;
}

bool UseOffscreen(int w, int h) {
  Close();
  InstallDecoders();
  // Software rendering needs SDL's video core only for pixel formats; the dummy driver
  // keeps it away from any display.
  if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
  StartVideo();
  if (WantGl()) {
    std::string why;
    if (gl::StartHeadless(w, h, why)) {
      Adopt(w, h);
      SetPumpSdlEvents(false);
      return true;
    }
    FallBack(why);
  }
  g.target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!g.target) {
    Log::Error("Render: cannot make a {0}x{1} surface: {2}", w, h, SDL_GetError());
    return false;
  }
  g.renderer = SDL_CreateSoftwareRenderer(g.target);
  if (!g.renderer) {
    Log::Error("Render: no software renderer: {0}", SDL_GetError());
    Close();
    return false;
  }
  Adopt(w, h);
  SetPumpSdlEvents(false);
  return true;
}

void Close() {
  g.image = nullptr;  // freed with its renderer
  g.imageW = g.imageH = 0;
  g.vertices.clear();
  g.indices.clear();
  g.batchTexture = nullptr;
  g.clip.reset();
  gl::Stop();
  if (g.renderer) SDL_DestroyRenderer(g.renderer);
  if (g.target) SDL_FreeSurface(g.target);
  if (g.window) SDL_DestroyWindow(g.window);
  g.renderer = nullptr;
  g.target = nullptr;
  g.window = nullptr;
  g.width = g.height = 0;
  g.generation++;
}

bool IsOpen() { return g.renderer != nullptr || gl::Active(); }
bool IsOffscreen() { return g.target != nullptr || (gl::Active() && !g.window); }
const char* BackendName() { return gl::Active() ? "gl" : g.renderer ? "cpu" : "none"; }
void ForgetTexture(const Texture2D* texture) { gl::ForgetTexture(texture); }
int FrameWidth() { return g.width; }
int FrameHeight() { return g.height; }
SDL_Renderer* NativeRenderer() { return g.renderer; }
SDL_Window* NativeWindow() { return g.window; }
uint32_t Generation() { return g.generation; }
FrameStats LastFrameStats() { return gl::Active() ? gl::LastFrameStats() : g.lastStats; }

bool SaveScreenshot(const std::string& path) {
  if (gl::Active()) {
    SDL_Surface* frame = gl::ReadFrame();
    bool ok = frame && WritePng(frame, path);
    if (frame) SDL_FreeSurface(frame);
    return ok;
  }
  if (!g.renderer) {
    Log::Error("Screenshot: nothing is being rendered, {0} not written", path);
    return false;
  }
  if (g.target) return WritePng(g.target, path);
  g.pendingShot = path;
  return true;
}

Color ReadPixel(int x, int y) {
  if (gl::Active()) return gl::ReadPixel(x, y);
  if (!g.target || x < 0 || y < 0 || x >= g.target->w || y >= g.target->h) return Color::Clear();
  const auto* p = static_cast<const uint8_t*>(g.target->pixels) + y * g.target->pitch + x * 4;
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void BeginFrame(Color clear) {
  if (gl::Active()) {
    g.clip.reset();
    return gl::BeginFrame(clear);
  }
  g.stats = {};
  // The software renderer rounds each scaled blit on its own, which opens seams between the
  // slices of a panel; when it scales (a resized window) rectangles go as triangles instead.
  if (g.renderer) {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(g.renderer, &sx, &sy);
    SDL_RendererInfo info;
    bool software = SDL_GetRendererInfo(g.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    g.blitRects = !software || (sx == 1.f && sy == 1.f);
  }
  g.vertices.clear();
  g.indices.clear();
  g.batchTexture = nullptr;
  g.clip.reset();
  if (!g.renderer) return;
  SDL_RenderSetClipRect(g.renderer, nullptr);
  SDL_SetRenderDrawColor(g.renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
  SDL_RenderClear(g.renderer);
}

namespace {
// An axis-aligned rectangle of one colour with straight texture coordinates: the software
// renderer blits or fills these far faster than it rasterizes two triangles.
bool AsRect(const DrawVertex* q, const int* idx, int base) {
  static const int pattern[6] = {0, 1, 2, 0, 2, 3};
  for (int k = 0; k < 6; ++k)
    if (idx[k] != base + pattern[k]) return false;
  const DrawVertex &a = q[0], &b = q[1], &c = q[2], &d = q[3];
  if (!(a.color == b.color && a.color == c.color && a.color == d.color)) return false;
  bool verticalFirst = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
  return verticalFirst && a.u == b.u && b.v == c.v && c.u == d.u && d.v == a.v;
}

void DrawRect(SDL_Texture* native, const Texture2D* tex, const DrawVertex* q) {
  Flush();
  float x0 = std::min(q[0].x, q[2].x), x1 = std::max(q[0].x, q[2].x), y0 = std::min(q[0].y, q[2].y), y1 = std::max(q[0].y, q[2].y);
  // Edges snap to whole pixels the same way for neighbours, so slices of one panel neither
  // overlap nor leave a seam when the canvas is scaled.
  x0 = std::round(x0); x1 = std::round(x1); y0 = std::round(y0); y1 = std::round(y1);
  if (x1 <= x0 || y1 <= y0) return;
  SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  const Color& c = q[0].color;
  if (!native) {
    SDL_SetRenderDrawColor(g.renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderFillRectF(g.renderer, &dst);
  } else {
    float u0 = Mathf::Clamp01(q[0].u), u1 = Mathf::Clamp01(q[2].u), v0 = Mathf::Clamp01(q[0].v), v1 = Mathf::Clamp01(q[2].v);
    int flip = SDL_FLIP_NONE;
    // Which corner holds the smaller coordinate says whether the picture is mirrored.
    if ((u1 < u0) != (q[2].x < q[0].x)) flip |= SDL_FLIP_HORIZONTAL;
    if ((v1 < v0) != (q[2].y < q[0].y)) flip |= SDL_FLIP_VERTICAL;
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    SDL_Rect src{static_cast<int>(std::lround(std::min(u0, u1) * tw)), static_cast<int>(std::lround(std::min(v0, v1) * th)),
                 std::max(1, static_cast<int>(std::lround(std::fabs(u1 - u0) * tw))), std::max(1, static_cast<int>(std::lround(std::fabs(v1 - v0) * th)))};
    SDL_SetTextureColorMod(native, ToByte(c.r), ToByte(c.g), ToByte(c.b));
    SDL_SetTextureAlphaMod(native, ToByte(c.a));
    SDL_RenderCopyExF(g.renderer, native, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
  g.stats.drawCalls++;
  g.stats.triangles += 2;
}
}  // namespace

void Draw(const Texture2D* texture, std::span<const DrawVertex> vertices, std::span<const int> indices) {
  if (gl::Active()) return gl::Draw(texture, vertices, indices);
  if (!g.renderer || vertices.empty() || indices.empty()) return;
  // Plain colour needs no texture, and untextured triangles take SDL's faster fill path.
  bool plain = !texture || texture == Texture2D::White().get();
  SDL_Texture* native = plain ? nullptr : const_cast<Texture2D*>(texture)->Native();
  if (!plain && !native) return;
  size_t i = 0;
  while (i < indices.size()) {
    // Quads that are screen rectangles go as blits; the rest as triangles.
    if (g.blitRects && i + 6 <= indices.size() && indices[i] >= 0 && static_cast<size_t>(indices[i]) + 4 <= vertices.size() &&
        AsRect(vertices.data() + indices[i], indices.data() + i, indices[i])) {
      DrawRect(native, texture, vertices.data() + indices[i]);
      i += 6;
      continue;
    }
    if (native != g.batchTexture || (g.indices.empty() && g.vertices.empty())) {
      Flush();
      g.batchTexture = native;
    }
    for (int k = 0; k < 3 && i < indices.size(); ++k, ++i) {
      int vi = indices[i];
      if (vi < 0 || static_cast<size_t>(vi) >= vertices.size()) continue;
      const DrawVertex& v = vertices[static_cast<size_t>(vi)];
      // SDL's software path drops a textured triangle whose coordinates stray outside 0..1,
      // even by a rounding error, so they are kept inside.
      g.vertices.push_back(SDL_Vertex{{v.x, v.y}, {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)},
                                      {Mathf::Clamp01(v.u), Mathf::Clamp01(v.v)}});
      g.indices.push_back(static_cast<int>(g.vertices.size()) - 1);
    }
  }
}

void SetClip(std::optional<RectInt> clip) {
  if (clip == g.clip) return;
  if (gl::Active()) {
    g.clip = clip;
    return gl::SetClip(clip);
  }
  Flush();
  g.clip = clip;
  ApplyClip();
}

std::optional<RectInt> Clip() { return g.clip; }

void DrawImage(const uint8_t* rgba, int w, int h, RectInt region, bool opaque) {
  if (gl::Active()) return gl::DrawImage(rgba, w, h, region, opaque);
  if (!g.renderer || w <= 0 || h <= 0 || region.width <= 0 || region.height <= 0) return;
  Flush();
  if (opaque && g.target && w == g.target->w && h == g.target->h && !g.clip) {
    // Offscreen, an opaque world is copied straight into the frame.
    SDL_RenderFlush(g.renderer);
    for (int y = region.y; y < region.y + region.height; ++y) {
      std::memcpy(static_cast<uint8_t*>(g.target->pixels) + static_cast<ptrdiff_t>(y) * g.target->pitch + region.x * 4,
                  rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(region.x)) * 4, static_cast<size_t>(region.width) * 4);
    }
    g.stats.drawCalls++;
    return;
  }
  if (!g.image || g.imageW != w || g.imageH != h) {
    if (g.image) SDL_DestroyTexture(g.image);
    g.image = SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!g.image) return;
    g.imageW = w;
    g.imageH = h;
  }
  SDL_SetTextureBlendMode(g.image, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_Rect r{region.x, region.y, region.width, region.height};
  SDL_UpdateTexture(g.image, &r, rgba + (static_cast<size_t>(region.y) * static_cast<size_t>(w) + static_cast<size_t>(region.x)) * 4, w * 4);
  SDL_RenderCopy(g.renderer, g.image, &r, &r);
  g.stats.drawCalls++;
}

namespace {
// With LANEBEAT_FPS set, a window run logs its frame rate every five seconds, so the speed
// of a real session can be read off without a profiler.
void CountFrame() {
  static const bool on = SDL_getenv("LANEBEAT_FPS") != nullptr;
  if (!on || !g.window) return;
  static Uint64 since = SDL_GetPerformanceCounter();
  static int frames = 0;
  ++frames;
  double seconds = static_cast<double>(SDL_GetPerformanceCounter() - since) / static_cast<double>(SDL_GetPerformanceFrequency());
  if (seconds < 5.0) return;
  Log::Info("Render: {0:.1f} frames a second ({1}, {2}x{3})", frames / seconds, BackendName(), g.width, g.height);
  since = SDL_GetPerformanceCounter();
  frames = 0;
}
}  // namespace

void EndFrame() {
  CountFrame();
  if (gl::Active()) return gl::EndFrame();
  Flush();
  g.lastStats = g.stats;
  if (!g.renderer) return;
  if (g.window) {
    if (!g.pendingShot.empty()) {
      // SDL reads the frame at the window's resolution, not the logical one.
      SDL_RenderSetClipRect(g.renderer, nullptr);
      SDL_Rect vp;
      float sx = 1, sy = 1;
      SDL_RenderGetViewport(g.renderer, &vp);
      SDL_RenderGetScale(g.renderer, &sx, &sy);
      int pw = static_cast<int>(std::ceil(static_cast<float>(vp.w) * sx)) + 1, ph = static_cast<int>(std::ceil(static_cast<float>(vp.h) * sy)) + 1;
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32);
      if (s && SDL_RenderReadPixels(g.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0) WritePng(s, g.pendingShot);
      if (s) SDL_FreeSurface(s);
      g.pendingShot.clear();
    }
    SDL_RenderPresent(g.renderer);
  } else {
    SDL_RenderFlush(g.renderer);
  }
}

}  // namespace lb::render
