/*
 * Turns rich text into positioned runs of glyphs and renders those runs to cached textures. Text
 * is decoded and its tags resolved per character, then each character gets the first face that has
 * it: the font's own families in order, then whatever fontconfig finds. Layout groups characters
 * into clusters, breaks them into lines and merges neighbours of equal style into pieces, which
 * PieceTexture later draws. Faces, sized fonts, widths and textures sit in shared caches keyed by
 * face index, so an index must keep its meaning for the whole run.
 */
#include "engine/render/font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <charconv>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace lb {

namespace {
// Appended to the families a font asks for; the order matters, as the first installed family with
// the glyph wins.
const std::vector<std::string> kFallbackFamilies = {"DejaVu Sans", "Droid Sans Fallback", "Noto Sans CJK SC", "Loma", "Noto Sans Thai"};

// A face is known everywhere by its position in lib.faces; entries are only appended, so that
// index stays valid.
struct FaceFile {
  std::string path;
  std::string family;
  TTF_Font* probe = nullptr;  // for coverage questions; size does not matter for those
};

// Font state shared by all fonts. The lookup tables store failures as well as hits, so a missing
// family or character costs one search and not one per layout.
struct Library {
  bool started = false;
  FcConfig* config = nullptr;
  std::vector<FaceFile> faces;
  std::map<std::string, int> byFamily;  // -1 when the machine lacks it
  // Keyed by face index and pixel size; null when the file would not open at that size.
  std::map<std::pair<int, int>, TTF_Font*> sized;
  std::unordered_map<uint64_t, int> extraByCodepoint;  // fontconfig's answer for uncovered characters
};
Library lib;

bool Start() {
  // The outcome of the first attempt sticks: if SDL_ttf failed, config is still null and later
  // calls return false without trying or logging again.
  if (lib.started) return lib.config != nullptr;
  lib.started = true;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error("Text: SDL_ttf cannot start: {0}", TTF_GetError());
    return false;
  }
  lib.config = FcInitLoadConfigAndFonts();
  if (!lib.config) Log::Error("Text: fontconfig has no configuration; no text will draw");
  return lib.config != nullptr;
}

// Returns the index of the face for this path, or -1 if it cannot be opened. Two family names that
// lead to the same file share one index, and with it the sized fonts and cached widths.
int AddFace(const std::string& path, const std::string& family) {
  for (size_t i = 0; i < lib.faces.size(); ++i)
    if (lib.faces[i].path == path) return static_cast<int>(i);
  TTF_Font* probe = TTF_OpenFont(path.c_str(), 16);
  if (!probe) {
    Log::Warning("Text: cannot open font {0}: {1}", path, TTF_GetError());
    return -1;
  }
  lib.faces.push_back({path, family, probe});
  Log::Debug("Text: font {0} from {1}", family, path);
  return static_cast<int>(lib.faces.size() - 1);
}

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which bytes of UTF-8 text can be
  // where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The face file of exactly this family (in the style it names after a colon), or -1:
// fontconfig's nearest substitute is not accepted, since a substitute would hide a missing
// package behind wrong glyphs.
int FamilyFace(const std::string& family) {
  if (!Start()) return -1;
  if (auto it = lib.byFamily.find(family); it != lib.byFamily.end()) return it->second;
  int index = -1;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  // FcFontMatch expects both substitutions to have been applied to the pattern first.
  FcConfigSubstitute(lib.config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(lib.config, pat, &result);
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    // Only the part before the colon is compared, ignoring ASCII case: "Loma:bold" must come back
    // as family "Loma".
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
        Lower(reinterpret_cast<const char*>(fam)) == Lower(family.substr(0, family.find(':')))) {
      index = AddFace(reinterpret_cast<const char*>(file), family);
    }
    // The file and family strings belong to the match, so it may be destroyed only after AddFace
    // has copied them.
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  // The key keeps the style, so "Noto Sans" and "Noto Sans:bold" are separate entries that may
  // hold different faces.
  lib.byFamily[family] = index;
  return index;
}

// Asks fontconfig for a scalable font with this character, for when none of a font's families has
// it. Returns a face index or -1, and remembers either.
int FaceForCodepointFromSystem(char32_t cp) {
  if (auto it = lib.extraByCodepoint.find(cp); it != lib.extraByCodepoint.end()) return it->second;
  int index = -1;
  FcPattern* pat = FcPatternCreate();
  FcCharSet* cs = FcCharSetCreate();
  FcCharSetAddChar(cs, cp);
  FcPatternAddCharSet(pat, FC_CHARSET, cs);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(lib.config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(lib.config, pat, &result);
  if (match) {
    FcCharSet* have = nullptr;
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    // A match is only the nearest font and may still lack the character, so its coverage is
    // checked before it is accepted.
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &have) == FcResultMatch && FcCharSetHasChar(have, cp) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetString(match, FC_FAMILY, 0, &fam);
      index = AddFace(reinterpret_cast<const char*>(file), fam ? reinterpret_cast<const char*>(fam) : "");
    }
    FcPatternDestroy(match);
  }
  FcCharSetDestroy(cs);
  FcPatternDestroy(pat);
  lib.extraByCodepoint[cp] = index;
  return index;
}

// Opens a face at a pixel size once and keeps it. The face index is not checked here, so callers
// must have ruled out -1.
TTF_Font* Sized(int face, int pixelSize) {
  auto key = std::make_pair(face, pixelSize);
  if (auto it = lib.sized.find(key); it != lib.sized.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(lib.faces[face].path.c_str(), pixelSize);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  lib.sized[key] = f;
  return f;
}

// Characters that attach to the one before them: combining marks, Thai vowel signs and tone marks,
// the zero-width joiner and variation selectors. LayOut uses this to keep them in their base's
// cluster.
bool IsMark(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E) ||
         (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x20D0 && c <= 0x20FF) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}
// Characters that allow a line break beside them without a space. The ranges are wide: kana,
// Hangul syllables and full-width forms count as well as Han characters.
bool IsIdeographic(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
// Punctuation that should not begin a line; it cancels the break that an ideograph beside it would
// allow.
bool IsClosingPunct(char32_t c) {
  return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF01 || c == 0xFF1F || c == 0xFF09 || c == 0x300D || c == 0x300F ||
         c == ',' || c == '.' || c == '!' || c == '?' || c == ')' || c == ':' || c == ';';
}
// U+3000 is the ideographic space. The no-break space U+00A0 is not listed, so it gives no break
// opportunity of its own.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Writes one code point as one to four bytes, six bits in each byte after the first: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes UTF-8; a broken sequence becomes U+FFFD rather than ending the text.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes the lead byte promises: 0 for ASCII, 2 for E2, and -1 for a
    // byte that cannot start a sequence.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = n <= 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = n >= 0;
    for (int k = 1; ok && k <= n; ++k) {
      // Fails both when the text ends inside a sequence and when a byte is not a continuation
      // byte.
      if (i + static_cast<size_t>(k) >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out += U'\uFFFD';
      // Skips only the bad byte, so decoding picks up again at the next one: E2 41 gives U+FFFD
      // and then "A", not a lost letter.
      ++i;
      continue;
    }
    out += c;
    i += static_cast<size_t>(n) + 1;
  }
  return out;
}

// Reads a colour name, #RRGGBB or #RRGGBBAA, with or without quotes. Returns false and leaves out
// untouched for anything else, which makes Parse show the tag as text.
bool ParseColor(std::string v, Color* out) {
  if (!v.empty() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1);
  if (!v.empty() && (v.back() == '"' || v.back() == '\'')) v.pop_back();
  static const std::map<std::string, Color> named = {
      {"white", Color::White()}, {"black", Color::Black()}, {"red", Color::Red()}, {"green", {0, 0.5f, 0, 1}},
      {"blue", Color::Blue()}, {"yellow", {1, 1, 0, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}}, {"magenta", {1, 0, 1, 1}}, {"lime", {0, 1, 0, 1}}};
  if (auto it = named.find(Lower(v)); it != named.end()) { *out = it->second; return true; }
  if (v.size() != 7 && v.size() != 9) return false;
  if (v[0] != '#') return false;
  uint32_t x = 0;
  for (size_t i = 1; i < v.size(); ++i) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(v[i])));
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    x = x * 16 + static_cast<uint32_t>(d);
  }
  // With eight digits the lowest byte is alpha: #FF800080 splits into colour FF8000 and alpha
  // 128/255, about 0.5.
  if (v.size() == 7) *out = Color::Hex(x);
  else *out = Color::Hex(x >> 8, static_cast<float>(x & 255) / 255.f);
  return true;
}

// One character with its style already resolved, so layout needs to know nothing about tags.
struct Char {
  char32_t cp;
  int size;
  Color color;
};

// Rich text as <color=...>, <size=...>, <b> and <i> tags; an unknown or malformed tag stays visible as text.
std::vector<Char> Parse(const std::string& utf8, const text::Style& st) {
  std::u32string s = Decode(utf8);
  std::vector<Char> out;
  // Open tags form a stack for colour and one for size. The style's own values lie at the bottom
  // and closing tags never pop them, so back() is always valid and a stray closing tag stays as
  // text.
  std::vector<Color> colors{st.color};
  std::vector<int> sizes{st.pixelSize};
  for (size_t i = 0; i < s.size(); ++i) {
    if (st.richText && s[i] == '<') {
      size_t close = s.find(U'>', i);
      // At most 38 characters may stand between the brackets; a "<" whose ">" is farther off is
      // ordinary text.
      if (close != std::u32string::npos && close - i < 40) {
        std::string tag;
        bool ascii = true;
        for (size_t k = i + 1; k < close; ++k) {
          if (s[k] > 0x7F) { ascii = false; break; }
          tag += static_cast<char>(s[k]);
        }
        bool handled = false;
        if (ascii) {
          std::string low = Lower(tag);
          Color c;
          if (low.rfind("color=", 0) == 0 && ParseColor(tag.substr(6), &c)) {
            // The style's alpha scales the tag's, so text that fades out takes its coloured words
            // with it: 0.5 in both gives 0.25.
            c.a *= st.color.a;
            colors.push_back(c);
            handled = true;
          } else if (low == "/color" && colors.size() > 1) {
            colors.pop_back();
            handled = true;
          } else if (low.rfind("size=", 0) == 0) {
            int v = 0;
            const std::string_view digits = std::string_view(tag).substr(5);
            const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            (void)end;
            if (err == std::errc() && v > 0 && v < 1000) {
              // Sizes in tags are in the text's own units, like its font size.
              sizes.push_back(std::max(1, static_cast<int>(std::lround(static_cast<float>(v) * st.scale))));
              handled = true;
            } else {
              // Drawn as written, so the mistake shows on the screen as well as here.
              Log::Warning("Text: <{0}> is not a size from 1 to 999; drawn as written", tag);
            }
          } else if (low == "/size" && sizes.size() > 1) {
            sizes.pop_back();
            handled = true;
          } else if (low == "b" || low == "/b" || low == "i" || low == "/i") {
            // Accepted only so that the tags vanish from the text; Char carries no weight or
            // slant, so they change nothing in the drawing.
            handled = true;
          }
        }
        if (handled) {
          // Lands on the ">", and the loop's own increment then moves past it.
          i = close;
          continue;
        }
      }
    }
    out.push_back({s[i], sizes.back(), colors.back()});
  }
  return out;
}

// Widths of clusters and runs: layout asks for the same ones every time a text changes.
float MeasureCached(TTF_Font* face, int faceIndex, int size, const std::string& utf8) {
  static std::unordered_map<std::string, float> widths;
  // The key names the font by index and size and not by pointer, so face must be the one Sized
  // gives for that pair.
  std::string key = std::to_string(faceIndex) + "/" + std::to_string(size) + "/" + utf8;
  if (auto it = widths.find(key); it != widths.end()) return it->second;
  int w = 0, h = 0;
  TTF_SizeUTF8(face, utf8.c_str(), &w, &h);
  // Bounds memory by dropping everything at once; widths are cheap to measure again.
  if (widths.size() > 50000) widths.clear();
  widths.emplace(std::move(key), static_cast<float>(w));
  return static_cast<float>(w);
}

// Least-recently-used cache of rendered pieces. order holds the keys, newest use first, and each
// map entry holds the iterator to its own key, so a hit moves to the front without a search. Both
// must change together.
struct TexCache {
  std::list<std::string> order;
  std::unordered_map<std::string, std::pair<std::shared_ptr<Texture2D>, std::list<std::string>::iterator>> map;
  static constexpr size_t kCap = 4096;
};
TexCache texCache;
}  // namespace

const std::shared_ptr<Font>& Font::Default() {
  static std::shared_ptr<Font> f = [] {
    auto font = std::make_shared<Font>();
    font->name = "Default";
    font->families_ = kFallbackFamilies;
    return font;
  }();
  return f;
}

const std::shared_ptr<Font>& Font::Display() {
  static std::shared_ptr<Font> f = [] {
    // The bold names differ as strings from the fallback families, so the regular faces still
    // follow them in the list as a last resort.
    auto font = CreateDynamicFontFromOSFont(
        {"League Spartan:bold", "Noto Sans:bold", "DejaVu Sans:bold", "Loma:bold", "Noto Sans Thai:bold"});
    font->name = "Display";
    return font;
  }();
  return f;
}

std::shared_ptr<Font> Font::CreateDynamicFontFromOSFont(const std::string& family) {
  return CreateDynamicFontFromOSFont(std::vector<std::string>{family});
}

// Only records names, so it succeeds even if no family is installed; faces are looked up when text
// is first laid out. The requested families come first, then the fallbacks not already among them.
std::shared_ptr<Font> Font::CreateDynamicFontFromOSFont(const std::vector<std::string>& families) {
  auto font = std::make_shared<Font>();
  font->name = families.empty() ? "Default" : families.front();
  font->families_ = families;
  for (const auto& f : kFallbackFamilies)
    if (std::find(families.begin(), families.end(), f) == families.end()) font->families_.push_back(f);
  return font;
}

namespace text {

namespace {
// Guards only the list below. The font library and the width and texture caches take no lock, so
// layout and drawing must not run on two threads at once.
std::mutex gMissingMutex;
std::vector<char32_t> gMissing;
// Logs a character once while it is in the list, however often the text is laid out.
void NoteMissing(char32_t cp) {
  std::lock_guard lock(gMissingMutex);
  if (std::find(gMissing.begin(), gMissing.end(), cp) != gMissing.end()) return;
  gMissing.push_back(cp);
  Log::Warning("Text: no font on this machine draws U+{0:04X}", static_cast<unsigned>(cp));
}
}  // namespace

std::vector<char32_t> TakeMissingGlyphs() {
  std::lock_guard lock(gMissingMutex);
  // Emptying the list also lets the same characters be noted and logged again later.
  return std::exchange(gMissing, {});
}

// Picks the face that draws cp and returns it at pixelSize. When no font has the character, it is
// noted and the first installed family stands in, so a non-null result does not prove coverage.
// The index may also be valid while the result is null, if the face would not open at that size.
_TTF_Font* FaceFor(const Font& font, char32_t cp, int pixelSize, int* index) {
  if (!Start()) return nullptr;
  int found = -1;
  for (const auto& fam : font.families()) {
    int f = FamilyFace(fam);
    if (f >= 0 && TTF_GlyphIsProvided32(lib.faces[f].probe, cp)) { found = f; break; }
  }
  if (found < 0) found = FaceForCodepointFromSystem(cp);
  if (found < 0) {
    NoteMissing(cp);
    // Nothing has it: draw the primary face's missing-glyph box rather than nothing.
    for (const auto& fam : font.families())
      if ((found = FamilyFace(fam)) >= 0) break;
  }
  if (index) *index = found;
  return found >= 0 ? Sized(found, pixelSize) : nullptr;
}

bool HasGlyph(const Font& font, char32_t cp) {
  int index = -1;
  if (!FaceFor(font, cp, 16, &index) || index < 0) return false;
  return TTF_GlyphIsProvided32(lib.faces[index].probe, cp) != 0;
}

std::string StripTags(const std::string& utf8) {
  Style st;
  std::string out;
  // Uses the same parser as layout, so a malformed tag is kept here just as it is kept on screen.
  for (const Char& c : Parse(utf8, st)) AppendUtf8(out, c.cp);
  return out;
}

// Places text in a box, with x to the right and y down from the box's top-left corner. The steps
// depend on each other: characters become clusters, clusters are measured, lines are filled,
// pieces are built per line, and only then can the block be aligned, since that needs its total
// height.
Layout LayOut(const Font& font, const std::string& utf8, const Style& style, float boxWidth, float boxHeight) {
  Layout layout;
  if (!Start()) return layout;
  std::vector<Char> chars = Parse(utf8, style);

  // Clusters: a base character with the marks that sit on it; never split across faces or lines.
  struct Cluster {
    std::string text;
    _TTF_Font* face = nullptr;
    int faceIndex = -1;
    int size = 0;
    Color color;
    float width = 0;
    bool space = false, newline = false, breakBefore = false;
  };
  std::vector<Cluster> clusters;
  for (size_t i = 0; i < chars.size(); ++i) {
    const Char& c = chars[i];
    // Dropped so that a CR LF pair counts as one line break.
    if (c.cp == '\r') continue;
    // A mark at the start of the text or of a line has no base to join and becomes a cluster of
    // its own.
    if (IsMark(c.cp) && !clusters.empty() && !clusters.back().newline) {
      // A mark is drawn by its base's face: that face must have it.
      const int f = clusters.back().faceIndex;
      if (f >= 0 && !TTF_GlyphIsProvided32(lib.faces[f].probe, c.cp)) NoteMissing(c.cp);
      AppendUtf8(clusters.back().text, c.cp);
      continue;
    }
    Cluster cl;
    cl.size = c.size;
    cl.color = c.color;
    if (c.cp == '\n') {
      cl.newline = true;
      clusters.push_back(cl);
      continue;
    }
    cl.space = IsSpace(c.cp);
    AppendUtf8(cl.text, cl.space && c.cp == '\t' ? U' ' : c.cp);
    cl.face = FaceFor(font, cl.space ? U' ' : c.cp, c.size, &cl.faceIndex);
    const Cluster* prev = clusters.empty() ? nullptr : &clusters.back();
    if (prev && !prev->newline) {
      char32_t prevCp = chars[i - 1].cp;
      // A break is allowed after a space, and next to an ideograph unless closing punctuation
      // would then start the line.
      cl.breakBefore = prev->space || ((IsIdeographic(c.cp) || IsIdeographic(prevCp)) && !IsClosingPunct(c.cp));
    }
    clusters.push_back(cl);
  }
  // Measured in a second pass because marks may be added to a cluster after it is created, and the
  // width must cover the whole cluster.
  for (Cluster& cl : clusters) {
    if (cl.newline || !cl.face) continue;
    cl.width = MeasureCached(cl.face, cl.faceIndex, cl.size, cl.text);
  }

  // Greedy line filling with the last break opportunity; a word longer than the box breaks
  // between clusters.
  std::vector<std::pair<size_t, size_t>> lines;  // [begin, end) into clusters
  size_t begin = 0;
  float x = 0;
  size_t lastBreak = SIZE_MAX;
  for (size_t i = 0; i < clusters.size(); ++i) {
    const Cluster& cl = clusters[i];
    if (cl.newline) {
      lines.emplace_back(begin, i);
      begin = i + 1;
      x = 0;
      lastBreak = SIZE_MAX;
      continue;
    }
    if (cl.breakBefore && i > begin) lastBreak = i;
    // Spaces may hang over the edge, as they are trimmed later, and half a pixel of slack absorbs
    // rounding. Requiring i > begin leaves at least one cluster on each wrapped line, even in a
    // box narrower than a letter.
    if (style.wrap && boxWidth > 0 && x + cl.width > boxWidth + 0.5f && i > begin && !cl.space) {
      // Example with clusters 10 wide and a box of 80: "hello world" overflows at "r", the last
      // break is before "w", so the line ends there.
      size_t cut = (lastBreak != SIZE_MAX && lastBreak > begin) ? lastBreak : i;
      lines.emplace_back(begin, cut);
      begin = cut;
      while (begin < clusters.size() && clusters[begin].space) ++begin;
      x = 0;
      // Clusters between the cut and i have moved to the new line, so their widths are counted
      // again: "wor" starts it at 30.
      for (size_t k = begin; k <= i && k < clusters.size(); ++k) x += clusters[k].width;
      lastBreak = SIZE_MAX;
      if (begin > i) x = 0;
      continue;
    }
    x += cl.width;
  }
  // Closes the last line, even an empty one: empty text or a final newline still yields a line
  // with height.
  lines.emplace_back(begin, clusters.size());

  // Line boxes and pieces.
  int primary = -1;
  for (const auto& fam : font.families())
    if ((primary = FamilyFace(fam)) >= 0) break;
  struct Line { std::vector<Piece> pieces; float width = 0, height = 0, ascent = 0; };
  std::vector<Line> built;
  for (auto [b, e] : lines) {
    while (e > b && clusters[e - 1].space) --e;  // trailing spaces do not count for alignment
    Line line;
    // A larger size tag makes its line taller, but a smaller one does not shrink it below the
    // style's size.
    int maxSize = style.pixelSize;
    for (size_t k = b; k < e; ++k) maxSize = std::max(maxSize, clusters[k].size);
    TTF_Font* pf = primary >= 0 ? Sized(primary, maxSize) : nullptr;
    line.ascent = pf ? static_cast<float>(TTF_FontAscent(pf)) : static_cast<float>(maxSize);
    float lineSkip = pf ? static_cast<float>(TTF_FontLineSkip(pf)) : static_cast<float>(maxSize) * 1.2f;
    line.height = lineSkip * style.lineSpacing;
    for (size_t k = b; k < e; ++k) {
      const Cluster& cl = clusters[k];
      if (!cl.face) continue;
      // Neighbouring clusters of the same face, size and colour join into one piece, which means
      // fewer textures and lets SDL_ttf shape the run as a whole.
      bool same = !line.pieces.empty() && line.pieces.back().face == cl.face && line.pieces.back().pixelSize == cl.size &&
                  line.pieces.back().color == cl.color;
      if (!same) {
        Piece p;
        p.face = cl.face;
        p.faceIndex = cl.faceIndex;
        p.pixelSize = cl.size;
        p.color = cl.color;
        line.pieces.push_back(p);
      }
      line.pieces.back().utf8 += cl.text;
    }
    float px = 0;
    for (Piece& p : line.pieces) {
      // Measured anew as a whole run, since kerning can make it differ from the sum of the cluster
      // widths used for wrapping.
      p.width = MeasureCached(p.face, p.faceIndex, p.pixelSize, p.utf8);
      p.height = static_cast<float>(TTF_FontHeight(p.face));
      p.x = px;
      p.y = line.ascent - static_cast<float>(TTF_FontAscent(p.face));  // baselines line up across faces
      int top = 0;
      for (char32_t cp : Decode(p.utf8)) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(p.face, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) top = std::max(top, maxy);
      }
      // How far the tallest glyph reaches above the face's ascent, or 0: a top of 22 over an
      // ascent of 19 gives 3.
      p.rise = static_cast<float>(std::max(0, top - TTF_FontAscent(p.face)));
      px += p.width;
    }
    line.width = px;
    built.push_back(std::move(line));
  }

  float total = 0;
  for (const Line& l : built) total += l.height;
  // Reads the alignment as a 3 by 3 grid, row by row, so the enum's order matters: 5 is column 2,
  // row 1, the middle right.
  int col = static_cast<int>(style.align) % 3, row = static_cast<int>(style.align) / 3;
  // With a box of 100 and lines totalling 60, y starts at 0, 20 or 40. Text taller than the box
  // gives a negative start for middle and bottom.
  float y = row == 0 ? 0 : row == 1 ? (boxHeight - total) * 0.5f : boxHeight - total;
  for (Line& l : built) {
    // Stops at the first line that does not fit, but the first line is kept even in a box too low
    // for it.
    if (style.clipVertical && boxHeight > 0 && y + l.height > boxHeight + 0.5f && layout.lineCount > 0) break;
    float offset = col == 0 ? 0 : col == 1 ? (boxWidth - l.width) * 0.5f : boxWidth - l.width;
    for (Piece& p : l.pieces) {
      p.x += offset;
      p.y += y;
      layout.pieces.push_back(std::move(p));
    }
    layout.width = std::max(layout.width, l.width);
    y += l.height;
    layout.lineCount++;
  }
  // The height of all lines, including those clipped above, whereas lineCount and width cover only
  // the lines placed.
  layout.height = total;
  return layout;
}

// Returns the piece's texture, rendering it on first use, or null if there is nothing to draw or
// rendering fails. The cache owns the texture and may evict it on a later call, so the pointer
// should not be kept.
Texture2D* PieceTexture(const Piece& piece) {
  if (!piece.face || piece.utf8.empty()) return nullptr;
  std::string key = std::to_string(piece.faceIndex) + "/" + std::to_string(piece.pixelSize) + "/" + piece.utf8;
  if (auto it = texCache.map.find(key); it != texCache.map.end()) {
    texCache.order.splice(texCache.order.begin(), texCache.order, it->second.second);
    return it->second.first.get();
  }
  // Rendered in white, with colour left out of the key, so pieces that differ only in colour share
  // a texture and the caller applies the tint.
  SDL_Surface* s = TTF_RenderUTF8_Blended(piece.face, piece.utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  auto tex = std::make_shared<Texture2D>(s, "text");
  while (texCache.map.size() >= TexCache::kCap) {
    // The map entry goes first, because its key is read from the list node that the next line
    // removes.
    texCache.map.erase(texCache.order.back());
    texCache.order.pop_back();
  }
  texCache.order.push_front(key);
  texCache.map[key] = {tex, texCache.order.begin()};
  return tex.get();
}

// Paths in the order the faces were opened, so a position here equals the face index.
std::vector<std::string> LoadedFaceFiles() {
  std::vector<std::string> out;
  for (const auto& f : lib.faces) out.push_back(f.path);
  return out;
}

}  // namespace text
}  // namespace lb
