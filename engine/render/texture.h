#pragma once
// Pictures in memory. Pixels stay readable on the CPU (tests and effects read them); the
// backend copy is made on first draw and remade after Apply().
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/math.h"

struct SDL_Surface;
struct SDL_Texture;

namespace lb {

enum class FilterMode { Point, Bilinear };

class Texture2D {
public:
  // A blank RGBA texture filled with `fill`.
  Texture2D(int width, int height, Color fill = Color::Clear());
  // Takes ownership of an SDL surface (converted to RGBA32 when needed).
  explicit Texture2D(SDL_Surface* surface, std::string name = {});
  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  // PNG or JPEG from a file or from bytes; null with a log line naming the source when it fails.
  static std::shared_ptr<Texture2D> LoadFile(const std::string& path);
  static std::shared_ptr<Texture2D> LoadBytes(std::span<const uint8_t> bytes, const std::string& name = {});
  // A plain white 1x1 texture, shared by every untextured draw.
  static const std::shared_ptr<Texture2D>& White();

  int width() const { return width_; }
  int height() const { return height_; }
  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;

  // Pixel (0,0) is the top-left corner.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Replaces the pixels with a decoded picture; false leaves the texture as it was.
  bool LoadImage(std::span<const uint8_t> bytes);
  void Apply() { dirty_ = true; alphaKnown_ = false; revision_ = NextRevision(); }
  // Some pixel is not fully opaque (worked out once per change).
  bool HasTransparency() const;

  // Unique across the process and renewed whenever the pixels change, so a GPU copy keyed by
  // it never outlives its pixels, even when a new texture reuses a freed one's address.
  uint64_t revision() const { return revision_; }

  SDL_Surface* Surface() const { return surface_; }
  // The backend texture for the current renderer (made or refreshed as needed).
  SDL_Texture* Native();

private:
  void Release();
  static uint64_t NextRevision();
  uint64_t revision_ = NextRevision();
  SDL_Surface* surface_ = nullptr;
  SDL_Texture* native_ = nullptr;
  uint32_t generation_ = 0;
  FilterMode nativeFilter_ = FilterMode::Bilinear;
  int width_ = 0, height_ = 0;
  bool dirty_ = true;
  mutable bool alphaKnown_ = false, hasAlpha_ = false;
};

// A rectangle of a texture with a pivot; pixelsPerUnit relates its pixels to world units.
class Sprite {
public:
  // rect in texture pixels, y measured from the top; pivot in 0..1 of the rect (0,0 = bottom-left).
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f);
  // The whole texture as one sprite.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture);

  std::string name;
  // Nine-slice edges in pixels: left, bottom, right, top.
  Vector4 border;
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Size in world units.
  Vector2 bounds() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
  // UV corners in 0..1 (u0,v0 = top-left).
  Rect uv() const;

private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100.f;
};

}  // namespace lb
