#pragma once
// Small building blocks of the synthesizer: oscillators, filters, envelopes, noise, reverb.
#include <cmath>
#include <cstdint>
#include <vector>

namespace lb::synth {

constexpr double kPi = 3.14159265358979323846;

inline double MidiHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Band-limited step correction so saw and square waves do not alias audibly.
inline double PolyBlep(double t, double dt) {
  if (t < dt) { t /= dt; return t + t - t * t - 1.0; }
  if (t > 1.0 - dt) { t = (t - 1.0) / dt; return t * t + t + t + 1.0; }
  return 0.0;
}

struct Saw {
  double phase = 0;
  double Next(double hz, int rate) {
    double dt = hz / rate;
    double v = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
};

struct Square {
  double phase = 0;
  double Next(double hz, int rate, double width = 0.5) {
    double dt = hz / rate;
    double v = phase < width ? 1.0 : -1.0;
    v += PolyBlep(phase, dt);
    double p2 = phase + 1.0 - width;
    if (p2 >= 1.0) p2 -= 1.0;
    v -= PolyBlep(p2, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    return v;
  }
};

// Deterministic white noise.
struct Noise {
  uint32_t s = 22222;
  double Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<double>(s) / 2147483648.0 - 1.0;
  }
};

// RBJ biquad; coefficients are set per block by the caller when they move.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  void Set(int type, double hz, double q, int rate) {  // 0 lowpass, 1 highpass, 2 bandpass
    hz = std::fmin(hz, rate * 0.45);
    double w = 2 * kPi * hz / rate, c = std::cos(w), s = std::sin(w), al = s / (2 * q);
    double a0 = 1 + al;
    if (type == 0) { b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; }
    else if (type == 1) { b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; }
    else { b0 = al; b1 = 0; b2 = -al; }
    a1 = -2 * c; a2 = 1 - al;
    b0 /= a0; b1 /= a0; b2 /= a0; a1 /= a0; a2 /= a0;
  }
  double Next(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// Attack-decay-sustain-release, in seconds; `gate` is how long the key is held.
inline double Adsr(double t, double gate, double a, double d, double s, double r) {
  double level;
  if (t < a) level = t / a;
  else if (t < a + d) level = 1.0 - (1.0 - s) * (t - a) / d;
  else level = s;
  if (t > gate) {
    double held = gate < a ? gate / a : (gate < a + d ? 1.0 - (1.0 - s) * (gate - a) / d : s);
    double k = 1.0 - (t - gate) / r;
    return k > 0 ? held * k : 0.0;
  }
  return level;
}

// A compact Schroeder-style reverb: parallel damped combs into series all-passes.
class Reverb {
public:
  Reverb(int rate, double spread);
  void Process(const float* in, float* out, size_t n);

private:
  struct Comb { std::vector<float> buf; size_t i = 0; float store = 0; };
  struct Allpass { std::vector<float> buf; size_t i = 0; };
  std::vector<Comb> combs_;
  std::vector<Allpass> allpasses_;
};

}  // namespace lb::synth
