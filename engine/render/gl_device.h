#pragma once
// The OpenGL ES 3.0 drawing surface: the frame lives in an offscreen framebuffer of the
// logical size, so a window, a headless EGL context and the screenshots read one picture.
// Only render_device.cpp and the world pass talk to it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/core/math.h"
#include "engine/render/raster.h"
#include "engine/render/render_device.h"

struct SDL_Window;
struct SDL_Surface;

namespace lb::render::gl {

// Headless on EGL (surfaceless, else a pbuffer); false with the reason when GL cannot be had.
bool StartHeadless(int w, int h, std::string& why);
// A GL ES context on an SDL window; the frame is scaled into it with bars.
bool StartWindow(SDL_Window* window, int w, int h, std::string& why);
void Stop();
bool Active();

void BeginFrame(Color clear);
void Draw(const Texture2D* texture, std::span<const DrawVertex> vertices, std::span<const int> indices);
void SetClip(std::optional<RectInt> clip);
void DrawImage(const uint8_t* rgba, int w, int h, RectInt region, bool opaque);
// World triangles in the order given (opaque first, then translucent far to near), tested
// against a depth buffer cleared at BeginWorld; `nearPlane` maps view depth onto it.
void BeginWorld(RectInt viewport, std::optional<Color> background, float nearPlane);
void WorldTriangle(const RasterVertex v[3], const Texture2D* texture, bool translucent);
// The layer behind the whole world, before its own triangles: painted in the order given,
// with no depth test and no depth of its own.
void BehindTriangle(const RasterVertex v[3], const Texture2D* texture, bool translucent);
void EndWorld();
// In a window the finished frame goes to the rasteriser and is presented when the next frame
// begins (or the device stops), so the game's next update runs while its pixels are filled.
void EndFrame();
FrameStats LastFrameStats();

// Whether this frame went straight into the window's own buffer (no copy when presenting).
bool DrawsIntoWindow();

// The last finished frame as RGBA rows, top row first.
SDL_Surface* ReadFrame();
Color ReadPixel(int x, int y);
void ForgetTexture(const Texture2D* texture);

}  // namespace lb::render::gl
