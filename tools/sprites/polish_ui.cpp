// The flow screens' frames: buttons, panels and the pause button, in the level's neon
// violet and pink. Buttons and panels are drawn to be nine-sliced (corners of 48 pixels).
#include <cmath>

#include "tools/sprites/sprite_registry.h"
#include "game/core/asset_names.h"

namespace {

using namespace sprites;

constexpr double kCorner = 40;

// The main button: solid pink (the face stays one colour, so its label reads on it) with a
// bright rim and a soft outer glow.
void PrimaryButton(cairo_t* cr, int w, int h) {
  RoundedRect(cr, 2, 2, w - 4, h - 4, kCorner + 4);
  cairo_set_source_rgba(cr, 1, 0.45, 0.75, 0.35);
  cairo_fill(cr);
  RoundedRect(cr, 6, 6, w - 12, h - 12, kCorner);
  cairo_set_source_rgb(cr, 1, 0.31, 0.64);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 1, 0.75, 0.9, 0.95);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// The quiet button: dark glass with a violet neon edge.
void SecondaryButton(cairo_t* cr, int w, int h) {
  RoundedRect(cr, 6, 6, w - 12, h - 12, kCorner);
  cairo_set_source_rgba(cr, 0.16, 0.09, 0.36, 0.85);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.725, 0.431, 1, 0.95);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// Panels: deep violet glass, a pink-to-violet neon rim.
void Panel(cairo_t* cr, int w, int h) {
  RoundedRect(cr, 3, 3, w - 6, h - 6, kCorner + 6);
  cairo_set_source_rgba(cr, 0.725, 0.431, 1, 0.3);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  RoundedRect(cr, 8, 8, w - 16, h - 16, kCorner);
  cairo_set_source_rgba(cr, 0.06, 0.03, 0.16, 0.94);
  cairo_fill_preserve(cr);
  cairo_pattern_t* rim = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(rim, 0, 1, 0.31, 0.64);
  cairo_pattern_add_color_stop_rgb(rim, 1, 0.55, 0.4, 1);
  cairo_set_source(cr, rim);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_pattern_destroy(rim);
}

// The pause button: a glass disc with two rounded bars.
void PauseButton(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = w * 0.44;
  Glow(cr, cx, cy, w * 0.5, 0.725, 0.431, 1, 0.35);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.25, 0.7);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.85, 0.7, 1, 0.9);
  cairo_set_line_width(cr, w * 0.035);
  cairo_stroke(cr);
  const double barW = w * 0.11, barH = h * 0.36;
  for (double x : {cx - w * 0.19, cx + w * 0.08}) {
    RoundedRect(cr, x, cy - barH / 2, barW, barH, barW / 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  }
}

}  // namespace

LB_SPRITE(asset_names::kButton, 256, 128, PrimaryButton);
LB_SPRITE(asset_names::kSecondaryButton, 256, 128, SecondaryButton);
LB_SPRITE(asset_names::kPanel, 256, 256, Panel);
LB_SPRITE(asset_names::kPauseButton, 128, 128, PauseButton);

namespace {

// The revive countdown's ring: a gold band with a soft glow, emptied by a radial fill.
void CountdownRing(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = w * 0.42;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 0.84, 0.29, 0.3);
  cairo_set_line_width(cr, w * 0.1);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1, 0.84, 0.29);
  cairo_set_line_width(cr, w * 0.05);
  cairo_stroke(cr);
  (void)h;
}

}  // namespace

LB_SPRITE(asset_names::kCountdownRing, 256, 256, CountdownRing);

namespace {

// The glow at the head of a lit lane: bright in the middle, fading to nothing at every edge.
void LaneHeadGlow(cairo_t* cr, int w, int h) {
  cairo_save(cr);
  cairo_scale(cr, 1, static_cast<double>(h) / w);
  Glow(cr, w / 2.0, w / 2.0, w * 0.5, 1, 1, 1, 0.9);
  cairo_restore(cr);
}

}  // namespace

LB_SPRITE(asset_names::kLaneHeadGlow, 128, 128, LaneHeadGlow);
