// The ranking screen opened alone by `lanebeat screen ranking`, as a person sees it: on each
// tab the exporter's first place in gold and the places past the medals in the plain colour.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/render/texture.h"
#include "tests/peer/node_peer.h"
#include "tests/storage/temp_folder.h"

namespace {

// Pixels within `tolerance` of the colour in a box given in canvas units from the centre.
int Count(const lb::Texture2D& t, lb::Vector2 centre, lb::Vector2 size, lb::Color c) {
  int n = 0;
  for (int y = static_cast<int>(960 - centre.y - size.y / 2); y < static_cast<int>(960 - centre.y + size.y / 2); ++y)
    for (int x = static_cast<int>(540 + centre.x - size.x / 2); x < static_cast<int>(540 + centre.x + size.x / 2); ++x) {
      const lb::Color p = t.GetPixel(x, y);
      n += std::abs(p.r - c.r) < 0.08f && std::abs(p.g - c.g) < 0.08f && std::abs(p.b - c.b) < 0.08f;
    }
  return n;
}

struct RankingScreenRun : ::testing::Test {
  lb::test::TempFolder dir;
  std::shared_ptr<lb::Texture2D> Shot(const std::string& fixture) {
    const auto file = dir.path() / "fixture.json";
    std::ofstream(file) << fixture;
    std::string out;
    const int rc = peer_test::Run({std::string(LB_BINARY_DIR) + "/bin/lanebeat", "screen", "ranking", "--fixture", file.string(),
                                   "--content-dir", std::string(LB_BINARY_DIR) + "/content", "--screenshot",
                                   (dir.path() / "shot.png").string()},
                                  &out);
    EXPECT_EQ(rc, 0) << out;
    return lb::Texture2D::LoadFile((dir.path() / "shot.png").string());
  }
};

// Left of the flags, below the place numbers: the row's own background.
constexpr lb::Vector2 kRowEdge{-352, 0}, kEdgeSize{24, 60};
constexpr float kFirstRowY = 462, kRowPitch = 164;

TEST_F(RankingScreenRun, FirstPlaceIsGoldAndLaterPlacesPlain) {
  auto all = Shot("{}");
  ASSERT_TRUE(all);
  const lb::Color gold = lb::Color::Hex(0xffa235), plain = lb::Color::Hex(0x5c4ddc);
  EXPECT_GT(Count(*all, {kRowEdge.x, kFirstRowY}, kEdgeSize, gold), 1000);
  EXPECT_GT(Count(*all, {kRowEdge.x, kFirstRowY - 4 * kRowPitch}, kEdgeSize, plain), 1000);
  EXPECT_LT(Count(*all, {kRowEdge.x, kFirstRowY - 4 * kRowPitch}, kEdgeSize, gold), 50);

  auto week = Shot(R"({"list": "Week"})");
  ASSERT_TRUE(week);
  EXPECT_GT(Count(*week, {kRowEdge.x, kFirstRowY - 3 * kRowPitch}, kEdgeSize, plain), 1000);
  EXPECT_GT(Count(*week, {kRowEdge.x, kFirstRowY}, kEdgeSize, gold), 1000);
}

}  // namespace
