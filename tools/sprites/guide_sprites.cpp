// The new player's guide: a glowing arrow (pointing right; the left one is turned) and a hand
// that taps.
#include <cmath>

#include "tools/sprites/sprite_registry.h"
#include "game/core/asset_names.h"

namespace {

void Arrow(cairo_t* cr, int w, int h) {
  sprites::Glow(cr, w * 0.5, h * 0.5, w * 0.5, 0.27, 0.88, 1, 0.35);
  cairo_move_to(cr, w * 0.12, h * 0.38);
  cairo_line_to(cr, w * 0.55, h * 0.38);
  cairo_line_to(cr, w * 0.55, h * 0.18);
  cairo_line_to(cr, w * 0.9, h * 0.5);
  cairo_line_to(cr, w * 0.55, h * 0.82);
  cairo_line_to(cr, w * 0.55, h * 0.62);
  cairo_line_to(cr, w * 0.12, h * 0.62);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0.55, 0.95, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, w * 0.03);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_stroke(cr);
}

void TapHand(cairo_t* cr, int w, int h) {
  // Rings where the finger lands, and the finger's round tip over them.
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, w * 0.5, h * 0.42, w * (0.16 + 0.1 * i), 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.31, 0.64, 0.8 - 0.25 * i);
    cairo_set_line_width(cr, w * 0.025);
    cairo_stroke(cr);
  }
  sprites::RoundedRect(cr, w * 0.4, h * 0.4, w * 0.2, h * 0.5, w * 0.1);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_fill(cr);
}

}  // namespace

LB_SPRITE(asset_names::kGuideArrow, 192, 128, Arrow);
LB_SPRITE(asset_names::kGuideTap, 192, 192, TapHand);
