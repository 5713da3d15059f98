/*
 * Asks the X server for a single pixel of a window and unpacks it into an opaque Color, or returns
 * clear when the window, X11 or the image is missing.
 */
#include "window_pixels.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lb::test {

Color ShownPixel(SDL_Window* window, int x, int y) {
  SDL_SysWMinfo wm;
  // SDL reads this version before filling wm, so it must be set first.
  SDL_VERSION(&wm.version);
  if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return Color::Clear();
  XImage* img = XGetImage(wm.info.x11.display, wm.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return Color::Clear();
  const unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  // Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0xFF0000 gives 1, 0, 0.
  auto channel = [p](int shift) { return static_cast<float>((p >> shift) & 0xff) / 255.f; };
  return {channel(16), channel(8), channel(0), 1.f};
}

}  // namespace lb::test
