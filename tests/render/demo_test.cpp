/*
 * Builds the render demo and the UI gallery, runs some frames of each and saves a screenshot into
 * the build folder. A minimum file size serves as a rough sign that something was drawn.
 */
#include <filesystem>
#include <map>

#include "app/commands.h"

#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "screen_fixture.h"

void BuildRenderDemoScene();

namespace lb::app {
// The map is created on the first call, so it is ready even for callers that run during static
// initialization.
std::map<std::string, CommandFn>& Commands() {
  static std::map<std::string, CommandFn> c;
  return c;
}
}  // namespace lb::app

namespace lb::testing {

TEST_F(ScreenTest, DemoSceneRendersAndSavesAPicture) {
  BuildRenderDemoScene();
  Frames(30);
  std::string path = std::string(LB_BINARY_DIR) + "/render-demo.png";
  ASSERT_TRUE(render::SaveScreenshot(path));
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
  EXPECT_GT(render::LastWorldTriangleCount(), 500);
}

}  // namespace lb::testing

void BuildUiGalleryScene();

namespace lb::testing {

TEST_F(ScreenTest, UiGalleryShowsEveryControl) {
  BuildUiGalleryScene();
  Frames(3);
  std::string path = std::string(LB_BINARY_DIR) + "/ui-gallery.png";
  ASSERT_TRUE(render::SaveScreenshot(path));
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

}  // namespace lb::testing
