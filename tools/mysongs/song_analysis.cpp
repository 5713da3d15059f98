#include "tools/mysongs/song_analysis.h"

#include <aubio/aubio.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace lb::mysongs {
namespace {

struct AubioDeleter {
  void operator()(aubio_tempo_t* t) const { del_aubio_tempo(t); }
  void operator()(aubio_onset_t* o) const { del_aubio_onset(o); }
  void operator()(fvec_t* v) const { del_fvec(v); }
};
template <class T>
using AubioPtr = std::unique_ptr<T, AubioDeleter>;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

float Percentile(std::vector<float> v, double p) {
  if (v.empty()) return -120.f;
  size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1)));
  std::nth_element(v.begin(), v.begin() + k, v.end());
  return v[k];
}

// The pulse: the lag whose autocorrelation of the onset function is strongest, leaning to
// tempos near 120 a minute so that a half or a double of the beat rarely wins.
double PulsePeriod(const std::vector<double>& o, double hopSec) {
  const long minLag = long(0.25 / hopSec), maxLag = long(1.5 / hopSec);
  if (long(o.size()) < 3 * maxLag) return 0;
  auto r = [&](long lag) {
    double sum = 0;
    for (size_t i = size_t(lag); i < o.size(); ++i) sum += o[i] * o[i - size_t(lag)];
    return sum / double(o.size() - size_t(lag));
  };
  std::vector<double> ac(size_t(2 * maxLag + 2), 0.0);
  for (long lag = minLag; lag <= 2 * maxLag + 1 && lag < long(o.size()); ++lag) ac[size_t(lag)] = r(lag);
  double best = 0;
  long bestLag = 0;
  for (long lag = minLag; lag <= maxLag; ++lag) {
    const double octaves = std::log2(double(lag) * hopSec / 0.5);
    const double score = std::exp(-0.5 * octaves * octaves) * (ac[size_t(lag)] + 0.5 * ac[size_t(2 * lag)]);
    if (score > best) best = score, bestLag = lag;
  }
  // Fast songs show their strongest pulse every second beat: a clear pulse at half the lag is
  // the beat itself, up to 180 beats a minute (beyond, it is the eighth notes).
  const long fastest = long(std::ceil(60.0 / 180.0 / hopSec));
  for (long half = bestLag / 2; half >= std::max(minLag, fastest); half = bestLag / 2) {
    double h = 0;
    for (long l = half - 1; l <= half + 1; ++l) h = std::max(h, ac[size_t(l)]);
    if (h < 0.5 * ac[size_t(bestLag)]) break;
    bestLag = half;
    for (long l = half - 1; l <= half + 1; ++l)
      if (ac[size_t(l)] > ac[size_t(bestLag)]) bestLag = l;
  }
  if (bestLag <= minLag || bestLag >= maxLag) return bestLag * hopSec;
  const double y0 = ac[size_t(bestLag - 1)], y1 = ac[size_t(bestLag)], y2 = ac[size_t(bestLag + 1)];
  const double den = y0 - 2 * y1 + y2;
  const double shift = den < 0 ? std::clamp(0.5 * (y0 - y2) / den, -0.5, 0.5) : 0.0;
  return (double(bestLag) + shift) * hopSec;
}

// Beats as the best chain through the onset function with steps close to the pulse.
std::vector<double> TrackBeats(const std::vector<double>& odf, double hopSec) {
  if (odf.size() < 16) return {};
  // Local contrast: what stands above the last half second is a hit.
  std::vector<double> o(odf.size());
  const size_t span = size_t(0.5 / hopSec);
  double run = 0;
  for (size_t i = 0; i < odf.size(); ++i) {
    run += odf[i];
    if (i >= span) run -= odf[i - span];
    o[i] = std::max(0.0, odf[i] - run / double(std::min(i + 1, span)));
  }
  double mean = 0, var = 0;
  for (double x : o) mean += x;
  mean /= double(o.size());
  for (double x : o) var += (x - mean) * (x - mean);
  const double sd = std::sqrt(var / double(o.size()));
  if (sd <= 0) return {};
  for (double& x : o) x /= sd;

  const double period = PulsePeriod(o, hopSec);
  if (period <= 0) return {};
  const double p = period / hopSec;
  constexpr double Tightness = 100;
  std::vector<double> score(o.size());
  std::vector<long> from(o.size(), -1);
  for (long t = 0; t < long(o.size()); ++t) {
    double best = 0;
    long arg = -1;
    for (long tau = t - long(2 * p); tau <= t - long(p / 2); ++tau) {
      if (tau < 0) continue;
      const double l = std::log(double(t - tau) / p);
      const double s = score[size_t(tau)] - Tightness * l * l;
      if (arg < 0 || s > best) best = s, arg = tau;
    }
    score[size_t(t)] = o[size_t(t)] + (arg >= 0 ? std::max(0.0, best) : 0.0);
    from[size_t(t)] = arg >= 0 && best > 0 ? arg : -1;
  }
  long end = long(o.size()) - 1;
  for (long t = long(o.size()) - long(p); t < long(o.size()); ++t)
    if (t >= 0 && score[size_t(t)] > score[size_t(end)]) end = t;
  std::vector<double> beats;
  for (long t = end; t >= 0; t = from[size_t(t)]) beats.push_back(double(t) * hopSec);
  std::reverse(beats.begin(), beats.end());
  return beats;
}

}  // namespace

float Analysis::EnergyAt(double sec) const {
  if (hopSec <= 0 || sec < 0) return -120.f;
  size_t i = size_t(sec / hopSec);
  return i < energyDb.size() ? energyDb[i] : -120.f;
}

bool Analysis::Audible(double sec) const {
  // A quarter second either side: the gaps between drum hits are part of the music.
  if (hopSec <= 0) return false;
  long span = long(0.25 / hopSec);
  long c = long(sec / hopSec);
  for (long i = std::max(0L, c - span); i <= c + span && i < long(energyDb.size()); ++i)
    if (energyDb[size_t(i)] > silenceDb) return true;
  return false;
}

MonoAudio DecodeMono(const std::string& path, double maxSeconds) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) throw ImportError(path + ": cannot read audio (" + sf_strerror(nullptr) + ")");
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> guard(f, sf_close);
  if (info.channels <= 0 || info.samplerate <= 0) throw ImportError(path + ": not an audio file");
  MonoAudio out;
  out.rate = info.samplerate;
  const sf_count_t maxFrames = sf_count_t(maxSeconds * info.samplerate);
  // Fewer frames a read for files of many channels: the buffer stays small whatever the header says.
  const sf_count_t chunk = std::clamp<sf_count_t>(65536 / info.channels, 1, 4096);
  // Only what a read wrote is looked at, so the buffers are not cleared first.
  const auto buf = std::make_unique_for_overwrite<float[]>(size_t(chunk) * size_t(info.channels));
  const auto mono = std::make_unique_for_overwrite<float[]>(size_t(chunk));
  sf_count_t total = 0;
  for (;;) {
    sf_count_t n = sf_readf_float(f, buf.get(), chunk);
    if (n <= 0) break;
    // Appended a read at a time: a sample at a time costs more than the decoding itself.
    const float* frames = buf.get();
    if (info.channels > 1) {
      const float* in = buf.get();
      for (sf_count_t i = 0; i < n; ++i, in += info.channels) {
        float s = 0;
        for (int c = 0; c < info.channels; ++c) s += in[c];
        mono[size_t(i)] = s / float(info.channels);
      }
      frames = mono.get();
    }
    out.samples.insert(out.samples.end(), frames, frames + n);
    total += n;
    if (total >= maxFrames) break;
  }
  if (out.samples.empty()) throw ImportError(path + ": holds no audio");
  return out;
}

Analysis Analyse(const MonoAudio& audio, const std::function<void(double)>& progress) {
  Analysis a;
  const uint_t hop = audio.rate >= 32000 ? 512 : 256;
  const uint_t win = hop * 2;
  a.hopSec = double(hop) / audio.rate;
  a.lengthSec = audio.Seconds();

  AubioPtr<aubio_tempo_t> tempo(new_aubio_tempo("default", win, hop, uint_t(audio.rate)));
  AubioPtr<aubio_onset_t> onset(new_aubio_onset("complex", win, hop, uint_t(audio.rate)));
  AubioPtr<fvec_t> in(new_fvec(hop)), beatOut(new_fvec(1)), onsetOut(new_fvec(1));
  if (!tempo || !onset || !in || !beatOut || !onsetOut) throw ImportError("audio analysis could not start");
  aubio_onset_set_minioi_ms(onset.get(), 50);
  // aubio's default latency allowance (4.3 hops) puts struck sounds about 1.3 hops early with
  // this detector: measured on drum hits with known onsets.
  aubio_onset_set_delay(onset.get(), 3 * hop);
  aubio_onset_set_silence(onset.get(), -60);
  aubio_tempo_set_silence(tempo.get(), -60);

  std::vector<double> tracked, odf;
  std::vector<std::pair<double, double>> rawOnsets;  // time, detection strength
  const size_t hops = audio.samples.size() / hop;
  a.energyDb.reserve(hops);
  size_t nextReport = 0;
  for (size_t h = 0; h < hops; ++h) {
    const float* src = audio.samples.data() + h * hop;
    double sq = 0;
    for (uint_t i = 0; i < hop; ++i) {
      in->data[i] = src[i];
      sq += double(src[i]) * src[i];
    }
    a.energyDb.push_back(float(10.0 * std::log10(sq / hop + 1e-12)));
    aubio_tempo_do(tempo.get(), in.get(), beatOut.get());
    if (beatOut->data[0] != 0) tracked.push_back(aubio_tempo_get_last_s(tempo.get()));
    aubio_onset_do(onset.get(), in.get(), onsetOut.get());
    odf.push_back(aubio_onset_get_descriptor(onset.get()));
    if (onsetOut->data[0] != 0)
      rawOnsets.emplace_back(aubio_onset_get_last_s(onset.get()), aubio_onset_get_descriptor(onset.get()));
    if (progress && h >= nextReport) {
      progress(double(h) / double(hops));
      nextReport = h + std::max<size_t>(1, hops / 50);
    }
  }

  const float loud = Percentile(a.energyDb, 0.95);
  a.silenceDb = std::max(-65.f, loud - 45.f);

  // Strength as a rank: detection values differ by orders of magnitude between songs.
  std::vector<double> strengths;
  for (auto& [t, s] : rawOnsets) strengths.push_back(s);
  std::sort(strengths.begin(), strengths.end());
  for (auto& [t, s] : rawOnsets) {
    if (t < 0 || t > a.lengthSec || !a.Audible(t)) continue;
    double rank = strengths.size() > 1
                      ? double(std::lower_bound(strengths.begin(), strengths.end(), s) - strengths.begin()) /
                            double(strengths.size() - 1)
                      : 1.0;
    a.onsets.push_back({t, rank});
  }
  std::sort(a.onsets.begin(), a.onsets.end(), [](const Onset& x, const Onset& y) { return x.sec < y.sec; });

  // aubio's own tracker often settles on two or three beats as one on sparse material, so
  // the grid comes from its onset function: the pulse by autocorrelation, the beats by
  // dynamic programming; the tracker's beats are only a fallback.
  std::vector<double> beats = TrackBeats(odf, a.hopSec);
  if (beats.size() < 4) beats = tracked;
  beats.erase(std::remove_if(beats.begin(), beats.end(),
                             [&](double t) { return t < 0 || t > a.lengthSec || !a.Audible(t); }),
              beats.end());
  tracked = std::move(beats);
  a.beats = RegularBeats(std::move(tracked), a);
  if (a.beats.size() >= 2) {
    std::vector<double> d;
    for (size_t i = 1; i < a.beats.size(); ++i) d.push_back(a.beats[i] - a.beats[i - 1]);
    a.bpm = 60.0 / Median(d);
  }
  if (progress) progress(1.0);
  return a;
}

std::vector<double> RegularBeats(std::vector<double> tracked, const Analysis& a) {
  std::sort(tracked.begin(), tracked.end());
  if (tracked.size() < 4) return {};
  std::vector<double> diffs;
  for (size_t i = 1; i < tracked.size(); ++i) diffs.push_back(tracked[i] - tracked[i - 1]);
  const double period = Median(diffs);
  if (period <= 0.2 || period > 2.0) return {};  // 30 to 300 beats a minute, or no steady pulse

  std::vector<double> out{tracked.front()};
  for (size_t i = 1; i < tracked.size(); ++i) {
    double d = tracked[i] - out.back();
    if (d < 0.6 * period) continue;  // a doubled beat
    if (d > 1.5 * period) {          // beats the tracker dropped
      int n = int(std::lround(d / period));
      for (int k = 1; k < n; ++k) out.push_back(out.back() + (tracked[i] - out.back()) / double(n - k + 1));
    }
    out.push_back(tracked[i]);
  }

  // The tracker needs a few seconds to lock on: carry the grid back to where the music starts
  // and on to where it ends.
  double firstAudible = -1, lastAudible = -1;
  for (size_t i = 0; i < a.energyDb.size(); ++i)
    if (a.energyDb[i] > a.silenceDb) {
      if (firstAudible < 0) firstAudible = double(i) * a.hopSec;
      lastAudible = double(i + 1) * a.hopSec;
    }
  std::vector<double> head;
  for (double t = out.front() - period; t >= firstAudible - 0.15 * period && t >= 0; t -= period) head.push_back(t);
  out.insert(out.begin(), head.rbegin(), head.rend());
  for (double t = out.back() + period; t <= lastAudible + 0.1 * period && t <= a.lengthSec; t += period)
    out.push_back(t);

  // A beat is where its hit is heard: move each to an onset close by.
  for (double& b : out) {
    const double reach = std::min(0.07, 0.15 * period);
    auto it = std::lower_bound(a.onsets.begin(), a.onsets.end(), b - reach,
                               [](const Onset& o, double t) { return o.sec < t; });
    double best = b, bestD = reach;
    for (; it != a.onsets.end() && it->sec <= b + reach; ++it)
      if (std::abs(it->sec - b) < bestD) bestD = std::abs(it->sec - b), best = it->sec;
    b = best;
  }
  std::vector<double> kept;
  for (double b : out)
    if (kept.empty() || b - kept.back() >= 0.5 * period) kept.push_back(b);
  return kept;
}

}  // namespace lb::mysongs
