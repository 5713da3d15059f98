/*
 * Synthesizes each effect as a mono float buffer by mixing simple tones and noise. MakeEffects
 * passes each recipe through its local add helper, which allocates a silent buffer, lets the
 * recipe draw into it, normalizes the result and appends it under its name. The voice functions
 * add to what is already there and stop at the buffer's end, so notes may overlap and tails may be
 * cut. Because of the final scaling, amplitudes in a recipe matter only relative to each other.
 * The sequence of add calls is the order of the returned list.
 */
#include "tools/synth/sfx.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/synth/dsp.h"
#include "game/core/asset_names.h"

namespace lb::synth {
namespace {

using Buf = std::vector<float>;

// Must start at zero, since the voices accumulate with +=. A fractional sample count is rounded
// down.
Buf Make(int rate, double seconds) { return Buf(static_cast<size_t>(seconds * rate), 0.0f); }

// A bell-like tone: a few inharmonic partials with their own decays.
void Bell(Buf& b, int rate, double at, double hz, double amp, double decay) {
  // Each row holds a frequency ratio, a level and a decay multiplier. For a 1000 Hz bell the
  // second partial sounds at 2000 Hz, at half level, fading 1.6 times as fast.
  const double partials[][3] = {{1, 1, 1}, {2.0, 0.5, 1.6}, {3.01, 0.25, 2.4}, {4.17, 0.12, 3.2}};
  size_t s0 = static_cast<size_t>(at * rate);
  for (size_t i = s0; i < b.size(); ++i) {
    double t = static_cast<double>(i - s0) / rate, v = 0;
    for (const auto& p : partials) v += p[1] * std::sin(2 * kPi * hz * p[0] * t) * std::exp(-t * decay * p[2]);
    // The ramp reaches full level after 2.5 ms; it softens the onset, which would otherwise click.
    b[i] += static_cast<float>(amp * v * std::min(1.0, t * 400));
  }
}

void Blip(Buf& b, int rate, double at, double len, double hz, double amp, double width = 0.5) {
  Square sq;
  Biquad lp;
  lp.Set(0, 4000, 0.7, rate);
  size_t s0 = static_cast<size_t>(at * rate), n = static_cast<size_t>(len * rate);
  for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    // Dividing by len makes the fade fit the note: whatever its length, the level has dropped to
    // exp(-6), about 0.25%, at the end.
    double env = std::min(1.0, t * 500) * std::exp(-t * 6 / len);
    b[s0 + i] += static_cast<float>(amp * env * lp.Next(sq.Next(hz, rate, width)));
  }
}

void Sweep(Buf& b, int rate, double at, double len, double f0, double f1, double amp) {
  Noise nz;
  Biquad bp;
  size_t s0 = static_cast<size_t>(at * rate), n = static_cast<size_t>(len * rate);
  for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    double f = static_cast<double>(i) / static_cast<double>(n);
    // The glide is geometric, so equal times cover equal musical intervals: halfway from 400 to
    // 5000 Hz it is at about 1414 Hz. Both ends must be above zero. Updating every 16 samples
    // saves work, and i = 0 sets the filter up before its first sample.
    if (i % 16 == 0) bp.Set(2, f0 * std::pow(f1 / f0, f), 2.0, rate);
    double env = std::sin(kPi * f);
    b[s0 + i] += static_cast<float>(amp * env * bp.Next(nz.Next()));
  }
}

void Brass(Buf& b, int rate, double at, double len, double hz, double amp) {
  Saw s1, s2;
  Biquad lp;
  // The extra 0.3 s matches the last Adsr argument below; change both together or the note's tail
  // is cut.
  size_t s0 = static_cast<size_t>(at * rate), n = static_cast<size_t>((len + 0.3) * rate);
  for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    // The filter frequency starts at 800 Hz, peaks near 3450 Hz after about 83 ms, then sinks back
    // towards 800.
    if (i % 32 == 0) lp.Set(0, 800 + 3000 * std::min(1.0, t * 12) * std::exp(-t * 1.5), 0.8, rate);
    double env = Adsr(t, len, 0.03, 0.2, 0.7, 0.3);
    // The second saw is 0.6% sharp, so the pair beats slowly: about 3 times a second at 523.25 Hz.
    b[s0 + i] += static_cast<float>(amp * env * lp.Next(s1.Next(hz, rate) + s2.Next(hz * 1.006, rate)));
  }
}

void Normalize(Buf& b, float peak) {
  float m = 0;
  for (float v : b) m = std::max(m, std::fabs(v));
  // An all-zero buffer is left alone, which avoids dividing by zero.
  if (m > 0)
    for (float& v : b) v = v / m * peak;
  // Fade the very end so no effect stops on a click.
  size_t fade = std::min<size_t>(b.size(), 220);
  // Walks backwards from the last sample, which becomes exactly zero. 220 samples are about 5 ms
  // at 44100 Hz; a shorter buffer is faded over its whole length.
  for (size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

}  // namespace

std::vector<Effect> MakeEffects(int rate) {
  std::vector<Effect> fx;
  auto add = [&](const char* name, double seconds, float peak, const std::function<void(Buf&)>& draw) {
    Buf b = Make(rate, seconds);
    draw(b);
    Normalize(b, peak);
    fx.push_back({name, std::move(b)});
  };
  const double C6 = 1046.5, E6 = 1318.5, G6 = 1568.0, C7 = 2093.0;
  add(asset_names::kSoundBack, 0.18, 0.6f, [&](Buf& b) {
    Blip(b, rate, 0, 0.07, 880, 1, 0.3);
    Blip(b, rate, 0.07, 0.1, 587, 1, 0.3);
  });
  add(asset_names::kSoundReviveCountdown, 0.25, 0.7f, [&](Buf& b) {
    Bell(b, rate, 0, 1200, 0.7, 18);
    Blip(b, rate, 0, 0.03, 2400, 0.3, 0.5);
  });
  add(asset_names::kSoundBigSwitch, 0.4, 0.55f, [&](Buf& b) { Sweep(b, rate, 0, 0.38, 400, 5000, 1); });
  add(asset_names::kSoundSmallSwitch, 0.12, 0.5f, [&](Buf& b) {
    for (size_t i = 0; i < b.size(); ++i) {
      double t = static_cast<double>(i) / rate;
      // The pitch heard is the derivative of the phase, 900 - 4000t, so it falls from 900 Hz to
      // about 420 Hz at 0.12 s. This assigns instead of adding, so any extra voice has to be drawn
      // after the loop.
      b[i] = static_cast<float>(std::sin(2 * kPi * (900 - 2000 * t) * t) * std::exp(-t * 40));
    }
  });
  add("oneStar", 0.9, 0.7f, [&](Buf& b) { Bell(b, rate, 0, C6, 1, 4); });
  add("twoStar", 1.0, 0.7f, [&](Buf& b) {
    Bell(b, rate, 0, C6, 0.8, 4);
    Bell(b, rate, 0.1, E6, 0.9, 4);
  });
  add("threeStar", 1.3, 0.75f, [&](Buf& b) {
    Bell(b, rate, 0, C6, 0.7, 4);
    Bell(b, rate, 0.1, E6, 0.8, 4);
    Bell(b, rate, 0.2, G6, 0.9, 3.5);
    Bell(b, rate, 0.3, C7, 0.5, 3);
  });
  add(asset_names::kSoundButtonClick, 0.07, 0.6f, [&](Buf& b) {
    Noise nz;
    Biquad bp;
    bp.Set(2, 3000, 1.5, rate);
    for (size_t i = 0; i < b.size(); ++i) {
      double t = static_cast<double>(i) / rate;
      b[i] = static_cast<float>((bp.Next(nz.Next()) * 0.7 + 0.5 * std::sin(2 * kPi * 1500 * t)) * std::exp(-t * 90));
    }
  });
  add(asset_names::kSoundReward, 1.2, 0.75f, [&](Buf& b) {
    const double notes[] = {C6 / 2, E6 / 2, G6 / 2, C6, E6};
    for (int i = 0; i < 5; ++i) Bell(b, rate, i * 0.07, notes[i], 0.8, 3.5);
    Sweep(b, rate, 0.3, 0.8, 3000, 9000, 0.2);
  });
  add(asset_names::kSoundVictory, 2.2, 0.8f, [&](Buf& b) {
    Brass(b, rate, 0.0, 0.14, 523.25, 0.5);
    Brass(b, rate, 0.16, 0.14, 659.25, 0.5);
    Brass(b, rate, 0.32, 0.14, 783.99, 0.5);
    for (double hz : {523.25, 659.25, 783.99, 1046.5}) Brass(b, rate, 0.5, 1.2, hz, 0.3);
    Bell(b, rate, 0.5, C7, 0.3, 2);
  });
  add(asset_names::kSoundFailure, 1.8, 0.7f, [&](Buf& b) {
    Brass(b, rate, 0.0, 0.3, 392.0, 0.5);
    Brass(b, rate, 0.35, 0.3, 349.23, 0.5);
    Brass(b, rate, 0.7, 0.3, 311.13, 0.5);
    // This note would last until 1.85 s; the 1.8 s buffer cuts it and the fade in Normalize closes
    // it.
    Brass(b, rate, 1.05, 0.5, 261.63, 0.5);
  });
  add(asset_names::kSoundCoinCollect, 0.3, 0.55f, [&](Buf& b) {
    Blip(b, rate, 0, 0.06, 987.77, 0.8, 0.5);
    Blip(b, rate, 0.06, 0.22, 1318.5, 0.8, 0.5);
  });
  add(asset_names::kSoundCoinGain, 0.9, 0.6f, [&](Buf& b) {
    for (int i = 0; i < 8; ++i) {
      Blip(b, rate, i * 0.07, 0.05, 987.77, 0.5, 0.5);
      // Each of the eight pairs answers 40 ms later with a higher note that climbs 2% of 1318.5 Hz
      // per step, reaching about 1503 Hz on the last.
      Blip(b, rate, i * 0.07 + 0.04, 0.12, 1318.5 * (1 + 0.02 * i), 0.5, 0.5);
    }
  });
  add(asset_names::kSoundCoinAppear, 0.5, 0.55f, [&](Buf& b) {
    for (int i = 0; i < 6; ++i) Bell(b, rate, i * 0.05, 1500 + 300 * i, 0.4, 9);
  });
  add(asset_names::kSoundRewardProgress, 0.14, 0.5f, [&](Buf& b) {
    for (size_t i = 0; i < b.size(); ++i) {
      double t = static_cast<double>(i) / rate;
      // Here the derivative is 700 + 8000t, a rise from 700 Hz to about 1820 Hz at 0.14 s.
      b[i] = static_cast<float>(std::sin(2 * kPi * (700 + 4000 * t) * t) * std::exp(-t * 25));
    }
  });
  add(asset_names::kSoundGreenDot, 0.6, 0.65f, [&](Buf& b) { Bell(b, rate, 0, 1760, 1, 6); });
  return fx;
}

}  // namespace lb::synth
