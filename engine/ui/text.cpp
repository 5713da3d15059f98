/*
 * Turns a string and its look into textured quads. Layout happens in screen pixels, and drawing
 * divides by the pixel scale to return to canvas units. Drawing and the two size queries keep
 * separate caches, so asking for a preferred size never disturbs the layout being drawn. The size
 * queries measure at scale 1 with the plain font size, so best fit does not affect them.
 */
#include "engine/ui/text.h"

#include "engine/render/texture.h"

namespace lb {

Text::Text() { font = Font::Default(); }

const text::Layout& Text::LayoutFor(float scale, float width, float height) const {
  const Font& f = font ? *font : *Font::Default();
  Cache& c = cache_;
  // Scale and box are compared with a small tolerance, so rounding jitter does not force a new
  // layout. The font is compared by address.
  bool same = c.text == text && c.fontSize == fontSize && std::fabs(c.scale - scale) < 1e-4f && std::fabs(c.width - width) < 0.01f &&
              std::fabs(c.height - height) < 0.01f && c.align == alignment && c.lineSpacing == lineSpacing &&
              c.wrap == (horizontalOverflow == HorizontalWrapMode::Wrap) && c.truncate == (verticalOverflow == VerticalWrapMode::Truncate) &&
              c.rich == supportRichText && c.bestFit == resizeTextForBestFit && c.font == &f;
  if (same) return c.layout;
  c.text = text;
  c.fontSize = fontSize;
  c.scale = scale;
  c.width = width;
  c.height = height;
  c.align = alignment;
  c.lineSpacing = lineSpacing;
  c.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  c.truncate = verticalOverflow == VerticalWrapMode::Truncate;
  c.rich = supportRichText;
  c.bestFit = resizeTextForBestFit;
  c.font = &f;
  text::Style st;
  st.align = alignment;
  st.wrap = c.wrap;
  st.clipVertical = c.truncate;
  st.richText = supportRichText;
  st.lineSpacing = lineSpacing;
  st.scale = scale;
  // White marks untagged runs, which Populate replaces with the current text colour. A colour
  // change or fade therefore reuses the layout.
  st.color = Color::White();
  // Lays out at a candidate size. With fontSize 20, size 30 and scale 2, glyphs are 60 pixels and
  // st.scale becomes 3, growing in step with them. Both lower bounds of 1 keep the pixel size
  // positive and the divisor above zero.
  auto layOut = [&](int size) {
    st.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
    st.scale = scale * static_cast<float>(size) / static_cast<float>(std::max(1, fontSize));
    return text::LayOut(f, text, st, width * scale, height * scale);
  };
  if (resizeTextForBestFit) {
    // The largest size whose text fits the box, found by halving the range.
    int lo = std::max(1, resizeTextMinSize), hi = std::max(lo, resizeTextMaxSize), best = lo;
    // Clipping is off during the search, since a clipped layout could report a height that fits
    // although lines were dropped.
    st.clipVertical = false;
    // For a range of 10 to 40 the first try is 25; a fit continues in 26 to 40, a miss in 10 to
    // 24. When nothing fits, best stays at the minimum size.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      text::Layout l = layOut(mid);
      // Half a pixel of slack keeps rounding from rejecting a size that fits.
      if (l.height <= height * scale + 0.5f && l.width <= width * scale + 0.5f) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    st.clipVertical = c.truncate;
    c.size = best;
  } else {
    c.size = fontSize;
  }
  c.layout = layOut(c.size);
  return c.layout;
}

void Text::Populate(VertexHelper& vh, float pixelScale) {
  RectTransform* rt = rectTransform();
  if (!rt || text.empty()) return;
  Rect r = rt->rect();
  const text::Layout& l = LayoutFor(pixelScale, r.width, r.height);
  float inv = 1.f / pixelScale;
  for (const text::Piece& p : l.pieces) {
    Texture2D* tex = text::PieceTexture(p);
    if (!tex) continue;
    // Piece positions are pixels from the box's top-left, y down.
    float x0 = r.xMin() + p.x * inv, y1 = r.yMax() - (p.y - p.rise) * inv;
    // The quad takes its size from the texture: at pixel scale 2, one 40 pixels wide covers 20
    // canvas units, so texels match screen pixels.
    float x1 = x0 + static_cast<float>(tex->width()) * inv, y0 = y1 - static_cast<float>(tex->height()) * inv;
    Vector2 q[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    // The texture's first row is the top of the piece, so v is 0 at the upper corners.
    Vector2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    // Untagged runs take the text's colour; tagged ones keep theirs, faded with the text.
    Color pc = p.color == Color::White() ? color : Color{p.color.r, p.color.g, p.color.b, p.color.a * color.a};
    vh.AddQuad(tex, q, uv, pc);
  }
}

namespace {

// The look a preferred size is measured in: the text's own, unscaled and unaligned.
text::Style PreferredStyle(int fontSize, bool wrap, bool rich, float lineSpacing) {
  text::Style st;
  st.pixelSize = fontSize;
  st.wrap = wrap;
  st.richText = rich;
  st.lineSpacing = lineSpacing;
  return st;
}

}  // namespace

float Text::preferredWidth() const {
  // Layout groups ask every frame; the answer only changes with the text and its look.
  bool same = prefW_.text == text && prefW_.fontSize == fontSize && prefW_.rich == supportRichText && prefW_.lineSpacing == lineSpacing;
  if (same) return prefW_.w;
  const Font& f = font ? *font : *Font::Default();
  const text::Style st = PreferredStyle(fontSize, false, supportRichText, lineSpacing);
  // Without wrapping the box plays no part, so zeros are passed for it and -1 fills the unused
  // width.
  prefW_ = {text, fontSize, supportRichText, false, lineSpacing, -1, text::LayOut(f, text, st, 0, 0).width, 0};
  return prefW_.w;
}

// The answer depends on the rectangle's current width, so set the width before asking. Wrap mode
// and width are part of the cache key for the same reason.
float Text::preferredHeight() const {
  float w = rectTransform() ? rectTransform()->rect().width : 0;
  bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  bool same = prefH_.text == text && prefH_.fontSize == fontSize && prefH_.rich == supportRichText && prefH_.lineSpacing == lineSpacing &&
              prefH_.wrap == wrap && std::fabs(prefH_.width - w) < 0.01f;
  if (same) return prefH_.h;
  const Font& f = font ? *font : *Font::Default();
  const text::Style st = PreferredStyle(fontSize, wrap, supportRichText, lineSpacing);
  prefH_ = {text, fontSize, supportRichText, wrap, lineSpacing, w, 0, text::LayOut(f, text, st, w, 0).height};
  return prefH_.h;
}

}  // namespace lb
