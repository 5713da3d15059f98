// Song covers as the content build draws them.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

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

}  // namespace
