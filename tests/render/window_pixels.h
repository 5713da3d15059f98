#pragma once
// What the X server shows of a window, read back as a player would see it. Kept apart from
// the tests: Xlib's macros (None, Bool, ...) would stand in the way of other headers.
#include "engine/core/math.h"

struct SDL_Window;

namespace lb::test {

// The pixel at (x, y) of the window as shown; clear when it cannot be read (not on X11).
Color ShownPixel(SDL_Window* window, int x, int y);

}  // namespace lb::test
