#include "tools/covers/cover_art.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace lb::tools {
namespace {

struct Rgb { double r, g, b; };

Rgb Hsv(double h, double s, double v) {
  h = std::fmod(h, 1.0) * 6;
  int i = static_cast<int>(h);
  double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i % 6) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  // Ids differ in their last digit, and FNV's prime moves h % 360 by about half a turn per
  // digit (every cover one of two hues): a finalizer (lowbias32) mixes all bits first.
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

}  // namespace

double CoverHue(const std::string& id) { return (Hash(id) % 360) / 360.0; }

void DrawCover(const CoverSpec& spec, const std::string& pngPath) {
  const int n = spec.size;
  const double w = n;
  uint32_t h = Hash(spec.id);
  double hue = CoverHue(spec.id);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
  cairo_t* cr = cairo_create(surface);

  Rgb a = Hsv(hue, 0.75, 0.55), b = Hsv(hue + 0.18, 0.8, 0.2);
  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, w, w);
  cairo_pattern_add_color_stop_rgb(bg, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(bg, 1, b.r, b.g, b.b);
  cairo_set_source(cr, bg);
  cairo_paint(cr);
  cairo_pattern_destroy(bg);

  // Rings like a speaker cone or a record, offset by the id so every cover differs.
  double cx = w * (0.3 + (h >> 8 & 0xFF) / 255.0 * 0.4), cy = w * (0.28 + (h >> 16 & 0xFF) / 255.0 * 0.2);
  for (int i = 9; i >= 1; --i) {
    // Close to the cover's hue: the rings stack at the centre, and a wide spread there would
    // hide the hue the id chose.
    Rgb c = Hsv(hue + i * 0.012, 0.6, 0.9);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.10 + 0.03 * (i % 3));
    cairo_arc(cr, cx, cy, w * 0.07 * i, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // Four lanes running to the horizon: the game's track.
  cairo_set_line_width(cr, w * 0.012);
  for (int lane = 0; lane <= 4; ++lane) {
    double x0 = w * (0.1 + 0.2 * lane), x1 = w * (0.44 + 0.03 * lane);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_move_to(cr, x0, w * 0.98);
    cairo_line_to(cr, x1, w * 0.55);
    cairo_stroke(cr);
  }
  Rgb dot = Hsv(hue + 0.5, 0.5, 1.0);
  cairo_set_source_rgb(cr, dot.r, dot.g, dot.b);
  cairo_arc(cr, w * (0.3 + 0.1 * (h % 4)), w * 0.78, w * 0.045, 0, 2 * M_PI);
  cairo_fill(cr);

  cairo_destroy(cr);
  std::filesystem::path target(pngPath);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
  std::string tmp = pngPath + ".tmp";
  cairo_status_t st = cairo_surface_write_to_png(surface, tmp.c_str());
  cairo_surface_destroy(surface);
  if (st != CAIRO_STATUS_SUCCESS) throw std::runtime_error(pngPath + ": " + cairo_status_to_string(st));
  std::filesystem::rename(tmp, target);
}

}  // namespace lb::tools
