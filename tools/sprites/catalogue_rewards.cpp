// Reward pictures the screens load by name: the daily bonus's coin piles and the
// leaderboard's medals for the first three places.
#include <cmath>

#include "tools/sprites/sprite_registry.h"
#include "game/core/asset_names.h"

namespace {

using namespace sprites;

// The first stroke adds no path of its own: it draws along whatever path ShadedDisc leaves
// current. The inner ring then gets its own arc.
void Coin(cairo_t* cr, double cx, double cy, double r) {
  ShadedDisc(cr, cx, cy, r, {1.0, 0.95, 0.6}, {0.93, 0.62, 0.1});
  cairo_set_source_rgb(cr, 0.7, 0.42, 0.05);
  cairo_set_line_width(cr, r * 0.12);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r * 0.62, 0, 2 * M_PI);
  cairo_set_line_width(cr, r * 0.07);
  cairo_stroke(cr);
}

// More coins on later days: one, a pair, a stack, a heap.
template <int N>
void CoinPile(cairo_t* cr, int w, int h) {
  const double r = w * (N == 1 ? 0.36 : 0.21);
  Glow(cr, w / 2.0, h / 2.0, w * 0.5, 1, 0.85, 0.3, 0.35);
  for (int i = 0; i < N; ++i) {
    // Coins fill rows of three from the bottom, each row shifted right and up, and later coins
    // cover earlier ones. At 160 by 160, the fifth coin (i = 4) has row 1 and col 1, so its centre
    // is x = 92.8, y = 70.4. A single coin is centred at 80, 80.
    const double row = std::floor(i / 3.0), col = i % 3;
    const double cx = N == 1 ? w / 2.0 : w * (0.27 + 0.21 * col + 0.1 * row), cy = h * (0.62 - 0.18 * row) - (N == 1 ? h * 0.12 : 0);
    Coin(cr, cx, cy, r);
  }
}

// Rank must be 1, 2 or 3, because Rank - 1 indexes both the colours and the digits.
template <int Rank>
void Medal(cairo_t* cr, int w, int h) {
  const double colours[3][3] = {{1.0, 0.78, 0.2}, {0.8, 0.84, 0.9}, {0.85, 0.52, 0.27}};
  const double* c = colours[Rank - 1];
  // Ribbon, then the disc with its place number.
  cairo_set_source_rgb(cr, 0.36, 0.3, 0.86);
  cairo_move_to(cr, w * 0.3, 0);
  cairo_line_to(cr, w * 0.45, h * 0.45);
  cairo_line_to(cr, w * 0.55, h * 0.45);
  cairo_line_to(cr, w * 0.7, 0);
  cairo_close_path(cr);
  cairo_fill(cr);
  Glow(cr, w / 2.0, h * 0.62, w * 0.45, c[0], c[1], c[2], 0.4);
  cairo_arc(cr, w / 2.0, h * 0.62, w * 0.32, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, c[0], c[1], c[2]);
  // Keeping the path lets the rim below follow the same circle, at 70% of the disc's colour.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, c[0] * 0.7, c[1] * 0.7, c[2] * 0.7);
  cairo_set_line_width(cr, w * 0.04);
  cairo_stroke(cr);
  const char* digits[] = {"1", "2", "3"};
  Label(cr, digits[Rank - 1], w / 2.0, h * 0.62, w * 0.4, h * 0.36, 1, 1, 1);
}

LB_SPRITE(asset_names::kBonusCoin1, 160, 160, CoinPile<1>);
LB_SPRITE(std::string(asset_names::kBonusCoinPrefix) + "2", 160, 160, CoinPile<2>);
// The suffix is part of the asset name and not the number of coins: the picture ending in "4"
// shows three.
LB_SPRITE(std::string(asset_names::kBonusCoinPrefix) + "4", 160, 160, CoinPile<3>);
LB_SPRITE(std::string(asset_names::kBonusCoinPrefix) + "5", 160, 160, CoinPile<5>);
LB_SPRITE(std::string(asset_names::kBonusCoinPrefix) + "6", 160, 160, CoinPile<6>);
LB_SPRITE(std::string(asset_names::kMedalPrefix) + "1", 96, 120, Medal<1>);
LB_SPRITE(std::string(asset_names::kMedalPrefix) + "2", 96, 120, Medal<2>);
LB_SPRITE(std::string(asset_names::kMedalPrefix) + "3", 96, 120, Medal<3>);

}  // namespace
