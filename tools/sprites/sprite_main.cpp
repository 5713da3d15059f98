// Draws every registered sprite into the packaged content folder.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "game/core/asset_names.h"
#include "tools/sprites/sprite_registry.h"

namespace sprites {

// The vector lives inside the function so that it is built on first use. LB_SPRITE fills it from
// static initialisers in several files, whose order is not fixed, and a plain global could still
// be unbuilt when the first one runs.
std::vector<SpriteDef>& Registry() {
  static std::vector<SpriteDef> all;
  return all;
}

// Returns true only to give LB_SPRITE a value for its static variable. Repeated names are accepted
// here and caught later in main.
bool Register(SpriteDef def) {
  Registry().push_back(std::move(def));
  return true;
}

// Adds a closed subpath without clearing the path; cairo_new_sub_path stops a line being drawn
// from the previous point. The four arcs run clockwise from the top right and cairo joins them
// with the straight sides. The radius is held to half the shorter side, so a 60x20 box asked for
// 40 gets 10.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Walks points * 2 corners, alternating outer and inner radius, from a tip straight up. Five
// points give a corner every 36 degrees. Any earlier path is discarded.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points) {
  cairo_new_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    const double a = -M_PI / 2 + i * M_PI / points;
    const double rad = i % 2 ? inner : outer;
    cairo_line_to(cr, cx + rad * std::cos(a), cy + rad * std::sin(a));
  }
  cairo_close_path(cr);
}

// The gradient starts from a small circle 0.3 of the radius up and left of the centre, which puts
// the highlight there. Destroying the pattern is fine while it is still the source, since the
// context holds its own reference.
void ShadedDisc(cairo_t* cr, double cx, double cy, double radius, const double (&light)[3], const double (&dark)[3]) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - radius * 0.3, cy - radius * 0.3, radius * 0.1, cx, cy, radius);
  cairo_pattern_add_color_stop_rgb(p, 0, light[0], light[1], light[2]);
  cairo_pattern_add_color_stop_rgb(p, 1, dark[0], dark[1], dark[2]);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
}

void Glow(cairo_t* cr, double cx, double cy, double radius, double r, double g, double b, double a) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  cairo_pattern_add_color_stop_rgba(p, 0, r, g, b, a);
  cairo_pattern_add_color_stop_rgba(p, 0.45, r, g, b, a * 0.45);
  cairo_pattern_add_color_stop_rgba(p, 1, r, g, b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void Label(cairo_t* cr, const char* text, double cx, double cy, double maxWidth, double size,
           double r, double g, double b) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  // Text width grows about in step with font size, so one scaling fits it: 300 wide against a
  // limit of 200 gives 2/3 of the size. The extents are measured again because the centring below
  // uses them.
  if (ext.width > maxWidth) {
    cairo_set_font_size(cr, size * maxWidth / ext.width);
    cairo_text_extents(cr, text, &ext);
  }
  // cairo places text by its origin on the baseline, so the bearings are taken off to centre the
  // visible ink.
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_text_path(cr, text);
  cairo_set_source_rgba(cr, 0.08, 0.02, 0.2, 0.85);
  cairo_set_line_width(cr, size * 0.12);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The outline goes first and the fill covers its inner half, which keeps the letters at full
  // weight.
  cairo_stroke_preserve(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - size / 2, 0, cy + size / 2);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.6, r, g, b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void StarSprite(cairo_t* cr, int w, int h, bool lit) {
  // The centre sits 3% low because a star with its tip up reaches further up than down. At 100x100
  // it spans from 7 to about 90.
  const double cx = w / 2.0, cy = h / 2.0 + h * 0.03, outer = w * 0.46, inner = w * 0.2;
  // The glow has to come before StarPath, as its own fill would use up the star's path.
  if (lit) Glow(cr, cx, cy, w * 0.5, 1, 0.85, 0.3, 0.5);
  StarPath(cr, cx, cy, outer, inner);
  if (lit) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.95, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 1.0, 0.55, 0.05);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  } else {
    cairo_set_source_rgba(cr, 0.25, 0.22, 0.35, 0.85);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.6, 0.55, 0.75, 0.9);
  }
  // Both branches leave the star path in place and the outline colour set as the source for this
  // shared stroke.
  cairo_set_line_width(cr, w * 0.03);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

}  // namespace sprites

namespace {

bool WriteSprite(const sprites::SpriteDef& def, const std::filesystem::path& file) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, def.width, def.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  def.draw(cr, def.width, def.height);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // Written beside and renamed, so an interrupted build never leaves half a picture.
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  // A failed write returns before the rename, so a picture already under the final name stays as
  // it was.
  const bool ok = cairo_surface_write_to_png(surface, tmp.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) return false;
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    // An --out with nothing after it fails this test and ends in the usage message.
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
    else if (!std::strcmp(argv[i], "--list")) list = true;
    else {
      std::fprintf(stderr, "usage: %s --out CONTENT_DIR | --list\n", argv[0]);
      return 2;
    }
  }
  std::map<std::string, int> seen;
  for (const auto& def : sprites::Registry()) {
    // The count is 0 the first time a name is met. Two sprites of one name would write the same
    // file, so this stops the run before anything is drawn, also for --list.
    if (seen[def.name]++) {
      std::fprintf(stderr, "sprite registered twice: %s\n", def.name.c_str());
      return 1;
    }
  }
  // A designed name in Chinese means nothing to a reader without its gloss.
  for (const auto& def : sprites::Registry()) {
    // char may be signed, and bytes from 0x80 up would then be negative and pass as ASCII without
    // the cast.
    const bool ascii = std::all_of(def.name.begin(), def.name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && asset_names::Gloss(def.name).empty())
      std::fprintf(stderr, "sprite %s has no English gloss in game/core/asset_names.h\n", def.name.c_str());
  }
  if (list) {
    for (const auto& def : sprites::Registry())
      std::printf("%s %dx%d %s\n", def.name.c_str(), def.width, def.height, std::string(asset_names::Gloss(def.name)).c_str());
    return 0;
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: %s --out CONTENT_DIR | --list\n", argv[0]);
    return 2;
  }
  int written = 0;
  for (const auto& def : sprites::Registry()) {
    const std::filesystem::path file = std::filesystem::path(out) / "Resources" / (def.name + ".png");
    std::error_code ec;
    // Names may contain folders, so the parent is made for each sprite. An existing folder is no
    // error, which is why ec is tested and not the return value.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec || !WriteSprite(def, file)) {
      std::fprintf(stderr, "cannot write sprite %s\n", file.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("sprites: %d written to %s/Resources\n", written, out.c_str());
  // Hands the font caches back, so leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  // Has to follow the cairo reset, because cairo's font caches hold fontconfig objects.
  FcFini();
  return 0;
}
