/*
 * Keeps a list of last-minute jobs and installs an Xlib handler that runs them, flushes output and
 * leaves the process.
 */
#include "engine/render/display_link.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/log.h"

#if LB_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace lb::render {

namespace {
std::vector<std::pair<int, std::function<void()>>>& Pending() {
  static std::vector<std::pair<int, std::function<void()>>> pending;
  return pending;
}
}  // namespace

int AtDisplayLoss(std::function<void()> work) {
  // Ids start at 1 and are not reused, so an old id cannot remove newer work.
  static int next = 0;
  Pending().emplace_back(++next, std::move(work));
  return next;
}

void ForgetDisplayLoss(int id) { std::erase_if(Pending(), [id](const auto& p) { return p.first == id; }); }

#if LB_HAVE_X11
namespace {
int OnDisplayLost(Display*) {
  Log::Error("Render: the connection to the display is lost; the game ends");
  // Work must not add or forget entries, as this loop is walking the vector.
  for (auto& [id, work] : Pending()) work();
  // _exit does not flush stdio, so the log line could be lost without this.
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
  // The driver is null until SDL video starts; such a call installs nothing and may be repeated.
  if (installed || !driver || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(OnDisplayLost);
  installed = true;
#endif
}

}  // namespace lb::render
