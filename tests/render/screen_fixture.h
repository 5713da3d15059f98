#pragma once
// Every screen test: a simulated engine and a 1080 x 1920 offscreen frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/render_device.h"

namespace lb::testing {

class ScreenTest : public ::testing::Test {
public:
  static bool Near(Color a, Color b, float tol = 0.03f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
  }

protected:
  void SetUp() override {
    Input::Reset();
    engine_ = std::make_unique<Engine>(EngineConfig{.simulated = true, .frameDt = 1.0 / 60.0});
    ASSERT_TRUE(render::UseOffscreen(width_, height_));
  }
  void TearDown() override {
    engine_.reset();
    render::Close();
    Input::Reset();
  }
  void Frames(int n = 1) { engine_->RunFrames(n); }
  // Pixels are read with y measured from the top, like the picture file.
  static Color Pixel(int x, int y) { return render::ReadPixel(x, y); }
  int width_ = 1080, height_ = 1920;
  std::unique_ptr<Engine> engine_;
};

}  // namespace lb::testing
