// The toast as a player sees it: a dark strip in the middle with the text in white.
#include "engine/core/application.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"
#include "game/sdk/toast_gui.h"
#include "sdk_fixture.h"

using sdk_test::SdkFixture;

namespace {

struct ToastScreen : SdkFixture {};

TEST_F(ToastScreen, AStripInTheMiddleAboveTheGame) {
  ASSERT_TRUE(lb::render::UseOffscreen(1080, 1920));
  lb::Screen::SetSize(1080, 1920);
  Tandri::SdkPlatform::TestOverrides().screenSize = lb::Vector2{1080, 1920};
  Tandri::ToastGUI::ShowToast("Progress saved", 3);
  engine.RunFrames(2);
  const std::string path = std::string(LB_BINARY_DIR) + "/toast.png";
  ASSERT_TRUE(lb::render::SaveScreenshot(path));
  auto shot = lb::Texture2D::LoadFile(path);
  ASSERT_TRUE(shot);
  // Where the text is drawn there is white; above the strip the cleared screen stays.
  int white = 0;
  for (int x = 300; x < 780; x += 2) {
    lb::Color c = shot->GetPixel(x, 960);
    white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
  }
  EXPECT_GT(white, 5);
  lb::Color above = shot->GetPixel(540, 700);
  lb::Color strip = shot->GetPixel(150, 960);
  EXPECT_NE(above, strip);
  lb::render::Close();
}

}  // namespace
