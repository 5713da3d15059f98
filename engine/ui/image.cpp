/*
 * Turns sprites, colour rows and textures into geometry in a graphic's local rectangle, and
 * decides which points of a sprite take the pointer. Each Populate reads the current rectangle
 * afresh and hands its shapes to the VertexHelper, so nothing is kept between calls. An Image
 * first fits the rectangle to the sprite's aspect if asked, then draws nine slices, one quad or a
 * partial fill. UvMap ties texture coordinates to places in the whole rectangle, so a partial fill
 * uncovers the picture instead of squeezing it.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"

namespace lb {

namespace {
struct UvMap {
  Rect r;          // local rectangle being drawn
  Rect uv;         // sprite uv, v measured from the top
  Vector2 At(Vector2 p) const {
    // A rectangle with no width or height maps to fraction 0 rather than dividing by zero.
    float fx = r.width != 0 ? (p.x - r.x) / r.width : 0, fy = r.height != 0 ? (p.y - r.y) / r.height : 0;
    return {uv.x + fx * uv.width, uv.y + (1 - fy) * uv.height};
  }
};

void AddRect(VertexHelper& vh, const Texture2D* tex, Rect r, const UvMap& map, Color c) {
  Vector2 p[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  Vector2 uv[4] = {map.At(p[0]), map.At(p[1]), map.At(p[2]), map.At(p[3])};
  vh.AddQuad(tex, p, uv, c);
}

// Where a ray from c at angle a (degrees, y up) leaves the rectangle.
Vector2 RayExit(Rect r, Vector2 c, float a) {
  float dx = std::cos(a * Mathf::Deg2Rad), dy = std::sin(a * Mathf::Deg2Rad);
  float t = 1e30f;
  // Near-zero components are skipped because cos and sin of right angles are not exactly 0. At 180
  // degrees from a centre on the bottom edge, dy is a tiny negative number; using it would give t
  // = 0 and collapse the exit point onto the centre.
  if (dx > 1e-6f) t = std::min(t, (r.xMax() - c.x) / dx);
  if (dx < -1e-6f) t = std::min(t, (r.xMin() - c.x) / dx);
  if (dy > 1e-6f) t = std::min(t, (r.yMax() - c.y) / dy);
  if (dy < -1e-6f) t = std::min(t, (r.yMin() - c.y) / dy);
  if (t > 1e29f) t = 0;
  return {c.x + dx * t, c.y + dy * t};
}

// The part of the rectangle swept from `start` by `sweep` degrees around c, as a fan.
std::vector<Vector2> Sector(Rect r, Vector2 c, float start, float sweep) {
  std::vector<Vector2> poly{c, RayExit(r, c, start)};
  Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  std::vector<std::pair<float, Vector2>> between;
  for (Vector2 k : corners) {
    Vector2 d = k - c;
    // A quarter fill is centred on a corner, and that corner has no direction to measure.
    if (d.Magnitude() < 1e-4f) continue;
    float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
    // Distance along the sweep direction from start, in [0, 360).
    float rel = sweep >= 0 ? a - start : start - a;
    // The second fmod handles negatives: -225 becomes 135.
    rel = std::fmod(std::fmod(rel, 360.f) + 360.f, 360.f);
    // Corners lying on the first or last ray are left out, since RayExit already yields those
    // points. With start -90 and sweep -90 on a square, the lower-left corner is at -135, so rel
    // is 45 and it is kept.
    if (rel > 1e-3f && rel < std::fabs(sweep) - 1e-3f) between.emplace_back(rel, k);
  }
  // The outline must follow the sweep, while the corners were visited in a fixed order.
  std::sort(between.begin(), between.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [rel, k] : between) poly.push_back(k);
  poly.push_back(RayExit(r, c, start + sweep));
  return poly;
}
}  // namespace

// Sprite texels per canvas unit: a sprite at 200 on a canvas with reference 100 gives 2, so 64
// texels measure 32 units. Both default to 100 when there is no sprite or canvas.
float Image::pixelsPerUnit() const {
  float spritePpu = activeSprite() ? activeSprite()->pixelsPerUnit() : 100.f;
  Canvas* c = canvas();
  float ref = c ? c->referencePixelsPerUnit : 100.f;
  return spritePpu / std::max(1e-3f, ref);
}

float Image::preferredWidth() const {
  if (!activeSprite()) return 0;
  return activeSprite()->rect().width / pixelsPerUnit();
}
float Image::preferredHeight() const {
  if (!activeSprite()) return 0;
  return activeSprite()->rect().height / pixelsPerUnit();
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !activeSprite()) return;
  rt->SetSizeWithCurrentAnchors(0, preferredWidth());
  rt->SetSizeWithCurrentAnchors(1, preferredHeight());
}

void Image::Populate(VertexHelper& vh, float) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  const auto& sp = activeSprite();
  const Texture2D* tex = sp ? sp->texture().get() : nullptr;
  Rect uv = sp ? sp->uv() : Rect{0, 0, 1, 1};
  // Shrinks one side to match the sprite and shares the spare room out by the pivot. For aspect 2
  // in a 300 x 100 rectangle, the width becomes 200 and a pivot of 0.5 moves the left edge in by
  // 50.
  if (preserveAspect && sp && sp->rect().height > 0 && r.height > 0 && type != Type::Sliced) {
    float aspect = sp->rect().width / sp->rect().height;
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * rt->pivot().x;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * rt->pivot().y;
      r.height = h;
    }
  }
  UvMap map{r, uv};
  Color c = color;

  if (type == Type::Sliced && sp && (sp->border.x > 0 || sp->border.y > 0 || sp->border.z > 0 || sp->border.w > 0)) {
    float ppu = pixelsPerUnit();
    // Border components are left, bottom, right, top in texels; dividing by ppu makes them canvas
    // units.
    float l = sp->border.x / ppu, b = sp->border.y / ppu, rr = sp->border.z / ppu, t = sp->border.w / ppu;
    // Borders shrink together when the rectangle is smaller than they are.
    float sx = (l + rr) > r.width ? r.width / (l + rr) : 1.f, sy = (b + t) > r.height ? r.height / (b + t) : 1.f;
    // Each axis scales by itself. Borders of 30 and 30 in a width of 40 become 20 each, leaving a
    // middle column with no width, which the loop below skips. The texture cuts keep the full
    // border, so corners are squeezed, not cropped.
    l *= sx; rr *= sx; b *= sy; t *= sy;
    Rect srect = sp->rect();
    float tw = static_cast<float>(sp->texture()->width()), th = static_cast<float>(sp->texture()->height());
    float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
    // The cuts are divided by the size of the whole texture, because the sprite may cover only
    // part of it.
    float us[4] = {srect.x / tw, (srect.x + sp->border.x) / tw, (srect.x + srect.width - sp->border.z) / tw, (srect.x + srect.width) / tw};
    // v runs down the texture: bottom of the sprite is its largest v.
    float vs[4] = {(srect.y + srect.height) / th, (srect.y + srect.height - sp->border.y) / th, (srect.y + sp->border.w) / th, srect.y / th};
    for (int iy = 0; iy < 3; ++iy)
      for (int ix = 0; ix < 3; ++ix) {
        if (ix == 1 && iy == 1 && !fillCenter) continue;
        if (xs[ix + 1] - xs[ix] <= 0 || ys[iy + 1] - ys[iy] <= 0) continue;
        Vector2 p[4] = {{xs[ix], ys[iy]}, {xs[ix], ys[iy + 1]}, {xs[ix + 1], ys[iy + 1]}, {xs[ix + 1], ys[iy]}};
        Vector2 q[4] = {{us[ix], vs[iy]}, {us[ix], vs[iy + 1]}, {us[ix + 1], vs[iy + 1]}, {us[ix + 1], vs[iy]}};
        vh.AddQuad(tex, p, q, c);
      }
    return;
  }

  // A Sliced image without a sprite or without borders also ends up here, stretched as one quad.
  if (type != Type::Filled) {
    AddRect(vh, tex, r, map, c);
    return;
  }

  float f = Mathf::Clamp01(fillAmount);
  if (f <= 0) return;
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      Rect part = r;
      part.width = r.width * f;
      // Any origin other than 1 fills from the left. The part is cut from r but mapped through the
      // full rectangle's map, so f = 0.25 shows a quarter of the picture at its normal scale.
      if (fillOrigin == 1) part.x = r.xMax() - part.width;
      AddRect(vh, tex, part, map, c);
      return;
    }
    case FillMethod::Vertical: {
      Rect part = r;
      part.height = r.height * f;
      if (fillOrigin == 1) part.y = r.yMax() - part.height;
      AddRect(vh, tex, part, map, c);
      return;
    }
    default: break;
  }
  // A complete radial fill is just the rectangle, so the fan is needed only for sweeps shorter
  // than the full span.
  if (f >= 1) {
    AddRect(vh, tex, r, map, c);
    return;
  }
  Vector2 centre;
  float start = 0, span = 360;
  // Wraps any origin into 0..3 to keep the table lookups in range: 5 becomes 1 and -1 becomes 3.
  int o = ((fillOrigin % 4) + 4) % 4;
  if (fillMethod == FillMethod::Radial360) {
    centre = r.center();
    const float starts[4] = {-90, 0, 90, 180};
    start = starts[o];
  } else if (fillMethod == FillMethod::Radial180) {
    span = 180;
    const Vector2 centres[4] = {{r.center().x, r.yMin()}, {r.xMin(), r.center().y}, {r.center().x, r.yMax()}, {r.xMax(), r.center().y}};
    // Clockwise start angles per origin. Origin 0 starts at 180 and passes over the top to 0;
    // counter-clockwise covers the same half from its other end, hence the 180 subtracted.
    const float startsCw[4] = {180, 90, 0, -90};
    centre = centres[o];
    start = fillClockwise ? startsCw[o] : startsCw[o] - 180;
  } else {
    span = 90;
    const Vector2 centres[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    // Same scheme over a quarter turn: from the bottom-left corner, clockwise runs from 90 to 0
    // and counter-clockwise from 0 to 90.
    const float startsCw[4] = {90, 0, -90, 180};
    centre = centres[o];
    start = fillClockwise ? startsCw[o] : startsCw[o] - 90;
  }
  // Angles grow counter-clockwise, so a clockwise fill has a negative sweep: half of a clockwise
  // quarter is -45.
  float sweep = (fillClockwise ? -1.f : 1.f) * span * f;
  std::vector<Vector2> poly = Sector(r, centre, start, sweep);
  std::vector<Vector2> uvs;
  for (Vector2 p : poly) uvs.push_back(map.At(p));
  vh.AddPolygon(tex, poly, uvs, c);
}

bool Image::HitTest(Vector2 local) const {
  // With a threshold of 0 or less, no sprite or no RectTransform, the point counts as a hit
  // without reading the texture.
  if (alphaHitTestMinimumThreshold <= 0 || !activeSprite() || !rectTransform()) return true;
  Rect r = rectTransform()->rect();
  const auto& sp = activeSprite();
  Rect uv = sp->uv();
  UvMap map{r, uv};
  Vector2 t = map.At(local);
  const Texture2D& tex = *sp->texture();
  Color px = tex.GetPixel(static_cast<int>(t.x * static_cast<float>(tex.width())), static_cast<int>(t.y * static_cast<float>(tex.height())));
  return px.a >= alphaHitTestMinimumThreshold;
}

std::vector<std::pair<float, Color>> VerticalGradient::Stops() const {
  std::vector<std::pair<float, Color>> all, out;
  if (rows.empty()) return out;
  const float n = static_cast<float>(rows.size());
  all.emplace_back(0.f, rows.front());
  // Four rows sit at 0.125, 0.375, 0.625 and 0.875. With the two edge entries, positions strictly
  // increase, so the division below never meets a zero gap.
  for (size_t y = 0; y < rows.size(); ++y) all.emplace_back((static_cast<float>(y) + 0.5f) / n, rows[y]);
  all.emplace_back(1.f, rows.back());
  auto close = [](Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.5f / 255.f && std::fabs(a.g - b.g) < 0.5f / 255.f && std::fabs(a.b - b.b) < 0.5f / 255.f && std::fabs(a.a - b.a) < 0.5f / 255.f;
  };
  // Each band runs as far as it can while every row it passes stays within the tolerance.
  out.push_back(all.front());
  size_t from = 0;
  for (size_t to = 2; to < all.size(); ++to) {
    bool fits = true;
    for (size_t k = from + 1; k < to && fits; ++k) {
      const float f = (all[k].first - all[from].first) / (all[to].first - all[from].first);
      fits = close(Color::Lerp(all[from].second, all[to].second, f), all[k].second);
    }
    if (!fits) {
      // The band to the previous entry was the last one that fitted, so it ends there and the next
      // begins. `to` needs no second test, as no row lies between it and the new start. A
      // single-colour gradient never gets here and yields just two stops.
      from = to - 1;
      out.push_back(all[from]);
    }
  }
  out.push_back(all.back());
  return out;
}

void VerticalGradient::Populate(VertexHelper& vh, float) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect r = rt->rect();
  const std::vector<std::pair<float, Color>> stops = Stops();
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    // Stops count down from the top while y grows upward, hence the 1 - position.
    const float yTop = r.y + r.height * (1 - stops[i].first), yBottom = r.y + r.height * (1 - stops[i + 1].first);
    if (yTop <= yBottom) continue;
    const Color top = stops[i].second * color, bottom = stops[i + 1].second * color;
    // A band is dropped only when both ends are transparent; one visible end still fades across
    // it.
    if (top.a <= 0.f && bottom.a <= 0.f) continue;
    const Vector2 pos[4] = {{r.x, yBottom}, {r.x, yTop}, {r.x + r.width, yTop}, {r.x + r.width, yBottom}};
    const Vector2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    const Color colors[4] = {bottom, top, top, bottom};
    vh.AddQuad(nullptr, pos, uv, colors);
  }
}

void RawImage::Populate(VertexHelper& vh, float) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  // uvRect counts v from the bottom; the backend counts it from the top.
  Rect uv{uvRect.x, 1.f - (uvRect.y + uvRect.height), uvRect.width, uvRect.height};
  UvMap map{r, uv};
  AddRect(vh, texture ? texture.get() : nullptr, r, map, color);
}

void RawImage::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !texture) return;
  // Sized by the texels that uvRect shows, with one texel per canvas unit: a 256-wide texture with
  // a uvRect width of 0.5 becomes 128 wide.
  rt->SetSizeWithCurrentAnchors(0, static_cast<float>(texture->width()) * uvRect.width);
  rt->SetSizeWithCurrentAnchors(1, static_cast<float>(texture->height()) * uvRect.height);
}

}  // namespace lb
