/*
 * Turns a stretch of audio into amplitude bins with FFTW's real-to-complex transform. The clip
 * form wraps its sample array in an accessor and calls the general form, which resamples 2 × bins
 * frames into a cached plan's input, weights them by the window table, runs the transform and
 * scales the magnitudes. Plans sit in a static map without a lock, and calls of one size share
 * buffers, so calls must not overlap.
 */
#include "engine/audio/spectrum.h"

#include "engine/core/log.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace lb {
namespace {

// FFTW plans are costly to make and not thread safe to create: one per size, game thread only.
struct Plan {
  int n = 0;
  float* in = nullptr;
  fftwf_complex* out = nullptr;
  fftwf_plan plan = nullptr;
  std::vector<float> window;
  FFTWindow windowKind = FFTWindow::Rectangular;
  float windowSum = 0;
  ~Plan() {
    if (plan) fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
  }
};

// x runs from 0 at the first sample to 1 at the last, so n must be above 1; the smallest size used
// here is 128.
float WindowAt(FFTWindow w, int i, int n) {
  const double x = static_cast<double>(i) / (n - 1);
  const double t = 2.0 * std::numbers::pi * x;
  switch (w) {
    case FFTWindow::Rectangular: return 1.0f;
    case FFTWindow::Triangle: return static_cast<float>(1.0 - std::abs(2.0 * x - 1.0));
    case FFTWindow::Hamming: return static_cast<float>(0.54 - 0.46 * std::cos(t));
    case FFTWindow::Hanning: return static_cast<float>(0.5 - 0.5 * std::cos(t));
    case FFTWindow::Blackman: return static_cast<float>(0.42 - 0.5 * std::cos(t) + 0.08 * std::cos(2 * t));
    case FFTWindow::BlackmanHarris:
      return static_cast<float>(0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t));
  }
  return 1.0f;
}

// One window table is kept per size; asking for another kind at that size refills the table and
// its sum.
Plan& PlanFor(int n, FFTWindow w) {
  static std::map<int, std::unique_ptr<Plan>> plans;
  auto& p = plans[n];
  if (!p) {
    p = std::make_unique<Plan>();
    p->n = n;
    p->in = fftwf_alloc_real(static_cast<size_t>(n));
    p->out = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    p->plan = fftwf_plan_dft_r2c_1d(n, p->in, p->out, FFTW_ESTIMATE);
    p->window.clear();
  }
  if (p->window.empty() || p->windowKind != w) {
    p->window.resize(static_cast<size_t>(n));
    p->windowSum = 0;
    for (int i = 0; i < n; ++i) p->windowSum += p->window[static_cast<size_t>(i)] = WindowAt(w, i, n);
    p->windowKind = w;
  }
  return *p;
}

}  // namespace

bool ComputeSpectrum(const AudioClipData& clip, double endPosition, double step, bool loop, int channel,
                     FFTWindow window, float gain, std::span<float> out) {
  const auto* s = clip.samples.data();
  const int ch = clip.channels;
  const int64_t frames = clip.streamed() ? 0 : clip.frames();  // a streamed clip reads through the other form
  return ComputeSpectrum(frames, ch, [s, ch](int64_t f, int c) { return s[f * ch + c]; }, endPosition, step, loop,
                         channel, window, gain, out);
}

bool ComputeSpectrum(int64_t frames, int channels, const SampleAt& at, double endPosition, double step, bool loop,
                     int channel, FFTWindow window, float gain, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  const size_t bins = out.size();
  if (bins < 64 || bins > 8192 || (bins & (bins - 1)) != 0) {
    Log::Error("GetSpectrumData: {0} samples asked for; it must be a power of two from 64 to 8192", bins);
    return false;
  }
  if (frames == 0 || channel < 0) return true;
  // A channel the clip lacks falls back to its last one, so channel 1 of a mono clip reads channel
  // 0.
  const int ch = std::min(channel, channels - 1);
  const int n = static_cast<int>(2 * bins);
  Plan& p = PlanFor(n, window);
  const double end = static_cast<double>(frames);
  for (int i = 0; i < n; ++i) {
    double pos = endPosition - static_cast<double>(n - i) * step;
    // fmod keeps the sign of its input, hence the added length: with end = 10, -3 stays -3 and
    // then becomes 7, while 3 becomes 13 and the outer fmod brings it back to 3.
    if (loop) pos = std::fmod(std::fmod(pos, end) + end, end);
    float v = 0;
    if (pos >= 0 && pos < end) {
      const auto i0 = static_cast<int64_t>(pos);
      const int64_t i1 = std::min(i0 + 1, frames - 1);
      const float frac = static_cast<float>(pos - static_cast<double>(i0));
      const float a = at(i0, ch);
      const float b = at(i1, ch);
      v = a + (b - a) * frac;
    }
    p.in[i] = v * gain * p.window[static_cast<size_t>(i)];
  }
  fftwf_execute(p.plan);
  // A full-scale sine centred on a bin reaches half the window sum there: with 128 rectangular
  // samples that is 64, and 64 × 2 / 128 gives 1.
  const float norm = p.windowSum > 0 ? 2.0f / p.windowSum : 0.0f;
  // The transform yields bins + 1 values; the topmost, at half the sample rate, is left out.
  for (size_t k = 0; k < bins; ++k) out[k] = std::hypot(p.out[k][0], p.out[k][1]) * norm;
  return true;
}

}  // namespace lb
