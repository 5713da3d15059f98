// The revive offer as it opens, opened alone by `lanebeat screen revive`.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "engine/render/texture.h"
#include "tests/storage/temp_folder.h"

namespace {

// The picture of the revive offer `settle` frames after it opened.
std::shared_ptr<lb::Texture2D> ReviveShot(const lb::test::TempFolder& dir, int settle) {
  const std::string shot = (dir.path() / ("revive" + std::to_string(settle) + ".png")).string();
  const std::string cmd = std::string(LB_BINARY_DIR) + "/bin/lanebeat screen revive --settle " + std::to_string(settle) +
                          " --content-dir " + LB_BINARY_DIR + "/content --screenshot " + shot + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  return lb::Texture2D::LoadFile(shot);
}

// Mean brightness of the frame's outer strips (60 pixels wide) below the display at the top:
// what the veil dims and the card never covers.
float Edges(const lb::Texture2D& t) {
  double sum = 0;
  int n = 0;
  for (int y = 300; y < 1900; y += 4)
    for (int x : {4, 20, 40, 1040, 1060, 1076}) {
      const lb::Color c = t.GetPixel(x, y);
      sum += (c.r + c.g + c.b) / 3;
      ++n;
    }
  return static_cast<float>(sum / n);
}

TEST(ReviveScreen, TheVeilDimsTheWholeScreenFromTheOffersFirstFrame) {
  lb::test::TempFolder dir("revive");
  auto first = ReviveShot(dir, 0), open = ReviveShot(dir, 12);
  ASSERT_TRUE(first && open);
  // The card grows in from 0.9 of its size; the screen's edges are as dim at once as later.
  EXPECT_NEAR(Edges(*first), Edges(*open), 0.02f);
  EXPECT_LT(Edges(*first), 0.15f);
}

}  // namespace
