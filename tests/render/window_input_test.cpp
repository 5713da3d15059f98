// A GL window shows the frame scaled to fit between bars and has no SDL renderer to map the
// mouse back: the input layer maps window points to frame pixels itself.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/input.h"

namespace lb::testing {
namespace {

struct MapCase {
  const char* name;
  Vector2 window;  // window size in points
  Vector2 point;   // where the mouse is, y down
  Vector2 frame;   // the frame pixel it is over, y down
};

class WindowToFrame : public ::testing::TestWithParam<MapCase> {};

TEST_P(WindowToFrame, MapsThroughTheScaleAndTheBars) {
  const MapCase& c = GetParam();
  Vector2 got = Input::WindowToFrame(c.point, c.window, {540, 960});
  EXPECT_NEAR(got.x, c.frame.x, 0.01f);
  EXPECT_NEAR(got.y, c.frame.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowToFrame,
    ::testing::Values(MapCase{"sameSize", {540, 960}, {100, 200}, {100, 200}},
                      // Wider: bars of 270 left and right, the frame at its own size between them.
                      MapCase{"wideLeftEdge", {1080, 960}, {270, 0}, {0, 0}},
                      MapCase{"wideRightEdge", {1080, 960}, {810, 960}, {540, 960}},
                      MapCase{"wideOnTheBar", {1080, 960}, {100, 480}, {-170, 480}},
                      // Taller: bars of 480 above and below.
                      MapCase{"tallTopEdge", {540, 1920}, {0, 480}, {0, 0}},
                      MapCase{"tallMiddle", {540, 1920}, {270, 960}, {270, 480}},
                      // Twice the size, no bars; half the size wide, bars above and below.
                      MapCase{"double", {1080, 1920}, {540, 960}, {270, 480}},
                      MapCase{"halfNarrow", {270, 960}, {135, 480}, {270, 480}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowInput, MouseEventsOfAWindowWithoutRendererLandOnFramePixels) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  Input::Reset();
  // A window resized to twice the frame's width: the frame sits in its middle half.
  SDL_Window* w = SDL_CreateWindow("map", 0, 0, 1080, 960, SDL_WINDOW_HIDDEN);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event ev{};
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.windowID = SDL_GetWindowID(w);
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = SDL_PRESSED;
  ev.button.x = 405;  // a quarter into the frame
  ev.button.y = 240;
  ASSERT_EQ(SDL_PushEvent(&ev), 1);
  Input::PumpSdl(540, 960);
  Input::ProcessFrame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // Input positions have y up.
  EXPECT_NEAR(Input::mousePosition().x, 135.f, 0.01f);
  EXPECT_NEAR(Input::mousePosition().y, 960.f - 240.f, 0.01f);
  SDL_DestroyWindow(w);
  Input::Reset();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace lb::testing
