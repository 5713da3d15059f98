#pragma once
// Magnitude spectrum of a stretch of a clip, as the visualisers read it: `out.size()` bins
// from 0 Hz to half the sample rate, each the amplitude of its band (a full-scale sine
// reads about 1 in its bin), after a window that keeps side lobes out of neighbouring bars.
#include "engine/audio/audio_clip.h"

#include <functional>
#include <span>

namespace lb {

enum class FFTWindow { Rectangular, Triangle, Hamming, Hanning, Blackman, BlackmanHarris };

// The window is the 2 × out.size() frames of `channel` that end at `endPosition` (frames
// of the clip), read `step` frames apart (pitch × clip rate / output rate). Frames before
// the clip's start read as silence, or wrap round when `loop` is set. out.size() must be a
// power of two from 64 to 8192; answers false (and leaves zeros) otherwise.
bool ComputeSpectrum(const AudioClipData& clip, double endPosition, double step, bool loop, int channel,
                     FFTWindow window, float gain, std::span<float> out);

// The same over any source of samples (a streamed clip's decoded window): `at(frame,
// channel)` for frames in [0, frames).
using SampleAt = std::function<float(int64_t frame, int channel)>;
bool ComputeSpectrum(int64_t frames, int channels, const SampleAt& at, double endPosition, double step, bool loop,
                     int channel, FFTWindow window, float gain, std::span<float> out);

}  // namespace lb
