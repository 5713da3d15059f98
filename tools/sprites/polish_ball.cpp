// The default ball wrapped round its sphere: equirectangular like the skins' balls, so no
// empty corner of a flat picture shows as a dark bite while it rolls.
#include "tools/sprites/sprite_registry.h"
#include "game/core/asset_names.h"

namespace {

void BallSurface(cairo_t* cr, int w, int h) {
  // Bright at both poles, a touch deeper near the band: it rolls, so every side faces up.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.98, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.4, 0.84, 0.79, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.6, 0.84, 0.79, 1);
  cairo_pattern_add_color_stop_rgb(p, 1, 1, 0.98, 1);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  // The violet band round the equator, with a thin bright edge on each side.
  const double band = h * 0.1;
  cairo_rectangle(cr, 0, h / 2.0 - band / 2, w, band);
  cairo_set_source_rgb(cr, 0.45, 0.33, 0.95);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
  cairo_set_line_width(cr, h * 0.012);
  for (double y : {h / 2.0 - band / 2, h / 2.0 + band / 2}) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, w, y);
  }
  cairo_stroke(cr);
}

}  // namespace

LB_SPRITE(asset_names::kBallSurface, 512, 256, BallSurface);
