/*
 * Opens the first SDL haptic device on the first call, keeps it for later ones, and plays one
 * rumble per call under a mutex.
 */
#include "engine/platform/haptics.h"

#include <SDL.h>

#include <mutex>

namespace lb {
namespace {
std::mutex gMutex;
SDL_Haptic* gDevice = nullptr;
bool gTried = false;
}  // namespace

bool Haptics::Vibrate(int milliseconds, float strength) {
  std::lock_guard lock(gMutex);
  if (!gTried) {
    // Set before the attempt, so a failed one is not repeated.
    gTried = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
      gDevice = SDL_HapticOpen(0);
      if (gDevice && SDL_HapticRumbleInit(gDevice) != 0) {
        SDL_HapticClose(gDevice);
        gDevice = nullptr;
      }
    }
  }
  return gDevice && SDL_HapticRumblePlay(gDevice, strength, static_cast<Uint32>(milliseconds)) == 0;
}

}  // namespace lb
