#pragma once
// Internal to engine/audio: the one mixer and the game-thread side of its command queue.
#include "engine/audio/mixer.h"

#include <cstdint>

namespace lb::audio_detail {

Mixer& TheMixer();
// Gives the command the next sequence number and queues it; answers that number.
uint64_t Send(MixCommand&& cmd);
// Player slots; kInvalidSlot when every slot is taken.
constexpr uint32_t kInvalidSlot = 0xffffffffu;
uint32_t AcquireSlot();
void ReleaseSlot(uint32_t slot);
// Mixes with the engine's frame step (and finishes a recording at engine shutdown).
void EnsureFrameHook();

}  // namespace lb::audio_detail
