// "lanebeat window-demo": the render demo scene in a real window on the real clock; the
// mouse is a touch (the button presses, the language panel scrolls). Closing the window ends it.
#include <cstdio>

#include "app/commands.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_device.h"

void BuildRenderDemoScene();

namespace {
int WindowDemo(int /*argc*/, char** /*argv*/) {
  lb::Engine engine(lb::EngineConfig{.simulated = false});
  if (!lb::render::OpenWindow("lanebeat", 540, 960)) {
    std::fprintf(stderr, "window-demo: no window could be opened (is there a display?)\n");
    return 1;
  }
  lb::Application::SetTargetFrameRate(60);
  BuildRenderDemoScene();
  int code = engine.Run();
  lb::render::Close();
  return code;
}
}  // namespace

LB_COMMAND("window-demo", WindowDemo);
