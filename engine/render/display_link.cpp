#include "engine/render/display_link.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

#if LB_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace lb::render {

#if LB_HAVE_X11
namespace {
int OnDisplayLost(Display*) {
  Log::Error("Render: the connection to the display is lost; the game ends");
  std::fflush(nullptr);
  // Xlib's exit would run the program's teardown under a game that is still running.
  _exit(1);
}
}  // namespace
#endif

void WatchDisplayConnection() {
#if LB_HAVE_X11
  static bool installed = false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (installed || !driver || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(OnDisplayLost);
  installed = true;
#endif
}

}  // namespace lb::render
