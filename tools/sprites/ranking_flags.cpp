// The leaderboard's country flags, "22排行-切图/国旗/<code>", simplified to bands and a
// mark each, and "Aearth", the globe shown for a player without a country.
#include <algorithm>
#include <cmath>
#include <utility>

#include "tools/sprites/sprite_registry.h"
#include "game/core/asset_names.h"

namespace {

using namespace sprites;

// Channels run from 0 to 1, the range cairo expects.
struct Rgb {
  double r, g, b;
};
constexpr Rgb kRed{0.82, 0.1, 0.17}, kWhite{1, 1, 1}, kBlue{0.0, 0.22, 0.58}, kNavy{0.0, 0.14, 0.4}, kGreen{0.0, 0.55, 0.27},
    kYellow{1.0, 0.8, 0.0}, kBlack{0.1, 0.1, 0.1}, kSky{0.45, 0.67, 0.86}, kSaffron{1.0, 0.6, 0.2};

// Only sets the source colour and draws nothing itself; the cairo_fill or cairo_stroke that
// follows does the drawing.
void Fill(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Fills the whole current path, so one left pending by the caller would take this colour too.
// cairo_fill then clears the path, which is why these helpers can follow one another freely.
void Rect(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
  cairo_rectangle(cr, x, y, w, h);
  Fill(cr, c);
  cairo_fill(cr);
}

// Needs an empty path at the start, because cairo_arc joins an existing current point to the
// circle with a straight line.
void Disc(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  Fill(cr, c);
  cairo_fill(cr);
}

// StarPath begins a new path, so unlike Rect and Disc this drops anything pending. The inner
// corners sit at 0.4 of the radius.
void Star(cairo_t* cr, double cx, double cy, double r, Rgb c) {
  StarPath(cr, cx, cy, r, r * 0.4);
  Fill(cr, c);
  cairo_fill(cr);
}

// Equal bands (weights give unequal ones), top to bottom or left to right.
template <size_t N>
void Bands(cairo_t* cr, int w, int h, bool vertical, const Rgb (&c)[N], const double (&weight)[N]) {
  // Weights are shares of their own sum: {1, 1, 2, 1, 1} adds up to 6, so on a height of 64 the
  // middle band gets 64 * 2 / 6 = 21.3 pixels. N is deduced from both lists, so a different number
  // of colours and weights does not compile.
  double total = 0;
  for (double x : weight) total += x;
  double at = 0;
  for (size_t i = 0; i < N; ++i) {
    const double size = (vertical ? w : h) * weight[i] / total;
    // Each band runs half a pixel past its share and the next one paints over that; otherwise two
    // antialiased edges meeting at a fraction such as 21.33 would let a faint transparent line
    // through. The position still advances by the exact size, so the overlaps don't add up.
    if (vertical) Rect(cr, at, 0, size + 0.5, h, c[i]);
    else Rect(cr, 0, at, w, size + 0.5, c[i]);
    at += size;
  }
}
// Equal bands: gives every colour the weight 1 and hands over to the weighted overload.
template <size_t N>
void Bands(cairo_t* cr, int w, int h, bool vertical, const Rgb (&c)[N]) {
  double weight[N];
  for (double& x : weight) x = 1;
  Bands(cr, w, h, vertical, c, weight);
}

// FLAG calls this after the body, on top of the finished picture, so a body must leave no pending
// path, clip or transform behind. The half-pixel inset centres the 1-pixel line on the outermost
// pixels; at 0 half of it would fall off the surface.
void Framed(cairo_t* cr, int w, int h) {
  // A thin darker edge, so a white flag still reads on a white row.
  cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Turns the statements in body into a drawing function and registers it at 96x64: FLAG(DE, ...)
// defines Flag_DE, with a sprite name ending in DE. The body can use cr, w and h. Commas inside
// parentheses are fine, but a bare one, as in a declaration of two variables, would split the
// macro argument. LB_SPRITE names its variable after the line number, so two flags can't share a
// line.
#define FLAG(code, body)                                   \
  void Flag_##code(cairo_t* cr, int w, int h) {            \
    body;                                                  \
    Framed(cr, w, h);                                      \
  }                                                        \
  LB_SPRITE(std::string(asset_names::kFlagFolder) + #code, 96, 64, Flag_##code)

// A Nordic cross: the upright stands towards the hoist.
void NordicCross(cairo_t* cr, int w, int h, Rgb field, Rgb cross, double arm) {
  // arm is the thickness as a share of the height and serves both bars, so they come out equally
  // wide: 0.14 on 96x64 is 8.96 pixels, with the upright centred on 0.36 * 96 = 34.56.
  Rect(cr, 0, 0, w, h, field);
  Rect(cr, w * 0.36 - h * arm / 2, 0, h * arm, h, cross);
  Rect(cr, 0, h * (0.5 - arm / 2), w, h * arm, cross);
}

void Triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, Rgb c) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_close_path(cr);
  Fill(cr, c);
  cairo_fill(cr);
}

// A crescent: a disc with a disc of the field colour bitten out of it.
void Crescent(cairo_t* cr, double cx, double cy, double r, double shift, Rgb c, Rgb field) {
  // The horns open to the right when shift + 0.82 * r is more than r: with r = 19.2 and shift =
  // 6.4 the bite reaches 22.1, past the disc's edge. The bite is painted, not cut out, so field
  // must match what lies behind it, also beyond the disc.
  Disc(cr, cx, cy, r, c);
  Disc(cr, cx + shift, cy, r * 0.82, field);
}

// The Union flag, drawn into a box (the canton of a flag that carries it).
void UnionFlag(cairo_t* cr, double x, double y, double w, double h) {
  // The clip trims the wide diagonal strokes, whose ends would otherwise stick out of the box onto
  // the rest of the flag. The matching restore lifts the clip and puts the line width back.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  Rect(cr, x, y, w, h, kNavy);
  // Wide white first, then narrow red along the same diagonals, which leaves a white edge of (0.2
  // - 0.07) / 2 = 0.065 of the height on each side.
  for (auto [width, colour] : {std::pair{0.2, kWhite}, {0.07, kRed}}) {
    cairo_set_line_width(cr, h * width);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y + h);
    cairo_move_to(cr, x + w, y);
    cairo_line_to(cr, x, y + h);
    Fill(cr, colour);
    cairo_stroke(cr);
  }
  // The upright cross goes over the diagonals, again white before red. Each pair shares a centre:
  // 0.42 + 0.16 / 2 and 0.455 + 0.09 / 2 are both 0.5.
  Rect(cr, x + w * 0.42, y, w * 0.16, h, kWhite);
  Rect(cr, x, y + h * 0.37, w, h * 0.26, kWhite);
  Rect(cr, x + w * 0.455, y, w * 0.09, h, kRed);
  Rect(cr, x, y + h * 0.42, w, h * 0.16, kRed);
  cairo_restore(cr);
}

// Colour a takes the even stripes, so 13 stripes start and end with a, while 14 end with b.
// Dividing by double(n) keeps the fraction (64 / 13 is 4.92, not 4), and the extra 0.5 hides the
// seams as in Bands.
void Stripes(cairo_t* cr, int w, int h, int n, Rgb a, Rgb b) {
  for (int i = 0; i < n; ++i) Rect(cr, 0, h * i / double(n), w, h / double(n) + 0.5, i % 2 ? b : a);
}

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
// The white disc over the navy one leaves a ring 0.04 of the height wide, about 2.6 pixels.
FLAG(IN, Bands(cr, w, h, false, {kSaffron, kWhite, kGreen}); Disc(cr, w / 2.0, h / 2.0, h * 0.12, kNavy);
     Disc(cr, w / 2.0, h / 2.0, h * 0.08, kWhite));
FLAG(MX, Bands(cr, w, h, true, {kGreen, kWhite, kRed}); Disc(cr, w / 2.0, h / 2.0, h * 0.13, Rgb{0.55, 0.35, 0.15}));
FLAG(CA, Bands(cr, w, h, true, {kRed, kWhite, kRed}, {1, 2, 1}); Star(cr, w / 2.0, h / 2.0, h * 0.28, kRed));
FLAG(JP, Rect(cr, 0, 0, w, h, kWhite); Disc(cr, w / 2.0, h / 2.0, h * 0.3, kRed));
FLAG(VN, Rect(cr, 0, 0, w, h, kRed); Star(cr, w / 2.0, h / 2.0, h * 0.32, kYellow));
// The small stars zigzag: i % 2 puts x at 0.32 or 0.36 of the width while y steps from 0.12 to
// 0.42 of the height.
FLAG(CN, Rect(cr, 0, 0, w, h, kRed); Star(cr, w * 0.17, h * 0.27, h * 0.17, kYellow);
     for (int i = 0; i < 4; ++i) Star(cr, w * (0.32 + 0.04 * (i % 2)), h * (0.12 + 0.1 * i), h * 0.05, kYellow));
FLAG(TR, Rect(cr, 0, 0, w, h, kRed); Disc(cr, w * 0.38, h / 2.0, h * 0.25, kWhite); Disc(cr, w * 0.42, h / 2.0, h * 0.2, kRed);
     Star(cr, w * 0.58, h / 2.0, h * 0.11, kWhite));
FLAG(BR, Rect(cr, 0, 0, w, h, kGreen); cairo_move_to(cr, w / 2.0, h * 0.1); cairo_line_to(cr, w * 0.92, h / 2.0);
     cairo_line_to(cr, w / 2.0, h * 0.9); cairo_line_to(cr, w * 0.08, h / 2.0); cairo_close_path(cr); Fill(cr, kYellow); cairo_fill(cr);
     Disc(cr, w / 2.0, h / 2.0, h * 0.21, kNavy));
// cairo's y axis points down, so the arc from pi to 2 pi is the upper half. The fill closes each
// arc along its diameter.
FLAG(KR, Rect(cr, 0, 0, w, h, kWhite); cairo_arc(cr, w / 2.0, h / 2.0, h * 0.24, M_PI, 2 * M_PI); Fill(cr, kRed); cairo_fill(cr);
     cairo_arc(cr, w / 2.0, h / 2.0, h * 0.24, 0, M_PI); Fill(cr, kBlue); cairo_fill(cr));
FLAG(SE, Rect(cr, 0, 0, w, h, Rgb{0.0, 0.42, 0.66}); Rect(cr, w * 0.3, 0, w * 0.12, h, kYellow); Rect(cr, 0, h * 0.42, w, h * 0.16, kYellow));
FLAG(SA, Rect(cr, 0, 0, w, h, Rgb{0.0, 0.42, 0.22}); Rect(cr, w * 0.25, h * 0.62, w * 0.5, h * 0.06, kWhite));
FLAG(PH, Bands(cr, w, h, false, {kBlue, kRed}); cairo_move_to(cr, 0, 0); cairo_line_to(cr, w * 0.45, h / 2.0); cairo_line_to(cr, 0, h);
     cairo_close_path(cr); Fill(cr, kWhite); cairo_fill(cr); Disc(cr, w * 0.15, h / 2.0, h * 0.1, kYellow));
// The canton is 7/13 of the height, so its lower edge falls on a stripe boundary. The dots keep a
// radius of 1.6 pixels whatever the sprite size.
FLAG(US, Stripes(cr, w, h, 13, kRed, kWhite);
     Rect(cr, 0, 0, w * 0.42, h * 7 / 13.0, kNavy);
     for (int r = 0; r < 4; ++r) for (int c = 0; c < 5; ++c) Disc(cr, w * (0.05 + 0.08 * c), h * (0.07 + 0.12 * r), 1.6, kWhite));
FLAG(MY, Stripes(cr, w, h, 14, kRed, kWhite);
     Rect(cr, 0, 0, w * 0.5, h * 8 / 14.0, kNavy); Disc(cr, w * 0.2, h * 0.29, h * 0.18, kYellow); Disc(cr, w * 0.24, h * 0.29, h * 0.15, kNavy);
     Star(cr, w * 0.36, h * 0.29, h * 0.1, kYellow));
FLAG(GB, UnionFlag(cr, 0, 0, w, h));
FLAG(AU, Rect(cr, 0, 0, w, h, kNavy); UnionFlag(cr, 0, 0, w / 2.0, h / 2.0);
     Star(cr, w * 0.23, h * 0.75, h * 0.12, kWhite); for (int i = 0; i < 4; ++i) Star(cr, w * (0.62 + 0.1 * (i % 2)), h * (0.2 + 0.2 * i), h * 0.06, kWhite));

constexpr Rgb kOrange{1.0, 0.53, 0.24}, kDarkGreen{0.0, 0.4, 0.2}, kCrimson{0.78, 0.06, 0.18}, kGold{0.99, 0.72, 0.08},
    kCobalt{0.0, 0.3, 0.65}, kRoyal{0.0, 0.2, 0.55}, kMaroon{0.6, 0.1, 0.2};

FLAG(AT, Bands(cr, w, h, false, {kRed, kWhite, kRed}));
FLAG(BE, Bands(cr, w, h, true, {kBlack, kYellow, kRed}));
FLAG(HU, Bands(cr, w, h, false, {kRed, kWhite, kGreen}));
FLAG(IE, Bands(cr, w, h, true, {kGreen, kWhite, kOrange}));
FLAG(PE, Bands(cr, w, h, true, {kRed, kWhite, kRed}));
FLAG(RO, Bands(cr, w, h, true, {kRoyal, kYellow, kRed}));
FLAG(CO, Bands(cr, w, h, false, {kYellow, kRoyal, kRed}, {2, 1, 1}));
FLAG(DK, NordicCross(cr, w, h, kRed, kWhite, 0.14));
FLAG(FI, NordicCross(cr, w, h, kWhite, kRoyal, 0.26));
// The navy bars share their centre lines with the white cross, 0.36 of the width and half the
// height, so 0.16 over 0.3 leaves a white edge of 0.07 of the height.
FLAG(NO, NordicCross(cr, w, h, kRed, kWhite, 0.3); Rect(cr, w * 0.36 - h * 0.08, 0, h * 0.16, h, kNavy);
     Rect(cr, 0, h * 0.42, w, h * 0.16, kNavy));
FLAG(CH, Rect(cr, 0, 0, w, h, kRed); Rect(cr, w / 2.0 - h * 0.1, h * 0.18, h * 0.2, h * 0.64, kWhite);
     Rect(cr, w / 2.0 - h * 0.32, h * 0.4, h * 0.64, h * 0.2, kWhite));
FLAG(CZ, Bands(cr, w, h, false, {kWhite, kRed}); Triangle(cr, 0, 0, w * 0.5, h / 2.0, 0, h, kRoyal));
FLAG(CL, Bands(cr, w, h, false, {kWhite, kRed}); Rect(cr, 0, 0, h / 2.0, h / 2.0, kRoyal);
     Star(cr, h / 4.0, h / 4.0, h * 0.15, kWhite));
FLAG(CU, Stripes(cr, w, h, 5, kRoyal, kWhite); Triangle(cr, 0, 0, w * 0.45, h / 2.0, 0, h, kRed);
     Star(cr, w * 0.15, h / 2.0, h * 0.14, kWhite));
// Everything here is in ninths of the height: the square canton spans five stripes and the cross
// arms fill the third of them.
FLAG(GR, Stripes(cr, w, h, 9, kCobalt, kWhite); Rect(cr, 0, 0, h * 5 / 9.0, h * 5 / 9.0, kCobalt);
     Rect(cr, h * 2 / 9.0, 0, h / 9.0, h * 5 / 9.0, kWhite); Rect(cr, 0, h * 2 / 9.0, h * 5 / 9.0, h / 9.0, kWhite));
FLAG(UY, Stripes(cr, w, h, 9, kWhite, kCobalt); Rect(cr, 0, 0, h * 5 / 9.0, h * 5 / 9.0, kWhite);
     Star(cr, h * 2.5 / 9.0, h * 2.5 / 9.0, h * 0.2, kGold); Disc(cr, h * 2.5 / 9.0, h * 2.5 / 9.0, h * 0.1, kGold));
// Weights of 2 and 3 put the colour boundary at 2/5 of the width, the same 0.4 on which the discs
// are centred.
FLAG(PT, Bands(cr, w, h, true, {kDarkGreen, kRed}, {2, 3}); Disc(cr, w * 0.4, h / 2.0, h * 0.22, kYellow);
     Disc(cr, w * 0.4, h / 2.0, h * 0.14, kRed); Disc(cr, w * 0.4, h / 2.0, h * 0.08, kWhite));
FLAG(BD, Rect(cr, 0, 0, w, h, kDarkGreen); Disc(cr, w * 0.45, h / 2.0, h * 0.3, kRed));
FLAG(PK, Rect(cr, 0, 0, w, h, kDarkGreen); Rect(cr, 0, 0, w * 0.25, h, kWhite);
     Crescent(cr, w * 0.6, h / 2.0, h * 0.3, h * 0.1, kWhite, kDarkGreen); Star(cr, w * 0.7, h * 0.38, h * 0.09, kWhite));
// Subtracting pi / 2 puts the first star at the top of its ring; the others follow every 72
// degrees.
FLAG(SG, Bands(cr, w, h, false, {kRed, kWhite}); Crescent(cr, w * 0.17, h * 0.25, h * 0.17, h * 0.06, kWhite, kRed);
     for (int i = 0; i < 5; ++i) Star(cr, w * 0.26 + std::cos(i * 2 * M_PI / 5 - M_PI / 2) * h * 0.09,
                                      h * 0.25 + std::sin(i * 2 * M_PI / 5 - M_PI / 2) * h * 0.09, h * 0.035, kWhite));
FLAG(MA, Rect(cr, 0, 0, w, h, kCrimson); StarPath(cr, w / 2.0, h / 2.0, h * 0.3, h * 0.12); cairo_set_line_width(cr, h * 0.05);
     Fill(cr, kDarkGreen); cairo_stroke(cr));
FLAG(AE, Bands(cr, w, h, false, {kDarkGreen, kWhite, kBlack}); Rect(cr, 0, 0, w * 0.26, h, kRed));
// The ellipses are unit circles drawn under a scale. A cairo path keeps its shape when the
// transform is restored, and restoring it keeps the scale away from the frame drawn afterwards.
FLAG(KE, Bands(cr, w, h, false, {kBlack, kWhite, kMaroon, kWhite, kDarkGreen}, {6, 1, 6, 1, 6});
     cairo_save(cr); cairo_translate(cr, w / 2.0, h / 2.0); cairo_scale(cr, h * 0.16, h * 0.4); cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
     cairo_restore(cr); Fill(cr, kBlack); cairo_fill(cr);
     cairo_save(cr); cairo_translate(cr, w / 2.0, h / 2.0); cairo_scale(cr, h * 0.09, h * 0.3); cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
     cairo_restore(cr); Fill(cr, kMaroon); cairo_fill(cr));
FLAG(KH, Bands(cr, w, h, false, {kRoyal, kCrimson, kRoyal}, {1, 2, 1}); Rect(cr, w * 0.34, h * 0.46, w * 0.32, h * 0.18, kWhite);
     for (double x : {0.36, 0.46, 0.56}) Triangle(cr, w * x, h * 0.46, w * (x + 0.04), h * 0.3, w * (x + 0.08), h * 0.46, kWhite));
// White at 0.34 and green at 0.2 follow the same lines, leaving white edges of 0.07 of the height.
// The triangles come last, gold and then a smaller black one, so the gold covers the inner white
// edge.
FLAG(ZA, Rect(cr, 0, 0, w, h / 2.0, kRed); Rect(cr, 0, h / 2.0, w, h / 2.0, kRoyal);
     // the white-edged green band runs from the two hoist corners and joins in the middle
     cairo_set_line_width(cr, h * 0.34); cairo_move_to(cr, 0, 0); cairo_line_to(cr, w * 0.4, h / 2.0); cairo_line_to(cr, 0, h);
     cairo_move_to(cr, w * 0.4, h / 2.0); cairo_line_to(cr, w, h / 2.0); Fill(cr, kWhite); cairo_stroke(cr);
     cairo_set_line_width(cr, h * 0.2); cairo_move_to(cr, 0, 0); cairo_line_to(cr, w * 0.4, h / 2.0); cairo_line_to(cr, 0, h);
     cairo_move_to(cr, w * 0.4, h / 2.0); cairo_line_to(cr, w, h / 2.0); Fill(cr, kDarkGreen); cairo_stroke(cr);
     Triangle(cr, 0, h * 0.17, w * 0.25, h / 2.0, 0, h * 0.83, kGold); Triangle(cr, 0, h * 0.26, w * 0.19, h / 2.0, 0, h * 0.74, kBlack));
FLAG(NZ, Rect(cr, 0, 0, w, h, kNavy); UnionFlag(cr, 0, 0, w / 2.0, h / 2.0);
     for (auto [x, y] : {std::pair{0.75, 0.22}, {0.66, 0.5}, {0.84, 0.45}, {0.75, 0.8}}) {
       Star(cr, w * x, h * y, h * 0.08, kWhite);
       Star(cr, w * x, h * y, h * 0.055, kRed);
     });

// The globe: ocean, two land masses and a meridian grid.
void Earth(cairo_t* cr, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) * 0.46;
  ShadedDisc(cr, cx, cy, r, {0.45, 0.75, 1.0}, {0.1, 0.35, 0.75});
  cairo_save(cr);
  // ShadedDisc leaves its circle as the current path and the clip takes it, so land and lines stop
  // at the globe's edge. A drawing call between the two would lose the circle.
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
    // The scale is undone before the stroke, because cairo shapes the pen by the transform in
    // force when stroking; the line would otherwise be stretched with the ellipse.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // At k = 0 the ellipse is the full circle, at 0.5 it is 1 - 0.8 = 0.2 of the radius wide. The
    // floor of 0.05 keeps the scale above zero, which cairo would refuse as a singular matrix.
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
