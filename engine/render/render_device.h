#pragma once
// The one drawing surface of the process: a window (letterboxed to the design aspect) or an
// offscreen software surface. Everything on screen reaches it as coloured, textured triangles.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/core/math.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace lb {

class Texture2D;

// Screen pixels with y down (SDL's convention); colour already multiplied by every alpha above it.
struct DrawVertex {
  float x = 0, y = 0;
  Color color = Color::White();
  float u = 0, v = 0;
};

struct RectInt {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const RectInt&) const = default;
};

namespace render {

// Opens a resizable window of w x h; later resizes keep the w:h aspect with bars.
bool OpenWindow(const std::string& title, int w, int h);
// Renders into a w x h RGBA surface with no display at all.
bool UseOffscreen(int w, int h);
void Close();
bool IsOpen();
bool IsOffscreen();
// Size of the frame the game draws into (the logical size; the window may be larger).
int FrameWidth();
int FrameHeight();
// Writes the last finished frame as PNG through a temporary file and a rename.
bool SaveScreenshot(const std::string& path);
// Reads one pixel of the last finished frame (offscreen only); for tests.
Color ReadPixel(int x, int y);
// Counts of the last frame, for the benchmark and the speed report.
struct FrameStats { int drawCalls = 0; int triangles = 0; };
FrameStats LastFrameStats();

// Frame protocol used by the render phase.
void BeginFrame(Color clear);
void Draw(const Texture2D* texture, std::span<const DrawVertex> vertices, std::span<const int> indices);
// Scissor in frame pixels; nullopt draws everywhere.
void SetClip(std::optional<RectInt> clip);
std::optional<RectInt> Clip();
// Composites a w x h RGBA picture (straight alpha) over the frame inside `region`; an
// opaque picture simply replaces what is there.
void DrawImage(const uint8_t* rgba, int w, int h, RectInt region, bool opaque = false);
void EndFrame();

// The drawing backend: "gl" (OpenGL ES), "cpu" (SDL's renderer and our rasteriser) or "none".
// GL unless LANEBEAT_RENDERER=cpu; when GL cannot be had the CPU path draws instead.
const char* BackendName();
// Drops the GPU copy of a texture that is going away.
void ForgetTexture(const Texture2D* texture);

// Backend handles for the texture cache and the text renderer.
SDL_Renderer* NativeRenderer();
SDL_Window* NativeWindow();
// Bumped whenever the renderer is replaced, so cached GPU textures know to rebuild.
uint32_t Generation();

}  // namespace render
}  // namespace lb
