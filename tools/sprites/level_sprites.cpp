// The level's own art: stars, grade images of each background variant, lanes, tiles,
// coins and backgrounds. Colours follow the two line colours of the level (violet, blue).
#include <cmath>

#include "tools/sprites/sprite_registry.h"
#include "game/core/asset_names.h"

namespace {

using namespace sprites;

struct Rgb { double r, g, b; };
// Shared by the tiles, the trail, the progress bar and VariantColour, so a change here recolours
// all of them.
constexpr Rgb kViolet{0.725, 0.431, 1.0};
constexpr Rgb kBlue{0.353, 0.549, 1.0};

void LitStar(cairo_t* cr, int w, int h) { StarSprite(cr, w, h, true); }
void UnlitStar(cairo_t* cr, int w, int h) { StarSprite(cr, w, h, false); }

// Variant 2 is blue and 3 is pink; any other number falls back to violet.
Rgb VariantColour(int variant) { return variant == 2 ? kBlue : variant == 3 ? Rgb{1, 0.45, 0.7} : kViolet; }

// The grade pictures are the glow behind the grade's word; the level writes the word over
// them in the player's language.
// A soft capsule of light that fades out before the picture's edges.
void WordGlow(cairo_t* cr, int w, int h, Rgb c, double alpha) {
  // Five overlapping glows add up to the capsule, which is why each has a low alpha. At 420 by 120
  // the centres run from 126 to 294 with a radius of 57.6, so the light spans about 68 to 352 and
  // stays inside the picture.
  for (int i = 0; i < 5; ++i) Glow(cr, w * (0.3 + 0.1 * i), h / 2.0, h * 0.48, c.r, c.g, c.b, alpha);
}
template <int V> void Perfect(cairo_t* cr, int w, int h) { WordGlow(cr, w, h, VariantColour(V), 0.14); }
template <int V> void Great(cairo_t* cr, int w, int h) {
  const Rgb c = VariantColour(V);
  // Mixes 60% of the variant's colour with 40% white, so blue's red part goes from 0.353 to about
  // 0.612. With the lower alpha this makes it paler and fainter than Perfect.
  WordGlow(cr, w, h, {c.r * 0.6 + 0.4, c.g * 0.6 + 0.4, c.b * 0.6 + 0.4}, 0.08);
}
template <int V> void SpreadCircle(cairo_t* cr, int w, int h) {
  const Rgb c = VariantColour(V);
  // Rings shrink and fade inwards: radii 0.46, 0.40 and 0.34 of the width with alphas 0.8, 0.55
  // and 0.3. Each is stroked on its own because a stroke has a single source colour.
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, w / 2.0, h / 2.0, w * (0.46 - i * 0.06), 0, 2 * M_PI);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.8 - i * 0.25);
    cairo_set_line_width(cr, w * 0.025);
    cairo_stroke(cr);
  }
}
template <int V> void BottomCircle(cairo_t* cr, int w, int h) {
  const Rgb c = VariantColour(V);
  Glow(cr, w / 2.0, h / 2.0, w * 0.5, c.r, c.g, c.b, 0.7);
}
// Light is strongest at the left edge and gone at the right, with no change from top to bottom.
template <int V> void SideLight(cairo_t* cr, int w, int h) {
  const Rgb c = VariantColour(V);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.9);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// A lane floor: dark glassy strip with bright edges and faint cross lines for speed.
void Lane(cairo_t* cr, int w, int h) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.45, 0.35, 0.9, 0.9);
  // The equal stops at 0.08 and 0.92 keep the middle flat, so the bright borders are each about 10
  // pixels of a 128-pixel lane.
  cairo_pattern_add_color_stop_rgba(p, 0.08, 0.12, 0.08, 0.3, 0.7);
  cairo_pattern_add_color_stop_rgba(p, 0.92, 0.12, 0.08, 0.3, 0.7);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.45, 0.35, 0.9, 0.9);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_set_source_rgba(cr, 0.7, 0.6, 1, 0.18);
  cairo_set_line_width(cr, 2);
  // The step is an integer division, so h must be at least 8 or the loop would not advance. At 512
  // the lines fall at 0, 64 and so on to 448, a spacing that also holds where one copy of the
  // texture meets the next.
  for (int y = 0; y < h; y += h / 8) {
    cairo_move_to(cr, 0, y + 0.5);
    cairo_line_to(cr, w, y + 0.5);
  }
  cairo_stroke(cr);
}

void Tile(cairo_t* cr, int w, int h, Rgb top, Rgb bottom, bool stripes) {
  // The outline is 6 wide and centred on this path, so it reaches 3 pixels outwards; the inset of
  // 4 leaves one clear pixel at the border.
  RoundedRect(cr, 4, 4, w - 8, h - 8, w * 0.12);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  // The path is kept for the white outline, which has to follow the same corners.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  if (stripes) {
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, w * 0.06);
    // Stripes sit at the quarter heights, 32, 64 and 96 of 128, and are collected into one path
    // for a single stroke.
    for (int i = 1; i < 4; ++i) {
      cairo_move_to(cr, w * 0.2, h * i / 4.0);
      cairo_line_to(cr, w * 0.8, h * i / 4.0);
    }
    cairo_stroke(cr);
  }
}
void LightTile(cairo_t* cr, int w, int h) { Tile(cr, w, h, {0.85, 0.8, 1}, kViolet, false); }
void HeavyTile(cairo_t* cr, int w, int h) { Tile(cr, w, h, {1, 0.75, 0.95}, {0.9, 0.25, 0.75}, true); }
void LongTile(cairo_t* cr, int w, int h) { Tile(cr, w, h, {0.7, 0.9, 1}, kBlue, false); }
// Runs from nearly opaque white at the top to kBlue, the lower colour of LongTile, at 60% alpha.
void LongFill(cairo_t* cr, int w, int h) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.95);
  cairo_pattern_add_color_stop_rgba(p, 1, kBlue.r, kBlue.g, kBlue.b, 0.6);
  cairo_set_source(cr, p);
  RoundedRect(cr, 0, 0, w, h, w * 0.2);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void Coin(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = w * 0.44;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  // The inner circle is moved up and left of the centre, so the coin looks lit from that side.
  // Setting a source leaves the path alone, so the fill still uses the arc above.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.97, 0.7);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.6, 0.05);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0.75, 0.45, 0.0, 0.8);
  cairo_set_line_width(cr, w * 0.05);
  cairo_stroke(cr);
  StarPath(cr, cx, cy, r * 0.45, r * 0.2);
  cairo_set_source_rgba(cr, 1, 0.95, 0.6, 1);
  cairo_fill(cr);
}

void Ball(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = w * 0.47;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  // Same offset highlight as on the coin, with a middle stop so the shade deepens mostly towards
  // the rim.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.05, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 0.85, 0.8, 1);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.3, 0.85);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // A band, so the roll can be seen.
  cairo_set_source_rgba(cr, 0.4, 0.25, 0.9, 0.8);
  cairo_set_line_width(cr, h * 0.08);
  cairo_move_to(cr, 0, cy);
  cairo_line_to(cr, w, cy);
  cairo_stroke(cr);
}

void Trail(cairo_t* cr, int w, int h) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.8);
  cairo_pattern_add_color_stop_rgba(p, 1, kViolet.r, kViolet.g, kViolet.b, 0);
  cairo_set_source(cr, p);
  // A wedge, wide at the top and ending in a point at the bottom, where the gradient has also
  // reached zero alpha.
  cairo_move_to(cr, w * 0.1, 0);
  cairo_line_to(cr, w * 0.9, 0);
  cairo_line_to(cr, w * 0.5, h);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void MissTexture(cairo_t* cr, int w, int h) {
  cairo_set_source_rgba(cr, 1, 0.15, 0.25, 0.8);
  cairo_paint(cr);
  cairo_set_source_rgba(cr, 1, 0.8, 0.8, 0.6);
  cairo_set_line_width(cr, w * 0.05);
  // Each stripe rises from the bottom edge to the right by h, so starting at -h is what covers the
  // upper left corner. At 128 the step is 25, giving eleven stripes from -128 to 122. The integer
  // step needs w to be at least 5.
  for (int i = -h; i < w; i += w / 5) {
    cairo_move_to(cr, i, h);
    cairo_line_to(cr, i + h, 0);
  }
  cairo_stroke(cr);
}

// The same fall-off as SideLight in red. The height is not needed, since cairo_paint covers the
// whole surface.
void MissSideLight(cairo_t* cr, int w, int) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.1, 0.2, 0.9);
  cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.1, 0.2, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

// Night sky gradient with a horizon glow and soft stars; the second variant is bluer.
template <int V> void Background(cairo_t* cr, int w, int h) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  if (V == 1) {
    cairo_pattern_add_color_stop_rgb(p, 0, 0.05, 0.02, 0.15);
    // The stop at 0.55 is the brightest of the three and makes the horizon band, just below the
    // glow's centre at 0.42.
    cairo_pattern_add_color_stop_rgb(p, 0.55, 0.3, 0.1, 0.45);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.08, 0.03, 0.2);
  } else {
    cairo_pattern_add_color_stop_rgb(p, 0, 0.02, 0.04, 0.16);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 0.1, 0.25, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.03, 0.06, 0.2);
  }
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  const Rgb c = VariantColour(V);
  Glow(cr, w / 2.0, h * 0.42, w * 0.7, c.r, c.g, c.b, 0.35);
  // A fixed seed for each variant gives the same stars on every run, and different ones for the
  // two backgrounds. Unsigned arithmetic wraps by definition, so the overflow below is well
  // defined.
  unsigned seed = 12345u * V;
  for (int i = 0; i < 120; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly, so they are shifted out before the
    // remainder is taken.
    const double x = (seed >> 8) % static_cast<unsigned>(w);
    seed = seed * 1103515245u + 12345u;
    // Half the height keeps star centres in the sky: at 960 they have y from 0 to 479.
    const double y = (seed >> 8) % static_cast<unsigned>(h / 2);
    // Radius cycles over three values and alpha over five; the cycles share no factor, so fifteen
    // different looks appear before they repeat.
    cairo_arc(cr, x, y, 1.5 + (i % 3), 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25 + (i % 5) * 0.1);
    cairo_fill(cr);
  }
}

template <int V> void Circle(cairo_t* cr, int w, int h) {
  const Rgb c = VariantColour(V);
  Glow(cr, w / 2.0, h / 2.0, w * 0.5, c.r, c.g, c.b, 0.5);
  cairo_arc(cr, w / 2.0, h / 2.0, w * 0.38, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_set_line_width(cr, w * 0.015);
  cairo_stroke(cr);
}

// Opaque white in the middle, clear at both sides, so the 16-pixel strip shows as a soft-edged
// line.
void LaneLine(cairo_t* cr, int w, int h) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void Life(cairo_t* cr, int w, int h) {
  // A heart.
  const double s = w / 2.0;
  cairo_move_to(cr, s, h * 0.85);
  // Goes from the bottom tip up the left lobe to the notch at 0.3 of the height, and the next
  // curve mirrors it: matching control points add up to 2s, as with -0.2s and 2.2s. Some controls
  // lie outside the picture, but they only pull the curve and it stays inside.
  cairo_curve_to(cr, -s * 0.2, h * 0.45, s * 0.35, -h * 0.05, s, h * 0.3);
  cairo_curve_to(cr, s * 1.65, -h * 0.05, s * 2.2, h * 0.45, s, h * 0.85);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 0.3, 0.45);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_set_line_width(cr, w * 0.05);
  cairo_stroke(cr);
}

void BarBack(cairo_t* cr, int w, int h) {
  // The inset of 1 is half the 2-pixel outline, so the stroke ends exactly at the picture's edge
  // instead of being cut.
  RoundedRect(cr, 1, 1, w - 2, h - 2, h / 2.0);
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.25, 0.7);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.8, 0.7, 1, 0.8);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}
void BarFill(cairo_t* cr, int w, int h) {
  RoundedRect(cr, 0, 0, w, h, h / 2.0);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
  // The gradient spans the full width, so the colour at a point depends on its place along the
  // bar.
  cairo_pattern_add_color_stop_rgb(p, 0, kBlue.r, kBlue.g, kBlue.b);
  cairo_pattern_add_color_stop_rgb(p, 1, kViolet.r, kViolet.g, kViolet.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

}  // namespace

LB_SPRITE(asset_names::kLitStar, 96, 96, LitStar);
LB_SPRITE(asset_names::kUnlitStar, 96, 96, UnlitStar);
// One drawing serves both sizes, because LitStar passes the registered width and height on to
// StarSprite.
LB_SPRITE(asset_names::kResultsLitStar, 128, 128, LitStar);

// The number given to SkinSprite and the template argument must agree, or a variant would be drawn
// in another's colour.
LB_SPRITE(asset_names::SkinSprite(1, "perfect"), 420, 120, Perfect<1>);
LB_SPRITE(asset_names::SkinSprite(1, "great"), 320, 110, Great<1>);
LB_SPRITE(asset_names::SkinSprite(1, asset_names::kSpreadCircle), 256, 256, SpreadCircle<1>);
// The first variant's base circle goes by a constant of its own, while variants 2 and 3 build the
// name with SkinSprite.
LB_SPRITE(asset_names::kSkin1BaseCircle, 256, 256, BottomCircle<1>);
LB_SPRITE(asset_names::SkinSprite(1, asset_names::kSideLight), 64, 512, SideLight<1>);
LB_SPRITE(asset_names::SkinSprite(2, "perfect"), 420, 120, Perfect<2>);
LB_SPRITE(asset_names::SkinSprite(2, "great"), 320, 110, Great<2>);
LB_SPRITE(asset_names::SkinSprite(2, asset_names::kSpreadCircle), 256, 256, SpreadCircle<2>);
LB_SPRITE(asset_names::SkinSprite(2, asset_names::kBaseCircle), 256, 256, BottomCircle<2>);
LB_SPRITE(asset_names::SkinSprite(2, asset_names::kSideLight), 64, 512, SideLight<2>);
LB_SPRITE(asset_names::SkinSprite(3, "perfect"), 420, 120, Perfect<3>);
LB_SPRITE(asset_names::SkinSprite(3, "great"), 320, 110, Great<3>);
LB_SPRITE(asset_names::SkinSprite(3, asset_names::kSpreadCircle), 256, 256, SpreadCircle<3>);
LB_SPRITE(asset_names::SkinSprite(3, asset_names::kBaseCircle), 256, 256, BottomCircle<3>);
LB_SPRITE(asset_names::SkinSprite(3, asset_names::kSideLight), 64, 512, SideLight<3>);

LB_SPRITE(asset_names::kTrack, 128, 512, Lane);
LB_SPRITE(asset_names::kTrackLine, 16, 512, LaneLine);
LB_SPRITE(asset_names::kTile, 128, 128, LightTile);
LB_SPRITE(asset_names::kHeavyTile, 128, 128, HeavyTile);
LB_SPRITE(asset_names::kLongTile, 128, 128, LongTile);
LB_SPRITE(asset_names::kLongTileFill, 64, 256, LongFill);
LB_SPRITE(asset_names::kCoin, 128, 128, Coin);
LB_SPRITE(asset_names::kFlatBall, 128, 128, Ball);
LB_SPRITE(asset_names::kTrail, 64, 256, Trail);
LB_SPRITE(asset_names::kMiss, 128, 128, MissTexture);
// At 96 pixels this is wider than the 64 of SideLight, so the red fades over a longer distance.
LB_SPRITE(asset_names::kMissSideLight, 96, 512, MissSideLight);
LB_SPRITE(asset_names::kBackground1, 540, 960, Background<1>);
LB_SPRITE(asset_names::kBackground2, 540, 960, Background<2>);
LB_SPRITE(asset_names::kCircle1, 512, 512, Circle<1>);
LB_SPRITE(asset_names::kCircle2, 512, 512, Circle<2>);
LB_SPRITE(asset_names::kLife, 96, 96, Life);
// The back and the fill share one size, so the fill can lie over the back without scaling.
LB_SPRITE(asset_names::kProgressBar, 600, 36, BarBack);
LB_SPRITE(asset_names::kProgressBarFill, 600, 36, BarFill);
