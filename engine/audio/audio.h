#pragma once
// The audio output: which device mixes, at what rate, how far behind the mix the speaker
// is, and the null device's simulated-clock stepping and WAV recording.
#include <cstdint>
#include <string>

namespace lb {

enum class AudioDeviceKind { Null, Sdl };

struct AudioSettings {
  AudioDeviceKind device = AudioDeviceKind::Null;
  int sampleRate = 48000;
  int bufferFrames = 512;  // the SDL device never asks for more than this per callback
};

class Audio {
public:
  // Opens the device. An SDL device that cannot be opened falls back to the null device
  // (logged), so a machine without sound still runs the game in time.
  static bool Init(const AudioSettings& settings = {});
  // Closes the device and finishes a recording. Players stay usable on the null device.
  static void Shutdown();

  static AudioDeviceKind Device();
  static int OutputSampleRate();
  // Seconds between a sample being mixed and it leaving the speaker (0 for the null device).
  // What is heard now is the mixed position minus this.
  static double OutputLatency();
  // Frames the device has mixed since start; with OutputSampleRate() the audio clock.
  static int64_t MixedFrames();
  static double DspTime();

  // The frame step: runs spent-buffer collection and, with the null device, mixes exactly
  // `seconds` of audio (rounded so that no sample is lost or repeated over many steps).
  static void Advance(double seconds);
  // Game-thread housekeeping only (queue overflow, spent buffers); Advance calls it.
  static void Update();

  // What the listener hears: a master volume over every player, and a pause of everything
  // (positions hold, isPlaying stays as it was).
  static void SetMasterVolume(float volume);
  static float MasterVolume();
  static void SetPause(bool paused);
  static bool Paused();

  // Long clips play from their compressed bytes, decoded a little ahead on a streamer
  // thread. StreamWaits: chunks the null device's frame step waited for (a headless run
  // mixes faster than real time, so it may outrun the decoder; what it records is the same).
  // StreamUnderruns: chunks the sound device found not yet decoded and sounded as silence;
  // it never waits, and 0 is a healthy run.
  static int64_t StreamWaits();
  static int64_t StreamUnderruns();

  // Null device only: everything mixed from now on is written to a 16-bit stereo WAV file,
  // which appears under `path` when the recording stops (Shutdown stops it).
  static bool StartRecording(const std::string& path);
  static bool StopRecording();
  static bool IsRecording();
};

}  // namespace lb
