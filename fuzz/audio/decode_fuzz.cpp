// Downloaded and cached songs reach the decoder as untrusted bytes: it must refuse or
// decode them, never crash.
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    lb::Log::SetStderr(false);
    return true;
  }();
  (void)quiet;
  std::string error;
  lb::AudioDecodeOptions options;
  options.targetFrequency = 0;  // the decoder, not the resampler, is under test
  auto clip = lb::AudioClip::Decode("fuzz", {data, size}, options, error);
  if (clip && clip->channels() < 1) __builtin_trap();
  return 0;
}
