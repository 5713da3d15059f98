#pragma once
// The sprites the content build draws. Each tools/sprites/*.cpp registers its own with
// LB_SPRITE; the program writes every one to <out>/Resources/<name>.png.
#include <cairo.h>

#include <string>
#include <vector>

namespace sprites {

using DrawFn = void (*)(cairo_t* cr, int width, int height);

struct SpriteDef {
  std::string name;  // resource path without extension, e.g. "01.主场景/未点亮星星"
  int width = 0;
  int height = 0;
  DrawFn draw = nullptr;
};

std::vector<SpriteDef>& Registry();
bool Register(SpriteDef def);

// Shared drawing helpers, so that every sheet of sprites looks like one game.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5);
// A radial glow from colour (r, g, b) at alpha a in the centre to transparent at radius.
void Glow(cairo_t* cr, double cx, double cy, double radius, double r, double g, double b, double a);
// A disc lit from the upper left, from `light` in its highlight to `dark` at its rim; the
// circle stays the current path (for an outline or a clip).
void ShadedDisc(cairo_t* cr, double cx, double cy, double radius, const double (&light)[3], const double (&dark)[3]);
// A star filling the sprite: lit (gold, glowing) or unlit (dim, outlined).
void StarSprite(cairo_t* cr, int w, int h, bool lit);
// Centred bold text with an outline, fitted to the width.
void Label(cairo_t* cr, const char* text, double cx, double cy, double maxWidth, double size,
           double r, double g, double b);

}  // namespace sprites

#define LB_SPRITE_CAT2(a, b) a##b
#define LB_SPRITE_CAT(a, b) LB_SPRITE_CAT2(a, b)
#define LB_SPRITE(name, w, h, fn) \
  static const bool LB_SPRITE_CAT(lbSpriteRegistered_, __LINE__) = ::sprites::Register({name, w, h, fn})
