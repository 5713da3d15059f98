/*
 * Plays an arrangement into stereo samples and masters the result. The voices add their sound into
 * two buses, one for drums and one for music; the music bus is then lowered around the kicks, and
 * both are summed with a reverb fed from their sends. Drum voices have to run before the ducking
 * because they note where the kicks start. The noise source is shared, so the order of the voices
 * decides which noise they get. Mastering sets loudness and fades last.
 */
#include "tools/synth/render.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/dsp.h"

namespace lb::synth {

// The delays are counted in samples at 44100 Hz and scaled to the real rate: 1116 becomes 1214 at
// 48000. No buffer may come out empty, since Process reads its first element.
Reverb::Reverb(int rate, double spread) {
  const int combMs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  const int apMs[] = {556, 441, 341, 225};
  double k = rate / 44100.0;
  for (int c : combMs) {
    Comb comb;
    comb.buf.assign(static_cast<size_t>((c + spread) * k), 0.0f);
    combs_.push_back(std::move(comb));
  }
  for (int a : apMs) {
    Allpass ap;
    ap.buf.assign(static_cast<size_t>((a + spread) * k), 0.0f);
    allpasses_.push_back(std::move(ap));
  }
}

// Adds the reverb on top of what is already in out. The delay lines keep their contents between
// calls, so one object serves one continuous signal.
void Reverb::Process(const float* in, float* out, size_t n) {
  const float feedback = 0.82f, damp = 0.3f;
  for (size_t s = 0; s < n; ++s) {
    float x = in[s] * 0.05f, acc = 0;
    for (auto& c : combs_) {
      float y = c.buf[c.i];
      // The stored value is a low-pass of the comb's output, so high tones die away sooner than
      // low ones as the sound goes round the delay.
      c.store = y * (1 - damp) + c.store * damp;
      c.buf[c.i] = x + c.store * feedback;
      if (++c.i == c.buf.size()) c.i = 0;
      acc += y;
    }
    for (auto& a : allpasses_) {
      float b = a.buf[a.i];
      a.buf[a.i] = acc + b * 0.5f;
      acc = b - acc;
      if (++a.i == a.buf.size()) a.i = 0;
    }
    out[s] += acc;
  }
}

namespace {

// Two dry channels and a mono feed for the reverb. Add drops samples beyond the end, so voices
// that use it need not check their tails. At pan 0 both sides get about 0.71 of the value.
struct Bus {
  std::vector<float> l, r, send;
  explicit Bus(size_t n) : l(n, 0), r(n, 0), send(n, 0) {}
  void Add(size_t i, double v, double pan, double sendAmt) {
    if (i >= l.size()) return;
    // Constant-power pan, -1 left .. 1 right.
    double a = (pan + 1) * kPi / 4;
    l[i] += static_cast<float>(v * std::cos(a));
    r[i] += static_cast<float>(v * std::sin(a));
    send[i] += static_cast<float>(v * sendAmt);
  }
};

class Renderer {
public:
  // Members are built in the order they are declared, so n_ must stay ahead of the buses sized
  // from it. The recipe and arrangement are kept by reference and must outlive the renderer.
  Renderer(const Recipe& r, const Arrangement& a, int rate, double tail)
      : r_(r), a_(a), rate_(rate), n_(static_cast<size_t>((a.Seconds() + tail) * rate)), drums_(n_), music_(n_) {}

  Stereo Run() {
    for (const auto& h : a_.drums) DrumVoice(h);
    for (const auto& n : a_.bass) BassVoice(n);
    for (const auto& n : a_.pad) PadVoice(n);
    for (const auto& n : a_.arp) ArpVoice(n);
    for (const auto& n : a_.lead) LeadVoice(n);
    for (const auto& s : a_.risers) Riser(s);
    Duck();
    return Mix();
  }

private:
  size_t At(double seconds) const { return static_cast<size_t>(std::max(0.0, seconds) * rate_); }
  double T(int step) const { return a_.StepTime(step); }
  bool InChorus(int step) const {
    for (const auto& s : a_.sections)
      if (step >= s.startStep && step < s.endStep) return s.kind == SectionKind::Chorus;
    return false;
  }

  void DrumVoice(const DrumHit& h) {
    size_t start = At(T(h.step));
    double v = h.vel;
    switch (h.drum) {
      case Drum::Kick: {
        // The pitch falls from 178 Hz towards 48, so the phase is summed sample by sample;
        // multiplying the current pitch by the time would give the wrong tone.
        double ph = 0;
        for (size_t i = 0; i < At(0.45); ++i) {
          double t = static_cast<double>(i) / rate_;
          double hz = 48 + 130 * std::exp(-t * 28);
          ph += hz / rate_;
          double s = std::sin(2 * kPi * ph) * std::exp(-t * 5.5) + 0.3 * std::exp(-t * 300);
          drums_.Add(start + i, 0.9 * v * s, 0, 0.02);
        }
        kicks_.push_back(start);
        break;
      }
      case Drum::Snare: {
        Biquad hp;
        hp.Set(1, 900, 0.7, rate_);
        double ph = 0;
        for (size_t i = 0; i < At(0.3); ++i) {
          double t = static_cast<double>(i) / rate_;
          ph += (185 + 40 * std::exp(-t * 40)) / rate_;
          double s = 0.45 * std::sin(2 * kPi * ph) * std::exp(-t * 25) + 0.6 * hp.Next(noise_.Next()) * std::exp(-t * 16);
          drums_.Add(start + i, 0.6 * v * s, 0.1, 0.25);
        }
        break;
      }
      case Drum::Clap: {
        Biquad bp;
        bp.Set(2, 1400, 1.2, rate_);
        for (size_t i = 0; i < At(0.35); ++i) {
          double t = static_cast<double>(i) / rate_;
          double env = 0;
          // Three bursts start at 0, 11 and 22 ms, and the loudest counts. The first has fallen to
          // about 0.27 when the second lifts the envelope back to 1; the last decays slowly and
          // forms the tail.
          for (double o : {0.0, 0.011, 0.022}) if (t >= o) env = std::max(env, std::exp(-(t - o) * (o < 0.02 ? 120 : 14)));
          drums_.Add(start + i, 0.9 * v * bp.Next(noise_.Next()) * env, -0.1, 0.35);
        }
        break;
      }
      case Drum::HatClosed:
      case Drum::HatOpen: {
        Biquad hp;
        hp.Set(1, 7500, 0.8, rate_);
        bool open = h.drum == Drum::HatOpen;
        double decay = open ? 9 : 55;
        for (size_t i = 0; i < At(open ? 0.35 : 0.09); ++i) {
          double t = static_cast<double>(i) / rate_;
          drums_.Add(start + i, 0.35 * v * hp.Next(noise_.Next()) * std::exp(-t * decay), 0.35, 0.08);
        }
        break;
      }
      case Drum::Crash: {
        Biquad hp;
        hp.Set(1, 4500, 0.6, rate_);
        Square m1, m2;
        for (size_t i = 0; i < At(2.2); ++i) {
          double t = static_cast<double>(i) / rate_;
          double metal = 0.15 * (m1.Next(587, rate_) * m2.Next(845, rate_));
          drums_.Add(start + i, 0.3 * v * hp.Next(noise_.Next() + metal) * std::exp(-t * 2.2), -0.4, 0.3);
        }
        break;
      }
    }
  }

  void BassVoice(const Note& n) {
    size_t start = At(T(n.step));
    double gate = n.length * a_.stepSeconds * 0.9;
    double hz = MidiHz(n.midi);
    Saw saw;
    Square sub;
    Biquad lp;
    size_t len = At(gate + 0.08);
    for (size_t i = 0; i < len; ++i) {
      double t = static_cast<double>(i) / rate_;
      // The cutoff is refreshed every 32 samples to spare the trigonometry in Set, which leaves
      // the filter's memory alone. At full velocity it falls from 1720 Hz towards 220.
      if (i % 32 == 0) lp.Set(0, 220 + 1500 * n.vel * std::exp(-t * 9), 1.1, rate_);
      double s = lp.Next(0.6 * saw.Next(hz, rate_) + 0.5 * sub.Next(hz * 0.5, rate_));
      music_.Add(start + i, 0.42 * n.vel * s * Adsr(t, gate, 0.004, 0.1, 0.7, 0.06), 0, 0.0);
    }
  }

  void PadVoice(const Note& n) {
    size_t start = At(T(n.step));
    double gate = n.length * a_.stepSeconds;
    double hz = MidiHz(n.midi);
    bool chorus = InChorus(n.step);
    Saw s1, s2, s3;
    // Different starting phases keep the three waves from jumping together. The first two are
    // detuned by 0.4 percent either way, one for each side, and the third adds roughly an octave
    // above to both.
    s2.phase = 0.33;
    s3.phase = 0.66;
    Biquad lpL, lpR;
    double cutoff = chorus ? 3200 : 1500;
    lpL.Set(0, cutoff, 0.7, rate_);
    lpR.Set(0, cutoff * 1.1, 0.7, rate_);
    size_t len = At(gate + 0.5);
    for (size_t i = 0; i < len; ++i) {
      double t = static_cast<double>(i) / rate_;
      double env = Adsr(t, gate, chorus ? 0.02 : 0.25, 0.4, 0.8, 0.5);
      double a = s1.Next(hz * 0.996, rate_), b = s2.Next(hz * 1.004, rate_), c = s3.Next(hz * 2.001, rate_);
      double l = lpL.Next(a + 0.5 * c), r = lpR.Next(b + 0.5 * c);
      double v = 0.085 * n.vel * env;
      size_t k = start + i;
      // The two sides carry different signals, so this goes around Add and needs its own bounds
      // check.
      if (k < n_) {
        music_.l[k] += static_cast<float>(v * l);
        music_.r[k] += static_cast<float>(v * r);
        music_.send[k] += static_cast<float>(v * 0.5 * (l + r) * 0.6);
      }
    }
  }

  void ArpVoice(const Note& n) {
    size_t start = At(T(n.step));
    double hz = MidiHz(n.midi + 12);
    Square sq;
    Biquad lp;
    for (size_t i = 0; i < At(0.22); ++i) {
      double t = static_cast<double>(i) / rate_;
      if (i % 32 == 0) lp.Set(0, 600 + 5000 * std::exp(-t * 25), 0.9, rate_);
      double s = lp.Next(sq.Next(hz, rate_, 0.3)) * std::exp(-t * 14);
      music_.Add(start + i, 0.07 * n.vel * s, (n.step % 2 ? 0.5 : -0.5), 0.4);
    }
  }

  void LeadVoice(const Note& n) {
    size_t start = At(T(n.step));
    double gate = n.length * a_.stepSeconds * (n.held ? 1.0 : 0.85);
    double hz = MidiHz(n.midi);
    Square sq;
    Saw saw, saw2;
    Biquad lp;
    size_t len = At(gate + 0.25);
    for (size_t i = 0; i < len; ++i) {
      double t = static_cast<double>(i) / rate_;
      // Vibrato fades in on longer notes, as a singer would.
      double vib = 1.0 + 0.006 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, std::max(0.0, (t - 0.25) * 3));
      double f = hz * vib, s;
      if (r_.leadWave == "saw") s = 0.6 * saw.Next(f, rate_) + 0.4 * saw2.Next(f * 1.005, rate_);
      else if (r_.leadWave == "pluck") s = sq.Next(f, rate_, 0.25) * std::exp(-t * 3.5);
      else s = sq.Next(f, rate_, 0.42 + 0.06 * std::sin(2 * kPi * 0.7 * t));
      if (i % 32 == 0) lp.Set(0, 1200 + 3500 * n.vel * std::exp(-t * 4), 0.9, rate_);
      double env = Adsr(t, gate, 0.008, 0.15, 0.75, 0.18);
      double v = 0.13 * n.vel * lp.Next(s) * env;
      music_.Add(start + i, v, 0.1, 0.45);
      // A dotted-eighth echo, panned away from the dry note.
      size_t echo = start + i + At(a_.stepSeconds * 3);
      music_.Add(echo, v * 0.28, -0.6, 0.2);
    }
  }

  void Riser(const SectionSpan& s) {
    // The sweep stops four steps before the section ends. In a section of four steps or fewer the
    // end is not after the start, so the loop is skipped and f never divides by zero.
    size_t start = At(T(s.startStep)), end = At(T(s.endStep - 4));
    Biquad bp;
    for (size_t i = start; i < end && i < n_; ++i) {
      double f = static_cast<double>(i - start) / static_cast<double>(end - start);
      if ((i - start) % 32 == 0) bp.Set(2, 300 + 7000 * f * f, 1.5, rate_);
      music_.Add(i, 0.25 * f * f * bp.Next(noise_.Next()), std::sin(f * 12) * 0.5, 0.5);
    }
  }

  // Kicks push the music bus down a little in the choruses: the pumping of dance music.
  void Duck() {
    std::vector<float> gain(n_, 1.0f);
    for (size_t k : kicks_) {
      // Turns the sample position back into a step. Adding a half rounds to the nearest, and a
      // swing of 0.3 still lands right: step 9 sits at 9.3, and 9.8 truncates to 9.
      int step = static_cast<int>(static_cast<double>(k) / rate_ / a_.stepSeconds + 0.5);
      double depth = InChorus(step) ? 0.45 : 0.2;
      for (size_t i = 0; i < At(0.25) && k + i < n_; ++i) {
        double t = static_cast<double>(i) / rate_;
        // Taking the minimum keeps overlapping dips from adding up. In a chorus the gain starts at
        // 0.55 and is back to about 0.99 after 0.25 s.
        gain[k + i] = std::min(gain[k + i], static_cast<float>(1.0 - depth * std::exp(-t * 14)));
      }
    }
    for (size_t i = 0; i < n_; ++i) {
      music_.l[i] *= gain[i];
      music_.r[i] *= gain[i];
    }
  }

  Stereo Mix() {
    Stereo out;
    out.rate = rate_;
    out.left.assign(n_, 0);
    out.right.assign(n_, 0);
    std::vector<float> send(n_);
    for (size_t i = 0; i < n_; ++i) {
      out.left[i] = drums_.l[i] + music_.l[i];
      out.right[i] = drums_.r[i] + music_.r[i];
      send[i] = drums_.send[i] + music_.send[i];
    }
    // Both reverbs take the same mono send; the 23 samples of spread make the right tail differ
    // from the left, which gives it width.
    Reverb rl(rate_, 0), rr(rate_, 23);
    rl.Process(send.data(), out.left.data(), n_);
    rr.Process(send.data(), out.right.data(), n_);
    return out;
  }

  const Recipe& r_;
  const Arrangement& a_;
  int rate_;
  size_t n_;
  Bus drums_, music_;
  Noise noise_;
  std::vector<size_t> kicks_;
};

}  // namespace

void Master(Stereo& s, float targetRms) {
  double sum = 0;
  for (size_t i = 0; i < s.Frames(); ++i) sum += s.left[i] * s.left[i] + s.right[i] * s.right[i];
  double rms = std::sqrt(sum / std::max<size_t>(1, 2 * s.Frames()));
  // Near silence the gain stays 1, which avoids a division by zero and does not blow up faint
  // noise.
  double gain = rms > 1e-9 ? targetRms / rms : 1.0;
  // Gentle saturation keeps peaks under full scale without a hard clip.
  auto shape = [](double x) { return std::tanh(x * 1.1) / std::tanh(1.1) * 0.9; };
  for (size_t i = 0; i < s.Frames(); ++i) {
    s.left[i] = static_cast<float>(shape(s.left[i] * gain));
    s.right[i] = static_cast<float>(shape(s.right[i] * gain));
  }
  // Short fades at both ends: no click on the first or the last sample.
  size_t fade = std::min<size_t>(s.Frames() / 2, static_cast<size_t>(s.rate / 200));
  // The fade lasts 1/200 s, 220 samples at 44100, and is capped at half the length so the two do
  // not overlap. At i = 0 the factor is 0, so the first and last samples are silent.
  for (size_t i = 0; i < fade; ++i) {
    float g = static_cast<float>(i) / static_cast<float>(fade);
    s.left[i] *= g;
    s.right[i] *= g;
    s.left[s.Frames() - 1 - i] *= g;
    s.right[s.Frames() - 1 - i] *= g;
  }
}

// The extra tail gives releases and reverb room to ring out after the last step.
Stereo Render(const Recipe& recipe, const Arrangement& a, int rate, double tailSeconds) {
  Renderer r(recipe, a, rate, tailSeconds);
  Stereo s = r.Run();
  Master(s, 0.14f);
  return s;
}

}  // namespace lb::synth
