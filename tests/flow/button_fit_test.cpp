// Button labels in every language the game ships stay on one line and clear of the button's
// rounded edges, drawn as a player sees them.
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "engine/render/font.h"
#include "game/flow/flow_ui.h"
#include "tests/render/screen_fixture.h"

namespace {

using lb::testing::ScreenTest;

// The widest of a key's eleven translations in the face button labels are set in.
std::string WidestTranslation(const nlohmann::json& table, const std::string& key) {
  lb::text::Style st;
  st.pixelSize = 64;
  st.wrap = false;
  std::string widest;
  float most = -1;
  for (const auto& row : table.at("rows")) {
    if (row.value("Name", "") != key) continue;
    for (const auto& [column, value] : row.items()) {
      if (column == "Id" || column == "Name" || !value.is_string()) continue;
      const float w = lb::text::LayOut(*lb::Font::Display(), value.get<std::string>(), st, 0, 0).width;
      if (w > most) most = w, widest = value.get<std::string>();
    }
  }
  return widest;
}

class ButtonFit : public ScreenTest {};

TEST_F(ButtonFit, TheWidestLabelOfEveryLanguageShrinksInsideItsButton) {
  std::ifstream in(std::string(LB_SOURCE_DIR) + "/content/tables/language.json");
  ASSERT_TRUE(in);
  const nlohmann::json table = nlohmann::json::parse(in);
  struct Case {
    const char* key;
    lb::Vector2 size;  // as the screens that show the key build it
  };
  const Case cases[] = {{"HOME", {360, 120}}, {"NEXT", {560, 160}}, {"RETRY", {420, 140}}, {"Guide Got It", {360, 110}}};
  lb::RectTransform* canvas = flow_ui::Canvas("FitCanvas");
  std::vector<std::string> labels;
  float y = 700;
  for (const Case& c : cases) {
    labels.push_back(WidestTranslation(table, c.key));
    ASSERT_FALSE(labels.back().empty()) << c.key;
    flow_ui::Button(c.key, canvas, {0, y}, c.size, {0.1f, 0.05f, 0.25f, 1}, labels.back(), [] {});
    y -= 400;
  }
  Frames(2);
  y = 700;
  for (size_t i = 0; i < std::size(cases); ++i, y -= 400) {
    const Case& c = cases[i];
    // The label's ink: white pixels of the button's box, by column and row.
    const int left = static_cast<int>(540 - c.size.x / 2), right = static_cast<int>(540 + c.size.x / 2);
    const int top = static_cast<int>(960 - y - c.size.y / 2), bottom = static_cast<int>(960 - y + c.size.y / 2);
    int inkLeft = right, inkRight = left, inkTop = bottom, inkBottom = top, ink = 0;
    for (int py = top - 20; py < bottom + 20; ++py)
      for (int px = left - 20; px < right + 20; ++px) {
        const lb::Color p = Pixel(px, py);
        if (p.r < 0.7f || p.g < 0.7f || p.b < 0.7f) continue;
        ++ink;
        inkLeft = std::min(inkLeft, px), inkRight = std::max(inkRight, px);
        inkTop = std::min(inkTop, py), inkBottom = std::max(inkBottom, py);
      }
    const std::string label = labels[i];
    EXPECT_GT(ink, 300) << label;
    // A fifth of the height clear at each end, where the art rounds off; one line high.
    const int clear = static_cast<int>(c.size.y / 5);
    EXPECT_GE(inkLeft, left + clear) << label;
    EXPECT_LE(inkRight, right - clear) << label;
    EXPECT_GT(inkTop, top) << label;
    EXPECT_LT(inkBottom, bottom) << label;
    EXPECT_LT(inkBottom - inkTop, c.size.y * 0.8f) << label;
  }
}

}  // namespace
