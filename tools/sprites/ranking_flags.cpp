// The leaderboard's country flags, "22排行-切图/国旗/<code>", simplified to bands and a
// mark each, and "Aearth", the globe shown for a player without a country.
#include <cmath>

#include "tools/sprites/sprite_registry.h"
#include "game/core/asset_names.h"

namespace {

using namespace sprites;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kRed{0.82, 0.1, 0.17}, kWhite{1, 1, 1}, kBlue{0.0, 0.22, 0.58}, kNavy{0.0, 0.14, 0.4}, kGreen{0.0, 0.55, 0.27},
    kYellow{1.0, 0.8, 0.0}, kBlack{0.1, 0.1, 0.1}, kSky{0.45, 0.67, 0.86}, kSaffron{1.0, 0.6, 0.2};

void Fill(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void Rect(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
  cairo_rectangle(cr, x, y, w, h);
  Fill(cr, c);
  cairo_fill(cr);
}

void Disc(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  Fill(cr, c);
  cairo_fill(cr);
}

void Star(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  StarPath(cr, cx, cy, r, r * 0.4);
  Fill(cr, c);
  cairo_fill(cr);
}

// Equal bands (weights give unequal ones), top to bottom or left to right.
template <size_t N>
void Bands(cairo_t* cr, int w, int h, bool vertical, const Rgb (&c)[N], const double (&weight)[N]) {
  double total = 0;
  for (double x : weight) total += x;
  double at = 0;
  for (size_t i = 0; i < N; ++i) {
    const double size = (vertical ? w : h) * weight[i] / total;
    if (vertical) Rect(cr, at, 0, size + 0.5, h, c[i]);
    else Rect(cr, 0, at, w, size + 0.5, c[i]);
    at += size;
  }
}
template <size_t N>
void Bands(cairo_t* cr, int w, int h, bool vertical, const Rgb (&c)[N]) {
  double weight[N];
  for (double& x : weight) x = 1;
  Bands(cr, w, h, vertical, c, weight);
}

void Framed(cairo_t* cr, int w, int h) {
  // A thin darker edge, so a white flag still reads on a white row.
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

#define FLAG(code, body)                                   \
  void Flag_##code(cairo_t* cr, int w, int h) {            \
    body;                                                  \
    Framed(cr, w, h);                                      \
  }                                                        \
  LB_SPRITE(std::string(asset_names::kFlagFolder) + #code, 96, 64, Flag_##code)

FLAG(DE, Bands(cr, w, h, false, {kBlack, kRed, kYellow}));
FLAG(FR, Bands(cr, w, h, true, {kBlue, kWhite, kRed}));
FLAG(IT, Bands(cr, w, h, true, {kGreen, kWhite, kRed}));
FLAG(RU, Bands(cr, w, h, false, {kWhite, kBlue, kRed}));
FLAG(NL, Bands(cr, w, h, false, {kRed, kWhite, kBlue}));
FLAG(UA, Bands(cr, w, h, false, {kBlue, kYellow}));
FLAG(PL, Bands(cr, w, h, false, {kWhite, kRed}));
FLAG(ID, Bands(cr, w, h, false, {kRed, kWhite}));
FLAG(EG, Bands(cr, w, h, false, {kRed, kWhite, kBlack}); Disc(cr, w / 2.0, h / 2.0, h * 0.1, kYellow));
FLAG(NG, Bands(cr, w, h, true, {kGreen, kWhite, kGreen}));
FLAG(TH, Bands(cr, w, h, false, {kRed, kWhite, kNavy, kWhite, kRed}, {1, 1, 2, 1, 1}));
FLAG(ES, Bands(cr, w, h, false, {kRed, kYellow, kRed}, {1, 2, 1}));
FLAG(AR, Bands(cr, w, h, false, {kSky, kWhite, kSky}); Disc(cr, w / 2.0, h / 2.0, h * 0.11, kYellow));
FLAG(IN, Bands(cr, w, h, false, {kSaffron, kWhite, kGreen}); Disc(cr, w / 2.0, h / 2.0, h * 0.12, kNavy);
     Disc(cr, w / 2.0, h / 2.0, h * 0.08, kWhite));
FLAG(MX, Bands(cr, w, h, true, {kGreen, kWhite, kRed}); Disc(cr, w / 2.0, h / 2.0, h * 0.13, Rgb{0.55, 0.35, 0.15}));
FLAG(CA, Bands(cr, w, h, true, {kRed, kWhite, kRed}, {1, 2, 1}); Star(cr, w / 2.0, h / 2.0, h * 0.28, kRed));
FLAG(JP, Rect(cr, 0, 0, w, h, kWhite); Disc(cr, w / 2.0, h / 2.0, h * 0.3, kRed));
FLAG(VN, Rect(cr, 0, 0, w, h, kRed); Star(cr, w / 2.0, h / 2.0, h * 0.32, kYellow));
FLAG(CN, Rect(cr, 0, 0, w, h, kRed); Star(cr, w * 0.17, h * 0.27, h * 0.17, kYellow);
     for (int i = 0; i < 4; ++i) Star(cr, w * (0.32 + 0.04 * (i % 2)), h * (0.12 + 0.1 * i), h * 0.05, kYellow));
FLAG(TR, Rect(cr, 0, 0, w, h, kRed); Disc(cr, w * 0.38, h / 2.0, h * 0.25, kWhite); Disc(cr, w * 0.42, h / 2.0, h * 0.2, kRed);
     Star(cr, w * 0.58, h / 2.0, h * 0.11, kWhite));
FLAG(BR, Rect(cr, 0, 0, w, h, kGreen); cairo_move_to(cr, w / 2.0, h * 0.1); cairo_line_to(cr, w * 0.92, h / 2.0);
     cairo_line_to(cr, w / 2.0, h * 0.9); cairo_line_to(cr, w * 0.08, h / 2.0); cairo_close_path(cr); Fill(cr, kYellow); cairo_fill(cr);
     Disc(cr, w / 2.0, h / 2.0, h * 0.21, kNavy));
FLAG(KR, Rect(cr, 0, 0, w, h, kWhite); cairo_arc(cr, w / 2.0, h / 2.0, h * 0.24, M_PI, 2 * M_PI); Fill(cr, kRed); cairo_fill(cr);
     cairo_arc(cr, w / 2.0, h / 2.0, h * 0.24, 0, M_PI); Fill(cr, kBlue); cairo_fill(cr));
FLAG(SE, Rect(cr, 0, 0, w, h, Rgb{0.0, 0.42, 0.66}); Rect(cr, w * 0.3, 0, w * 0.12, h, kYellow); Rect(cr, 0, h * 0.42, w, h * 0.16, kYellow));
FLAG(SA, Rect(cr, 0, 0, w, h, Rgb{0.0, 0.42, 0.22}); Rect(cr, w * 0.25, h * 0.62, w * 0.5, h * 0.06, kWhite));
FLAG(PH, Bands(cr, w, h, false, {kBlue, kRed}); cairo_move_to(cr, 0, 0); cairo_line_to(cr, w * 0.45, h / 2.0); cairo_line_to(cr, 0, h);
     cairo_close_path(cr); Fill(cr, kWhite); cairo_fill(cr); Disc(cr, w * 0.15, h / 2.0, h * 0.1, kYellow));
FLAG(US, for (int i = 0; i < 13; ++i) Rect(cr, 0, h * i / 13.0, w, h / 13.0 + 0.5, i % 2 ? kWhite : kRed);
     Rect(cr, 0, 0, w * 0.42, h * 7 / 13.0, kNavy);
     for (int r = 0; r < 4; ++r) for (int c = 0; c < 5; ++c) Disc(cr, w * (0.05 + 0.08 * c), h * (0.07 + 0.12 * r), 1.6, kWhite));
FLAG(MY, for (int i = 0; i < 14; ++i) Rect(cr, 0, h * i / 14.0, w, h / 14.0 + 0.5, i % 2 ? kWhite : kRed);
     Rect(cr, 0, 0, w * 0.5, h * 8 / 14.0, kNavy); Disc(cr, w * 0.2, h * 0.29, h * 0.18, kYellow); Disc(cr, w * 0.24, h * 0.29, h * 0.15, kNavy);
     Star(cr, w * 0.36, h * 0.29, h * 0.1, kYellow));
FLAG(GB, Rect(cr, 0, 0, w, h, kNavy); cairo_set_line_width(cr, h * 0.2); cairo_move_to(cr, 0, 0); cairo_line_to(cr, w, h);
     cairo_move_to(cr, w, 0); cairo_line_to(cr, 0, h); Fill(cr, kWhite); cairo_stroke(cr); cairo_set_line_width(cr, h * 0.07);
     cairo_move_to(cr, 0, 0); cairo_line_to(cr, w, h); cairo_move_to(cr, w, 0); cairo_line_to(cr, 0, h); Fill(cr, kRed); cairo_stroke(cr);
     Rect(cr, w * 0.42, 0, w * 0.16, h, kWhite); Rect(cr, 0, h * 0.37, w, h * 0.26, kWhite); Rect(cr, w * 0.455, 0, w * 0.09, h, kRed);
     Rect(cr, 0, h * 0.42, w, h * 0.16, kRed));
FLAG(AU, Rect(cr, 0, 0, w, h, kNavy); Rect(cr, w * 0.2, 0, w * 0.06, h * 0.5, kWhite); Rect(cr, 0, h * 0.22, w * 0.46, h * 0.07, kWhite);
     Rect(cr, w * 0.215, 0, w * 0.03, h * 0.5, kRed); Rect(cr, 0, h * 0.235, w * 0.46, h * 0.04, kRed);
     Star(cr, w * 0.23, h * 0.75, h * 0.12, kWhite); for (int i = 0; i < 4; ++i) Star(cr, w * (0.62 + 0.1 * (i % 2)), h * (0.2 + 0.2 * i), h * 0.06, kWhite));

// The globe: ocean, two land masses and a meridian grid.
void Earth(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.46;
  ShadedDisc(cr, cx, cy, r, {0.45, 0.75, 1.0}, {0.1, 0.35, 0.75});
  cairo_save(cr);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0.3, 0.7, 0.35);
  cairo_save(cr);
  cairo_translate(cr, cx - r * 0.3, cy - r * 0.2);
  cairo_scale(cr, r * 0.45, r * 0.35);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, cx + r * 0.35, cy + r * 0.35);
  cairo_scale(cr, r * 0.3, r * 0.45);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_set_line_width(cr, 1.2);
  for (double k : {-0.5, 0.0, 0.5}) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, r * std::max(0.05, 1 - std::fabs(k) * 1.6), r);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - r, cy + k * r);
    cairo_line_to(cr, cx + r, cy + k * r);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}
LB_SPRITE(std::string(asset_names::kFlagFolder) + "Aearth", 64, 64, Earth);

}  // namespace
