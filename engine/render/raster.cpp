/*
 * Rasterises triangles on the CPU into an RGBA colour buffer with a matching depth buffer. Begin
 * sizes the buffers and sets the viewport that Triangle and ClearDepth stay inside, so it has to
 * come first; At reads the result back. Depth is held as q, where larger means nearer and 0 means
 * nothing drawn. Opaque pixels write depth while translucent ones only test it, so translucent
 * triangles belong after the opaque ones, ordered far to near.
 */
#include "engine/render/raster.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"

namespace lb {

namespace {
inline uint32_t Pack(float r, float g, float b, float a) {
  // Clamping comes before scaling so that an overbright channel cannot spill into its neighbour's
  // bits; adding 0.5 rounds, so 0.5 becomes 128.
  auto to = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.f + 0.5f); };
  return to(r) | (to(g) << 8) | (to(b) << 16) | (to(a) << 24);  // RGBA bytes in memory
}
}  // namespace

void DepthRaster::Begin(int width, int height, RectInt vp, Color fill) {
  uint32_t fillPx = fill.a <= 0 ? 0u : Pack(fill.r, fill.g, fill.b, fill.a);
  // Buffers are rebuilt only when the size changes; otherwise pixels outside the new viewport keep
  // their earlier contents.
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    color_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    depth_.assign(color_.size(), 0.f);
  }
  // Clips both ends separately, so a viewport at x = -10 that is 100 wide becomes 0 to 90 instead
  // of shifting.
  int x0 = std::clamp(vp.x, 0, width), y0 = std::clamp(vp.y, 0, height);
  int x1 = std::clamp(vp.x + vp.width, 0, width), y1 = std::clamp(vp.y + vp.height, 0, height);
  viewport_ = {x0, y0, x1 - x0, y1 - y0};
  for (int y = y0; y < y1; ++y) std::fill_n(color_.begin() + static_cast<ptrdiff_t>(y) * width_ + x0, x1 - x0, fillPx);
  ClearDepth();
}

void DepthRaster::ClearDepth() {
  for (int y = viewport_.y; y < viewport_.y + viewport_.height; ++y)
    std::fill_n(depth_.begin() + static_cast<ptrdiff_t>(y) * width_ + viewport_.x, viewport_.width, 0.f);
}

Color DepthRaster::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  uint32_t p = color_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  return {static_cast<float>(p & 255) / 255.f, static_cast<float>((p >> 8) & 255) / 255.f, static_cast<float>((p >> 16) & 255) / 255.f,
          static_cast<float>(p >> 24) / 255.f};
}

void DepthRaster::Triangle(const RasterVertex in[3], const Texture2D* tex) {
  const RasterVertex& a = in[0];
  const RasterVertex& b = in[1];
  const RasterVertex& c = in[2];
  // Twice the signed area; its sign tells the winding, and both windings are drawn. Slivers near
  // zero are dropped before the division below.
  float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (std::fabs(area) < 1e-8f) return;
  float inv = 1.f / area;
  int minX = std::max(viewport_.x, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  int maxX = std::min(viewport_.x + viewport_.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  int minY = std::max(viewport_.y, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  int maxY = std::min(viewport_.y + viewport_.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  if (minX > maxX || minY > maxY) return;

  const SDL_Surface* s = tex ? tex->Surface() : nullptr;
  const uint8_t* tp = s ? static_cast<const uint8_t*>(s->pixels) : nullptr;
  int tw = s ? s->w : 0, th = s ? s->h : 0, pitch = s ? s->pitch : 0;

  // Each edge is a plane e = A x + B y + C worked out from its endpoints in a fixed order, so
  // the two triangles sharing an edge get exactly opposite values; a pixel centre lying on
  // the edge then belongs to exactly one of them (top-left rule): no seam, no double blend.
  float sgn = inv > 0 ? 1.f : -1.f;
  // Always positive, as the winding's sign goes into the edges instead; inside is then
  // non-negative for either winding.
  float ainv = inv * sgn;
  // Edge k lies opposite vertex k, so its value times ainv is that vertex's weight. For a (0,0), b
  // (4,0), c (0,4), the centre (0.5, 0.5) gives 12, 2 and 2 over 16: weights 0.75, 0.125 and
  // 0.125.
  const RasterVertex* ep[3][2] = {{&b, &c}, {&c, &a}, {&a, &b}};
  float A[3], B[3], C[3];
  bool owns[3];
  for (int k = 0; k < 3; ++k) {
    const RasterVertex* p = ep[k][0];
    const RasterVertex* q = ep[k][1];
    // Orders the endpoints by x, then y, so both neighbours do identical arithmetic; f below
    // restores the direction that the swap reversed.
    bool swap = q->x < p->x || (q->x == p->x && q->y < p->y);
    if (swap) std::swap(p, q);
    float ea = -(q->y - p->y), eb = q->x - p->x;
    float ec = -(ea * p->x + eb * p->y);
    float f = (swap ? -1.f : 1.f) * sgn;
    A[k] = ea * f;
    B[k] = eb * f;
    C[k] = ec * f;
    // A left edge has A > 0 and a level top edge has A = 0 with B > 0. A neighbour sees the
    // negated values, so just one side owns the edge.
    owns[k] = A[k] > 0 || (A[k] == 0 && B[k] > 0);
  }
  for (int y = minY; y <= maxY; ++y) {
    float py = static_cast<float>(y) + 0.5f, px0 = static_cast<float>(minX) + 0.5f;
    float row[3] = {B[0] * py + C[0], B[1] * py + C[1], B[2] * py + C[2]};
    // The row's span where all three edges are non-negative, a pixel wider for rounding.
    float lo = 0, hi = static_cast<float>(maxX - minX);
    bool empty = false;
    for (int k = 0; k < 3 && !empty; ++k) {
      float w = A[k] * px0 + row[k];
      // Solves A x + w >= 0 for the offset from minX: a positive A limits the left end, a negative
      // one the right, and a level edge accepts or rejects the whole row. With A = -4 and w = 12
      // the limit is 3, widened to 4; the exact test per pixel discards the surplus.
      if (A[k] > 1e-12f) lo = std::max(lo, -w / A[k] - 1.f);
      else if (A[k] < -1e-12f) hi = std::min(hi, w / -A[k] + 1.f);
      else if (w < 0) empty = true;
    }
    if (empty || lo > hi) continue;
    int xs = minX + std::max(0, static_cast<int>(std::floor(lo))), xe = minX + std::min(maxX - minX, static_cast<int>(std::ceil(hi)));
    uint32_t* crow = color_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    float* drow = depth_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = xs; x <= xe; ++x) {
      float px = static_cast<float>(x) + 0.5f;
      float w0 = A[0] * px + row[0], w1 = A[1] * px + row[1], w2 = A[2] * px + row[2];
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      if ((w0 == 0 && !owns[0]) || (w1 == 0 && !owns[1]) || (w2 == 0 && !owns[2])) continue;
      float l0 = w0 * ainv, l1 = w1 * ainv, l2 = w2 * ainv;
      float q = l0 * a.q + l1 * b.q + l2 * c.q;
      // The small tolerance lets a later triangle at the same depth draw over an earlier one
      // despite rounding.
      if (q < drow[x] * 0.99999f) continue;  // something nearer is already there
      float r = l0 * a.c.r + l1 * b.c.r + l2 * c.c.r;
      float g = l0 * a.c.g + l1 * b.c.g + l2 * c.c.g;
      float bl = l0 * a.c.b + l1 * b.c.b + l2 * c.c.b;
      float al = l0 * a.c.a + l1 * b.c.a + l2 * c.c.a;
      if (tp) {
        // uq and vq are coordinates already multiplied by q, which interpolate linearly on screen
        // where u and v do not. Halfway between u = 0, q = 1 and u = 1, q = 0.5, this gives 0.25 /
        // 0.75, about 0.33, not 0.5.
        float iq = 1.f / q;
        float u = (l0 * a.uq + l1 * b.uq + l2 * c.uq) * iq, v = (l0 * a.vq + l1 * b.vq + l2 * c.vq) * iq;
        // Repeats the texture in both directions: 1.25 becomes 0.25 and -0.25 becomes 0.75.
        u -= std::floor(u);
        v -= std::floor(v);
        // Rounding can leave u at exactly 1 for a tiny negative input, which would index one texel
        // past the row.
        int tx = std::min(tw - 1, static_cast<int>(u * static_cast<float>(tw)));
        int ty = std::min(th - 1, static_cast<int>(v * static_cast<float>(th)));
        const uint8_t* t = tp + ty * pitch + tx * 4;
        r *= t[0] * (1.f / 255.f);
        g *= t[1] * (1.f / 255.f);
        bl *= t[2] * (1.f / 255.f);
        al *= t[3] * (1.f / 255.f);
      }
      // Nearly invisible pixels leave depth untouched too, so the holes in a cut-out texture do
      // not hide what is drawn behind them later.
      if (al <= 0.004f) continue;
      if (al >= 0.996f) {
        crow[x] = Pack(r, g, bl, 1.f);
        drow[x] = q;
        continue;
      }
      // Translucent: "over" in straight alpha, so the picture composites onto what the
      // backend already drew behind the world (backdrop canvases).
      uint32_t d = crow[x];
      float da = static_cast<float>(d >> 24) / 255.f;
      // Never below al, which is above 0.004 here, so the divisions are defined. Over an empty
      // pixel k is 0 and the source colour comes through unchanged; at alpha 0.5 over an opaque
      // one, the two mix equally.
      float oa = al + da * (1 - al);
      float k = da * (1 - al);
      float dr = static_cast<float>(d & 255) / 255.f, dg = static_cast<float>((d >> 8) & 255) / 255.f, db = static_cast<float>((d >> 16) & 255) / 255.f;
      crow[x] = Pack((r * al + dr * k) / oa, (g * al + dg * k) / oa, (bl * al + db * k) / oa, oa);
    }
  }
}

}  // namespace lb
