// Song covers as the content build draws them.
#include <gtest/gtest.h>

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/storage/temp_folder.h"
#include "tools/covers/cover_art.h"

namespace {

TEST(CoverArt, ACoverIsAPictureOfItsSongWithoutText) {
  lb::test::TempFolder dir("covers");
  const std::string a = (dir.path() / "a.png").string(), b = (dir.path() / "b.png").string();
  lb::tools::DrawCover({"EN001", 128}, a);
  lb::tools::DrawCover({"EN002", 128}, b);
  cairo_surface_t* first = cairo_image_surface_create_from_png(a.c_str());
  cairo_surface_t* second = cairo_image_surface_create_from_png(b.c_str());
  ASSERT_EQ(cairo_surface_status(first), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_surface_status(second), CAIRO_STATUS_SUCCESS);
  const int stride = cairo_image_surface_get_stride(first);
  const unsigned char* p = cairo_image_surface_get_data(first);
  const unsigned char* q = cairo_image_surface_get_data(second);
  int white = 0, differ = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const unsigned char* px = p + y * stride + x * 4;
      // Lettering is drawn white; the shapes' colours are never that light.
      if (px[0] > 235 && px[1] > 235 && px[2] > 235) ++white;
      if (px[0] != q[y * stride + x * 4] || px[1] != q[y * stride + x * 4 + 1]) ++differ;
    }
  EXPECT_EQ(white, 0);
  EXPECT_GT(differ, 128 * 128 / 2);  // another song, another picture
  cairo_surface_destroy(first);
  cairo_surface_destroy(second);
}

// How many of the colour wheel's twelve sectors the ids' hues fall in, and the fullest one.
struct Spread {
  int sectorsUsed = 0, fullest = 0;
};
Spread HueSpread(const std::vector<std::string>& ids) {
  std::array<int, 12> count{};
  for (const std::string& id : ids) ++count[static_cast<size_t>(lb::tools::CoverHue(id) * 12) % 12];
  Spread s;
  for (int c : count) {
    s.sectorsUsed += c > 0;
    s.fullest = std::max(s.fullest, c);
  }
  return s;
}

TEST(CoverArt, HuesSpreadOverTheWheelNotIntoTwoBands) {
  std::ifstream in(std::string(LB_SOURCE_DIR) + "/content/songs/songs.json");
  ASSERT_TRUE(in);
  std::vector<std::string> packaged;
  for (const auto& song : nlohmann::json::parse(in)) packaged.push_back(song.at("musicId").get<std::string>());
  ASSERT_GE(packaged.size(), 8u);
  const Spread mine = HueSpread(packaged);
  EXPECT_GE(mine.sectorsUsed, static_cast<int>(packaged.size()) / 2);
  EXPECT_LE(mine.fullest, 3);

  // Catalogues to come: ids of one prefix counting up fill every sector, and neighbours are
  // not kept half a turn apart (a sixth of them would be by chance).
  for (const char* prefix : {"EN", "PT", "ES", "MY"}) {
    std::vector<std::string> ids;
    char id[16];
    for (int n = 1; n <= 360; ++n) ids.emplace_back(id, std::snprintf(id, sizeof id, "%s%03d", prefix, n));
    const Spread s = HueSpread(ids);
    EXPECT_EQ(s.sectorsUsed, 12) << prefix;
    EXPECT_LE(s.fullest, 60) << prefix;  // 30 a sector if even
    int opposite = 0;
    for (size_t i = 1; i < ids.size(); ++i) {
      const double turn = std::fmod(lb::tools::CoverHue(ids[i]) - lb::tools::CoverHue(ids[i - 1]) + 1, 1.0);
      opposite += std::abs(turn - 0.5) < 30 / 360.0;
    }
    EXPECT_LT(opposite, static_cast<int>(ids.size()) * 3 / 10) << prefix;
  }
}

}  // namespace
