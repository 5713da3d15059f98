// The song list's art: the default cover, the state badges and the list's unlit star, and
// the looks of the ball skins.
#include <cmath>

#include "tools/sprites/sprite_registry.h"
#include "game/core/asset_names.h"

namespace {

using namespace sprites;

// Paints from back to front, so the order of the fills matters: card, record, grooves, label,
// note. Nearly all measures are fractions of the size, which lets the cover be registered at
// another size.
void DefaultCover(cairo_t* cr, int w, int h) {
  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(bg, 0, 0.36, 0.22, 0.62);
  cairo_pattern_add_color_stop_rgb(bg, 1, 0.10, 0.12, 0.30);
  cairo_set_source(cr, bg);
  RoundedRect(cr, 0, 0, w, h, w * 0.08);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this one can be dropped as soon as the
  // fill is done.
  cairo_pattern_destroy(bg);
  // A record with a note on its label: "a song goes here".
  const double cx = w / 2.0, cy = h / 2.0;
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.09);
  cairo_arc(cr, cx, cy, w * 0.36, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_line_width(cr, w * 0.006);
  // The groove radii are 0.215, 0.26, 0.305 and 0.35 of the width, which keeps them between the
  // label at 0.14 and the record's edge at 0.36.
  for (int i = 1; i <= 4; ++i) {
    cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
    cairo_arc(cr, cx, cy, w * (0.17 + 0.045 * i), 0, 2 * M_PI);
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0.725, 0.431, 1.0);
  cairo_arc(cr, cx, cy, w * 0.14, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_arc(cr, cx - w * 0.03, cy + h * 0.05, w * 0.035, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_rectangle(cr, cx + w * 0.0, cy - h * 0.08, w * 0.014, h * 0.13);
  cairo_fill(cr);
  // The note's flag is left open here; cairo_fill closes the triangle itself.
  cairo_move_to(cr, cx + w * 0.014, cy - h * 0.08);
  cairo_line_to(cr, cx + w * 0.07, cy - h * 0.05);
  cairo_line_to(cr, cx + w * 0.014, cy - h * 0.03);
  cairo_fill(cr);
}

// Shades one base colour from 30% nearer white at the top to 75% brightness at the bottom. The
// green 0.36 of HotBadge, for instance, runs from 0.552 to 0.27.
void Badge(cairo_t* cr, int w, int h, double r, double g, double b) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(p, 0, r + (1 - r) * 0.3, g + (1 - g) * 0.3, b + (1 - b) * 0.3);
  cairo_pattern_add_color_stop_rgb(p, 1, r * 0.75, g * 0.75, b * 0.75);
  cairo_set_source(cr, p);
  RoundedRect(cr, 1, 1, w - 2, h - 2, h * 0.45);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// The badge carries no word: the row writes the state in the player's language over it.
void NewBadge(cairo_t* cr, int w, int h) { Badge(cr, w, h, 0.2, 0.78, 0.45); }
void HotBadge(cairo_t* cr, int w, int h) { Badge(cr, w, h, 1.0, 0.36, 0.22); }
void ClassicBadge(cairo_t* cr, int w, int h) {
  Badge(cr, w, h, 0.85, 0.65, 0.2);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  // On the 120 by 48 badge the star's centre is 26.4 pixels from the left, which leaves the rest
  // free for the word.
  StarPath(cr, h * 0.55, h / 2.0, h * 0.3, h * 0.13);
  cairo_fill(cr);
}

void ListStar(cairo_t* cr, int w, int h) { StarSprite(cr, w, h, false); }

// Ball textures are wrapped round a sphere: equirectangular, so seams run along meridians.
void Basketball(cairo_t* cr, int w, int h) {
  cairo_set_source_rgb(cr, 0.93, 0.45, 0.12);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.12, 0.06, 0.03);
  cairo_set_line_width(cr, h * 0.025);
  cairo_move_to(cr, 0, h / 2.0);
  cairo_line_to(cr, w, h / 2.0);
  // These two meridians are half a turn apart, so on the sphere they join into one circle through
  // the poles.
  for (double x : {0.25, 0.75}) {
    cairo_move_to(cr, w * x, 0);
    cairo_line_to(cr, w * x, h);
  }
  cairo_stroke(cr);
  for (double x0 : {0.0, 0.5}) {
    cairo_move_to(cr, w * (x0 + 0.0), 0);
    for (int i = 0; i <= 32; ++i) {
      // The sine is zero at both poles and largest at the equator, so each seam bows sideways by a
      // tenth of the width, 51.2 pixels of 512, and returns to its meridian.
      double t = i / 32.0;
      cairo_line_to(cr, w * (x0 + 0.1 * std::sin(t * M_PI) + 0.0), h * t);
    }
    cairo_stroke(cr);
  }
}

void Soccer(cairo_t* cr, int w, int h) {
  cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.08, 0.08, 0.1);
  const int cols = 6, rows = 3;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Odd rows move half a column along. The quarter-column offset keeps patches off the left
      // and right edges, which meet on the ball: at 512 wide, centres run from about 21 to 491 and
      // a patch reaches about 16 to each side.
      double cx = (c + (r % 2 ? 0.5 : 0.0) + 0.25) * w / cols, cy = (r + 0.5) * h / rows;
      double rad = h * 0.11;
      // With no current point, the first cairo_line_to of the loop acts as a move, so patches are
      // not joined to each other.
      cairo_new_path(cr);
      for (int k = 0; k < 5; ++k) {
        double a = -M_PI / 2 + k * 2 * M_PI / 5;
        cairo_line_to(cr, cx + rad * std::cos(a) * 0.6, cy + rad * std::sin(a));
      }
      cairo_close_path(cr);
      cairo_fill(cr);
    }
}

LB_SPRITE(asset_names::kDefaultCover, 256, 256, DefaultCover);
LB_SPRITE(asset_names::kListUnlitStar, 64, 64, ListStar);
LB_SPRITE(std::string(asset_names::kSongListFolder) + "new", 120, 48, NewBadge);
LB_SPRITE(std::string(asset_names::kSongListFolder) + "hot", 120, 48, HotBadge);
LB_SPRITE(asset_names::kListClassic, 120, 48, ClassicBadge);
// Ball textures are twice as wide as high, matching 360 degrees of longitude by 180 of latitude.
LB_SPRITE(std::string(asset_names::kSkinBallFolder) + "Basketball", 512, 256, Basketball);
LB_SPRITE(std::string(asset_names::kSkinBallFolder) + "Soccer", 512, 256, Soccer);

}  // namespace
