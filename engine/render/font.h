#pragma once
// Fonts come from the system through fontconfig; no font file ships with the game. A Font is
// a preference list of families, and every character is drawn with the first face that has
// it, so that one string can mix Latin, Cyrillic, Vietnamese, Chinese and Thai.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

struct _TTF_Font;

namespace lb {

class Texture2D;

class Font {
public:
  // The engine's default font: DejaVu Sans, then Droid Sans Fallback (CJK), then Loma (Thai).
  static const std::shared_ptr<Font>& Default();
  // The display face for titles and numbers: League Spartan Bold, then the bold Noto (or
  // DejaVu) faces for the scripts it lacks (Cyrillic, Thai), then the default font's chain.
  static const std::shared_ptr<Font>& Display();
  // A font that prefers `family`, then falls back like the default font. A family may name
  // its style after a colon, as fontconfig does ("Noto Sans:bold").
  static std::shared_ptr<Font> CreateDynamicFontFromOSFont(const std::string& family);
  // A font that prefers these families in order, then falls back like the default font.
  static std::shared_ptr<Font> CreateDynamicFontFromOSFont(const std::vector<std::string>& families);

  std::string name;
  const std::vector<std::string>& families() const { return families_; }

private:
  std::vector<std::string> families_;
};

namespace text {

enum class Align { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct Style {
  int pixelSize = 28;
  float scale = 1.f;         // pixels per text unit, for <size=N> tags
  Color color = Color::White();
  Align align = Align::UpperLeft;
  bool wrap = true;          // wrap at the box width, else run past it
  bool clipVertical = false; // drop lines that fall below the box
  bool richText = true;
  float lineSpacing = 1.f;
};

// One stretch of text drawn with a single face, size and colour, at a pixel position
// (top-left of its line box, y down).
struct Piece {
  _TTF_Font* face = nullptr;
  int faceIndex = -1;
  int pixelSize = 0;
  std::string utf8;
  Color color;
  float x = 0, y = 0, width = 0, height = 0;
  // Ink that rises above the face's ascent (stacked Vietnamese marks): the piece's picture is
  // that much taller at its top, so it is drawn that much higher to keep the baseline.
  float rise = 0;
};

struct Layout {
  std::vector<Piece> pieces;
  float width = 0, height = 0;  // extent of the laid-out text, in pixels
  int lineCount = 0;
};

// Lays text out in a box of `boxWidth` x `boxHeight` pixels whose top-left is (0, 0).
Layout LayOut(const Font& font, const std::string& utf8, const Style& style, float boxWidth, float boxHeight);

// The text with rich-text tags removed (what a reader sees).
std::string StripTags(const std::string& utf8);

// The face that draws `codepoint` at `pixelSize` for this font; null when no face on the
// machine has it. `index` identifies the face in the text cache.
_TTF_Font* FaceFor(const Font& font, char32_t codepoint, int pixelSize, int* index);

// The characters that no face on the machine could draw since the last call (each once),
// so that a screen can be checked for text shown as missing-glyph boxes.
std::vector<char32_t> TakeMissingGlyphs();

// True when some face on the machine really has this character (not a missing-glyph box).
bool HasGlyph(const Font& font, char32_t codepoint);

// White picture of one piece, cached by face, size and text; the caller tints it.
Texture2D* PieceTexture(const Piece& piece);

// Files of the faces in use, for the log and the tests.
std::vector<std::string> LoadedFaceFiles();

}  // namespace text
}  // namespace lb
