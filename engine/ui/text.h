#pragma once
// Text on a canvas. Laid out in screen pixels for sharp glyphs, cached until the text, its
// look or its box changes.
#include <memory>
#include <string>

#include "engine/render/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace lb {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
public:
  Text();
  std::string text;
  std::shared_ptr<Font> font;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.f;
  bool supportRichText = true;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  void Populate(VertexHelper& vh, float pixelScale) override;
  // Unwrapped width, and height when wrapped at the current width, in canvas units.
  float preferredWidth() const override;
  float preferredHeight() const override;
  // Lines drawn at the last layout.
  int lineCount() const { return cache_.layout.lineCount; }
  // The size used at the last layout (differs from fontSize with best fit).
  int cachedFontSize() const { return cache_.size; }

private:
  struct Cache {
    std::string text;
    int fontSize = -1, size = 0;
    float scale = 0, width = -1, height = -1, lineSpacing = 0;
    TextAnchor align{};
    bool wrap = false, truncate = false, rich = false, bestFit = false;
    const Font* font = nullptr;
    text::Layout layout;
  };
  const text::Layout& LayoutFor(float pixelScale, float width, float height) const;
  mutable Cache cache_;
  struct Preferred { std::string text; int fontSize = -1; bool rich = false, wrap = false; float lineSpacing = 0, width = -1, w = 0, h = 0; };
  mutable Preferred prefW_, prefH_;
};

}  // namespace lb
