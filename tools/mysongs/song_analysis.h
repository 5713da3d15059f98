#pragma once
// Listens to a song the player owns: where its beats fall, where notes start and how loud it
// is over time. The beat-map maker works from this alone, so tests can feed it made-up
// analyses as well as real audio.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lb::mysongs {

// A file that cannot be read or holds nothing to play to; the message is one line for the player.
class ImportError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct MonoAudio {
  std::vector<float> samples;
  int rate = 0;
  double Seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

struct Onset {
  double sec = 0;
  double strength = 0;  // 0..1, the onset's rank among all onsets of the song
};

struct Analysis {
  std::vector<double> beats;   // seconds, increasing, regular enough to quantise to
  std::vector<Onset> onsets;   // seconds, increasing
  std::vector<float> energyDb; // one RMS level (dBFS) per hop
  double hopSec = 0;
  double lengthSec = 0;
  double bpm = 0;
  // Loudness of the song at a time, dBFS (-120 outside the song).
  float EnergyAt(double sec) const;
  // Louder than the song's silence floor at that time.
  bool Audible(double sec) const;
  float silenceDb = -50.f;
};

// Reads any file libsndfile knows (WAV, FLAC, OGG, MP3), mixed down to one channel; what
// lies past maxSeconds is cut (a beat map of hours helps nobody).
MonoAudio DecodeMono(const std::string& path, double maxSeconds = 20 * 60);

// progress(fraction) is called as the analysis goes, from 0 to 1.
Analysis Analyse(const MonoAudio& audio, const std::function<void(double)>& progress = {});

// Evens out a tracked beat list: drops doubled beats, fills dropped ones, and extends the
// grid into the audible start and end the tracker needed time to lock on to.
std::vector<double> RegularBeats(std::vector<double> tracked, const Analysis& a);

}  // namespace lb::mysongs
