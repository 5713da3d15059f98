#pragma once
// What becomes of the game when its display goes away under it.
#include <functional>

namespace lb::render {

// On X11, losing the connection to the display (the server stops, the session ends) ends the
// game at once with a log line and exit code 1; without this, Xlib's own exit ran the
// program's teardown while the game still ran and it crashed. Stored settings are already
// committed every frame. Elsewhere, or once installed, nothing happens.
void WatchDisplayConnection();

// Work that must still be done when the game ends that way (a temporary folder to remove),
// in the order added; the number given back takes it off again.
int AtDisplayLoss(std::function<void()> work);
void ForgetDisplayLoss(int id);

}  // namespace lb::render
