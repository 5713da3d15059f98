#pragma once
// How the desktop native host's ads look: a full-screen card over the paused game with a
// short countdown, a banner strip at the bottom, and notices as toasts.
#include "engine/platform/desktop_native_host.h"

namespace AdCard {

// Hands the card to the native host in use (when it is the desktop host).
void Install();

}  // namespace AdCard
