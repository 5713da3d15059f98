// Text in every script the game ships: each character comes from a face that really has it
// and leaves ink in its own box on screen.
#include <SDL_ttf.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "screen_fixture.h"

namespace lb::testing {
namespace {

// Decodes UTF-8 into code points. The top bits of the lead byte give the length, and each
// following byte adds six bits: Д is D0 94, so n is 2, 0x10 comes from the lead byte, and 0x10 <<
// 6 | 0x14 gives U+0414. The input must be well-formed, since continuation bytes are not checked.
std::u32string Codepoints(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += c;
    i += n;
  }
  return out;
}

// True for Thai vowel signs and tone marks that sit above or below a consonant, and for combining
// diacritics from U+0300 to U+036F. Precomposed Vietnamese letters such as U+1EA1 are not in these
// ranges and count as characters of their own.
bool IsMark(char32_t c) { return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E) || (c >= 0x300 && c <= 0x36F); }

struct Script { const char* name; const char* text; bool display = false; };

class TextScripts : public ScreenTest, public ::testing::WithParamInterface<Script> {};

// Draws the text once through the UI, then lays out growing prefixes of the same string to learn
// where each character's box starts and ends, and counts lit pixels inside every box.
TEST_P(TextScripts, EveryCharacterDrawsInkInItsBox) {
  const Script& sc = GetParam();
  GameObject* cg = GameObject::CreateUI("Canvas");
  cg->AddComponent<Canvas>();
  GameObject* tg = GameObject::CreateUI("Text", cg->transform());
  RectTransform* rt = tg->rectTransform();
  // Anchor and pivot both at the left middle put the start of the text at x = 40 and its centre
  // line at half the frame height. The pixel scan below counts on both.
  rt->SetAnchors({0, 0.5f}, {0, 0.5f});
  rt->SetPivot({0, 0.5f});
  rt->SetAnchoredPosition({40, 0});
  rt->SetSizeDelta({1000, 200});
  auto* t = tg->AddComponent<Text>();
  const Font& font = sc.display ? *Font::Display() : *Font::Default();
  t->font = sc.display ? Font::Display() : Font::Default();
  t->text = sc.text;
  t->fontSize = 64;
  // Overflow keeps the text on one line, as wrap = false does for the measured prefixes; a wrapped
  // line would not match the measured edges.
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  t->alignment = TextAnchor::MiddleLeft;
  t->color = Color::White();
  Frames(1);

  // Glyph boxes: one per base character (with its marks), from the widths of growing prefixes.
  std::u32string cps = Codepoints(sc.text);
  // Size and wrapping must match the Text component above, or the measured boxes drift away from
  // the drawn glyphs.
  text::Style st;
  st.pixelSize = 64;
  st.wrap = false;
  // Starts with 0 so that box k runs from edges[k] to edges[k + 1]; edges is therefore one longer
  // than bases.
  std::vector<float> edges{0};
  std::string prefix;
  // Encodes one code point back to UTF-8 and adds it to prefix. Three bytes are the longest form
  // written, which covers code points up to U+FFFF: U+70B9 becomes E7 82 B9.
  auto append = [&prefix](char32_t c) {
    std::u32string one(1, c);
    for (char32_t ch : one) {
      if (ch < 0x80) prefix += static_cast<char>(ch);
      else if (ch < 0x800) { prefix += static_cast<char>(0xC0 | (ch >> 6)); prefix += static_cast<char>(0x80 | (ch & 0x3F)); }
      else { prefix += static_cast<char>(0xE0 | (ch >> 12)); prefix += static_cast<char>(0x80 | ((ch >> 6) & 0x3F)); prefix += static_cast<char>(0x80 | (ch & 0x3F)); }
    }
  };
  std::vector<char32_t> bases;
  // Marks join the character they follow, so พ with ื and ่ is three code points but adds a single
  // edge. Without this a mark would get a box of almost no width.
  for (size_t i = 0; i < cps.size(); ++i) {
    append(cps[i]);
    while (i + 1 < cps.size() && IsMark(cps[i + 1])) append(cps[++i]);
    EXPECT_TRUE(text::HasGlyph(font, cps[i])) << sc.name << " U+" << std::hex << static_cast<uint32_t>(cps[i]);
    bases.push_back(cps[i]);
    // The whole prefix is measured again each time instead of adding up single glyph widths, so
    // spacing between neighbours is part of the edge.
    edges.push_back(text::LayOut(font, prefix, st, 0, 0).width);
  }
  int cy = height_ / 2;
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    if (bases[k] == U' ') continue;  // a space is a box with no ink
    // One pixel is left out on each side so that a neighbour's smoothed edge is not counted: edges
    // 0 and 64 scan x from 41 to 103.
    int x0 = 40 + static_cast<int>(edges[k]) + 1, x1 = 40 + static_cast<int>(edges[k + 1]) - 1;
    int ink = 0;
    for (int x = x0; x <= x1; ++x)
      for (int y = cy - 60; y <= cy + 60; ++y)
        if (Pixel(x, y).r > 0.5f) ++ink;
    // The text is white, so a red channel above one half counts as ink. More than 8 such pixels
    // are asked for, so a few stray ones do not pass as a glyph.
    EXPECT_GT(ink, 8) << sc.name << " glyph " << k << " U+" << std::hex << static_cast<uint32_t>(bases[k]);
  }
}

// The first four scripts use the default font, the rest the display font. The names become part of
// the test names, so each must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Scripts, TextScripts,
                         ::testing::Values(Script{"Chinese", "点击开始游戏"}, Script{"Thai", "แตะเพื่อเล่น"},
                                           Script{"Russian", "Нажмите"}, Script{"Vietnamese", "Chạm để chơi"},
                                           Script{"DisplayLatin", "Level 1260", true}, Script{"DisplayChinese", "点击开始", true},
                                           Script{"DisplayThai", "แตะเพื่อเล่น", true}, Script{"DisplayRussian", "Далее", true},
                                           Script{"DisplayVietnamese", "Bài tiếp theo", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The display face's chain: each script in a bold face made for it, never a thin fallback.
TEST(TextFaces, TheDisplayFaceSetsEachScriptInABoldFaceOfItsOwn) {
  // Each file is only a part of the name, looked for inside the loaded face's path, so folder and
  // extension do not matter.
  const struct { char32_t cp; const char* file; } cases[] = {
      {U'A', "LeagueSpartan-Bold"}, {U'\u1EBF', "LeagueSpartan-Bold"},  // Latin, Vietnamese
      {U'\u0414', "NotoSans-Bold"},                                    // Cyrillic
      {U'\u0E41', "Loma-Bold"},                                        // Thai
      {U'\u70B9', "DroidSansFallback"},                                // Chinese
  };
  for (const auto& c : cases) {
    int index = -1;
    // Both asserts must hold before index is used as a subscript below; it starts at -1, so a
    // lookup that leaves it unset stops here.
    ASSERT_TRUE(text::FaceFor(*Font::Display(), c.cp, 32, &index)) << std::hex << static_cast<uint32_t>(c.cp);
    ASSERT_GE(index, 0);
    EXPECT_NE(text::LoadedFaceFiles()[static_cast<size_t>(index)].find(c.file), std::string::npos)
        << std::hex << static_cast<uint32_t>(c.cp) << " from " << text::LoadedFaceFiles()[static_cast<size_t>(index)];
  }
}

// Letters under stacked marks stand on the same baseline as plain ones: the picture of such
// a piece is taller at its top, and is drawn higher by as much.
TEST(TextFaces, StackedMarksKeepTheBaseline) {
  // None of these capitals reaches far below the baseline and none has a mark underneath, so the
  // lowest inked row of each picture stands for the baseline.
  text::Style st;
  st.pixelSize = 64;
  st.wrap = false;
  for (const auto& font : {Font::Display(), Font::Default()}) {
    std::vector<float> baselines;
    for (const char* word : {"TIEP", "TI\u1EBEP", "CH\u1EE6"}) {
      text::Layout l = text::LayOut(*font, word, st, 0, 0);
      ASSERT_EQ(l.pieces.size(), 1u) << word;
      const text::Piece& p = l.pieces[0];
      Texture2D* tex = text::PieceTexture(p);
      ASSERT_TRUE(tex);
      // Rows are walked from the top down, so the last one with ink wins. It stays -1 for an empty
      // picture.
      int bottom = -1;
      for (int y = 0; y < tex->height(); ++y)
        for (int x = 0; x < tex->width(); ++x)
          if (tex->GetPixel(x, y).a > 0.5f) bottom = y;
      // Subtracting rise cancels the extra rows on top: if a mark makes the picture 12 rows
      // taller, bottom grows by 12 and rise takes 12 off again.
      baselines.push_back(p.y - p.rise + static_cast<float>(bottom));
    }
    EXPECT_NEAR(baselines[1], baselines[0], 1.5f) << font->name;
    EXPECT_NEAR(baselines[2], baselines[0], 1.5f) << font->name;
  }
}

TEST(TextLayoutTest, WrapsAlignsAndReadsRichTags) {
  text::Style st;
  st.pixelSize = 40;
  st.wrap = true;
  text::Layout one = text::LayOut(*Font::Default(), "lanebeat", st, 2000, 0);
  EXPECT_EQ(one.lineCount, 1);
  text::Layout wrapped = text::LayOut(*Font::Default(), "one two three four five six", st, 200, 0);
  EXPECT_GT(wrapped.lineCount, 2);
  // Half a pixel of slack over the 200 wide box allows for rounding of widths.
  EXPECT_LE(wrapped.width, 200.5f);
  // Chinese breaks between characters even without spaces.
  text::Layout cjk = text::LayOut(*Font::Default(), "点击开始游戏点击开始游戏", st, 200, 0);
  EXPECT_GT(cjk.lineCount, 1);
  st.align = text::Align::UpperRight;
  text::Layout right = text::LayOut(*Font::Default(), "ab", st, 500, 0);
  ASSERT_FALSE(right.pieces.empty());
  // Aligned right, the last piece must end at the box width, so its x plus its width comes to 500.
  EXPECT_NEAR(right.pieces.back().x + right.pieces.back().width, 500, 1.f);
  text::Layout rich = text::LayOut(*Font::Default(), "a<color=#FF0000>b</color><size=80>c</size><bogus>", st, 2000, 0);
  // At least three pieces: a, b and c differ in colour or size, and the unknown tag stays behind
  // as text after them.
  ASSERT_GE(rich.pieces.size(), 3u);
  EXPECT_EQ(rich.pieces[1].color, Color::Red());
  EXPECT_EQ(rich.pieces[1].utf8, "b");
  EXPECT_EQ(rich.pieces[2].pixelSize, 80);
  EXPECT_EQ(text::StripTags("a<color=red>b</color><bogus>"), "ab<bogus>");  // unknown tags stay readable
}

}  // namespace
}  // namespace lb::testing

namespace lb::testing {
namespace {

TEST(TextLayoutTest, ASizeTagThatIsNotANumberIsLoggedAndDrawnAsWritten) {
  LogCapture log;
  text::Style st;
  st.pixelSize = 40;
  // The capture has to exist before this call, as the message is logged during layout.
  text::Layout laid = text::LayOut(*Font::Default(), "<size=big>x", st, 2000, 0);
  EXPECT_TRUE(log.Contains("<size=big> is not a size"));
  std::string drawn;
  // The pieces are joined before comparing, so the check does not depend on how the layout splits
  // the text.
  for (const auto& p : laid.pieces) drawn += p.utf8;
  EXPECT_EQ(drawn, "<size=big>x");
}

}  // namespace
}  // namespace lb::testing
