/*
 * Holds pictures as RGBA32 surfaces on the CPU and mirrors them into SDL textures on demand.
 * Loading and pixel edits touch only the surface; Native() creates or refreshes the backend copy
 * when something asks to draw. The dirty flag, the renderer generation and the filter used at
 * creation decide whether that copy can still serve. Sprites add a rectangle, pivot and scale on
 * top of a shared texture.
 */
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>

#include "engine/core/log.h"
#include "engine/render/render_device.h"

namespace lb {

namespace {
// Consumes its argument: the input is returned as it is or freed, even when conversion fails and
// the result is null. RGBA32 means bytes in R, G, B, A order on any platform, which the pixel
// accessors rely on.
SDL_Surface* ToRgba(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  return c;
}
// Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1 becomes 255.5, cut to 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.f + 0.5f); }

void EnsureImageLib() {
  static bool done = [] {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    return true;
  }();
  (void)done;
}
}  // namespace

Texture2D::Texture2D(int width, int height, Color fill) {
  // Sizes below 1 are raised to 1; if SDL cannot create the surface, width and height stay 0.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_RGBA32);
  width_ = surface_ ? surface_->w : 0;
  height_ = surface_ ? surface_->h : 0;
  if (surface_) {
    SDL_FillRect(surface_, nullptr, SDL_MapRGBA(surface_->format, ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)));
  }
}

Texture2D::Texture2D(SDL_Surface* surface, std::string n) : name(std::move(n)) {
  surface_ = ToRgba(surface);
  width_ = surface_ ? surface_->w : 0;
  height_ = surface_ ? surface_->h : 0;
}

// The counter is atomic because decoding on a worker also constructs textures. Relaxed order is
// enough, since only uniqueness matters.
uint64_t Texture2D::NextRevision() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

Texture2D::~Texture2D() {
  render::ForgetTexture(this);
  Release();
  if (surface_) SDL_FreeSurface(surface_);
}

void Texture2D::Release() {
  // A texture of a renderer that was already destroyed must not be freed again.
  if (native_ && generation_ == render::Generation() && render::NativeRenderer()) SDL_DestroyTexture(native_);
  // Cleared whether or not it was destroyed, so the next Native() call builds a new one.
  native_ = nullptr;
}

std::shared_ptr<Texture2D> Texture2D::LoadFile(const std::string& path) {
  EnsureImageLib();
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) {
    Log::Error("Texture: cannot decode {0}: {1}", path, IMG_GetError());
    return nullptr;
  }
  auto t = std::make_shared<Texture2D>(s, path);
  return t;
}

std::shared_ptr<Texture2D> Texture2D::LoadBytes(std::span<const uint8_t> bytes, const std::string& name) {
  EnsureImageLib();
  if (bytes.empty()) {
    Log::Error("Texture: no bytes to decode for {0}", name);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes SDL_image close the stream, on failure too.
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) {
    Log::Error("Texture: cannot decode {0}: {1}", name, IMG_GetError());
    return nullptr;
  }
  return std::make_shared<Texture2D>(s, name);
}

const std::shared_ptr<Texture2D>& Texture2D::White() {
  static std::shared_ptr<Texture2D> white = [] {
    auto t = std::make_shared<Texture2D>(4, 4, Color::White());
    t->name = "white";
    t->filterMode = FilterMode::Point;
    return t;
  }();
  return white;
}

// Coordinates outside the picture read the nearest edge pixel, whereas SetPixel ignores them.
Color Texture2D::GetPixel(int x, int y) const {
  if (!surface_ || width_ == 0) return Color::Clear();
  x = Mathf::Clamp(x, 0, width_ - 1);
  y = Mathf::Clamp(y, 0, height_ - 1);
  // Rows are stepped by pitch, not width * 4, as SDL may pad them.
  const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  auto* p = static_cast<uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
  p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); p[3] = ToByte(c.a);
  // Only the transparency answer is renewed here; the upload and the new revision wait for
  // Apply().
  alphaKnown_ = false;
}

// Without a surface the height is 0, so the scan is skipped and the answer is false.
bool Texture2D::HasTransparency() const {
  if (alphaKnown_) return hasAlpha_;
  hasAlpha_ = false;
  for (int y = 0; y < height_ && !hasAlpha_; ++y) {
    const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    for (int x = 0; x < width_; ++x)
      if (p[x * 4 + 3] < 255) { hasAlpha_ = true; break; }
  }
  alphaKnown_ = true;
  return hasAlpha_;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes) {
  auto decoded = LoadBytes(bytes, name);
  if (!decoded) return false;
  // The old backend copy has the old picture's size, so it goes and Native() creates one to fit.
  Release();
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = decoded->surface_;
  // The surface now belongs to this texture; clearing the pointer keeps the temporary's destructor
  // from freeing it.
  decoded->surface_ = nullptr;
  width_ = surface_->w;
  height_ = surface_->h;
  dirty_ = true;
  alphaKnown_ = false;
  revision_ = NextRevision();
  return true;
}

SDL_Texture* Texture2D::Native() {
  SDL_Renderer* r = render::NativeRenderer();
  if (!r || !surface_) return nullptr;
  if (native_ && generation_ != render::Generation()) native_ = nullptr;  // old renderer took it
  // SDL fixes the scale filter at creation from the hint below, so a changed filterMode needs a
  // new texture.
  if (native_ && nativeFilter_ != filterMode) Release();
  if (!native_) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, filterMode == FilterMode::Point ? "0" : "1");
    native_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!native_) return nullptr;
    SDL_SetTextureBlendMode(native_, SDL_BLENDMODE_BLEND);
    generation_ = render::Generation();
    nativeFilter_ = filterMode;
    // A new texture has no defined contents, so an upload is forced even if the pixels have not
    // changed.
    dirty_ = true;
  }
  if (dirty_) {
    SDL_UpdateTexture(native_, nullptr, surface_->pixels, surface_->pitch);
    dirty_ = false;
  }
  return native_;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float ppu) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  // A zero or negative scale falls back to 100, which keeps bounds() from dividing by zero.
  s->pixelsPerUnit_ = ppu > 0 ? ppu : 100.f;
  s->name = s->texture_->name;
  return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture) {
  if (!texture) return nullptr;
  // The size must be read before the pointer is moved away.
  Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return Create(std::move(texture), r);
}

// A rect at x 64, 32 wide, in a 256-pixel texture gives x 0.25 and width 0.125.
Rect Sprite::uv() const {
  float w = static_cast<float>(std::max(1, texture_->width()));
  float h = static_cast<float>(std::max(1, texture_->height()));
  return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace lb
