/*
 * Owns the one mixer and moves it forward from one of two places: SDL's callback on its own
 * thread, or Audio::Advance on the game thread when the null device is in use. Changes reach the
 * mixer as numbered commands through Send, which never blocks and keeps their order. The rest of
 * the state sits in one static without a lock, so the functions here belong to the game thread.
 * Recording takes the blocks that Advance mixes, so it works on the null device only.
 */
#include "engine/audio/audio.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

namespace lb {
namespace {

// The callback is given the mixer's address and does not touch this struct, which is why no field
// needs a lock.
struct AudioState {
  int rate = 48000;
  std::unique_ptr<Mixer> mixer;
  AudioDeviceKind kind = AudioDeviceKind::Null;
  SDL_AudioDeviceID sdlDevice = 0;
  bool sdlSubsystem = false;
  double latency = 0;
  uint64_t seq = 0;
  // Commands the mixer's ring had no room for, oldest first.
  std::deque<MixCommand> overflow;
  std::vector<uint32_t> freeSlots;
  // The lowest slot never handed out; slots below it are in use or in freeSlots.
  uint32_t nextSlot = 0;
  // Null device clock.
  double simSeconds = 0;
  // Frames mixed since the simulated clock was last reset. Advance compares it with simSeconds, so
  // the two must be reset together.
  int64_t simFrames = 0;
  std::vector<float> block;
  float masterVolume = 1;
  bool paused = false;
  // Recording.
  SNDFILE* record = nullptr;
  std::string recordPath, recordTemp;
};

AudioState& S() {
  static AudioState s;
  return s;
}

// Built on first need and then kept through Shutdown, so players and the SDL callback can rely on
// one address.
Mixer& EnsureMixer() {
  auto& s = S();
  if (!s.mixer) s.mixer = std::make_unique<Mixer>(s.rate);
  return *s.mixer;
}

void FlushOverflow() {
  auto& s = S();
  while (!s.overflow.empty()) {
    // The command leaves the list only once Push has taken it. This relies on a refused Push
    // leaving its argument unmoved, as Send does too.
    if (!EnsureMixer().Push(std::move(s.overflow.front()))) return;
    s.overflow.pop_front();
  }
}

void SDLCALL SdlCallback(void* user, Uint8* stream, int len) {
  // SDL counts in bytes, and a stereo float frame is 8 of them: 4096 bytes are 512 frames.
  static_cast<Mixer*>(user)->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

// Each part is checked by itself, so this also cleans up after an Init that started the subsystem
// but got no device.
void CloseSdl() {
  auto& s = S();
  if (s.sdlDevice) SDL_CloseAudioDevice(s.sdlDevice);
  s.sdlDevice = 0;
  if (s.sdlSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.sdlSubsystem = false;
}

}  // namespace

namespace audio_detail {

Mixer& TheMixer() { return EnsureMixer(); }

void EnsureFrameHook() {
  // Without an engine there is nothing to hook. StartRecording calls this again, for an engine
  // that was created after Init.
  if (!Engine::HasCurrent()) return;
  Engine& e = Engine::Current();
  // The simulated clock mixes exactly its own step (the double, not the float frame time),
  // so a long run neither gains nor loses a sample against the level clock.
  e.EnsureHook("audio", FramePhase::FrameStart, [] {
    if (!Engine::HasCurrent()) return;
    const Engine& eng = Engine::Current();
    Audio::Advance(eng.simulated() ? eng.config().frameDt : static_cast<double>(Time::unscaledDeltaTime()));
  });
  e.EnsureHook("audio.shutdown", FramePhase::Shutdown, [] { Audio::StopRecording(); });
}

uint64_t Send(MixCommand&& cmd) {
  auto& s = S();
  cmd.seq = ++s.seq;
  const uint64_t seq = cmd.seq;
  FlushOverflow();
  // Never wait on the audio thread: a full ring spills into a list drained on later sends.
  if (!s.overflow.empty() || !EnsureMixer().Push(std::move(cmd))) s.overflow.push_back(std::move(cmd));
  return seq;
}

uint32_t AcquireSlot() {
  auto& s = S();
  if (!s.freeSlots.empty()) {
    uint32_t slot = s.freeSlots.back();
    s.freeSlots.pop_back();
    return slot;
  }
  // Fresh slots are used only when no released one is waiting. At the limit the caller gets
  // kInvalidSlot, which ReleaseSlot accepts and ignores.
  if (s.nextSlot < Mixer::kMaxPlayers) return s.nextSlot++;
  Log::Error("Audio: more than {0} audio players at once; this one stays silent", Mixer::kMaxPlayers);
  return kInvalidSlot;
}

// Release a slot once only: it is not checked for duplicates, and a second entry would give two
// players the same slot.
void ReleaseSlot(uint32_t slot) {
  if (slot != kInvalidSlot) S().freeSlots.push_back(slot);
}

}  // namespace audio_detail

// False means that a sound device was asked for and could not be had; the null device is then in
// place and usable.
bool Audio::Init(const AudioSettings& settings) {
  auto& s = S();
  Shutdown();
  if (!s.mixer) s.rate = settings.sampleRate > 0 ? settings.sampleRate : 48000;
  EnsureMixer();
  s.kind = AudioDeviceKind::Null;
  s.mixer->SetWaitForStreams(true);
  s.latency = 0;
  s.simSeconds = 0;
  s.simFrames = 0;
  audio_detail::EnsureFrameHook();
  if (settings.device == AudioDeviceKind::Null) return true;

  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning("Audio: no sound device ({0}); playing on the null device", SDL_GetError());
    return false;
  }
  s.sdlSubsystem = true;
  SDL_AudioSpec want{};
  want.freq = s.rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  // Keeps the delay short whatever is asked: 2048 becomes 512, and 0 becomes 64.
  want.samples = static_cast<Uint16>(std::clamp(settings.bufferFrames, 64, 512));
  want.callback = SdlCallback;
  want.userdata = s.mixer.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to the hardware, so the mixer's rate and format hold.
  s.sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!s.sdlDevice) {
    Log::Warning("Audio: the sound device could not be opened ({0}); playing on the null device", SDL_GetError());
    CloseSdl();
    return false;
  }
  s.kind = AudioDeviceKind::Sdl;
  // Set before the device starts, because the callback must not wait for a decoder.
  s.mixer->SetWaitForStreams(false);
  // One buffer being played while the next is mixed.
  s.latency = 2.0 * have.samples / have.freq;
  // SDL opens a device paused, so the callback first runs here, when everything it uses is ready.
  SDL_PauseAudioDevice(s.sdlDevice, 0);
  Log::Info("Audio: {0} Hz, {1} frames per buffer, device \"{2}\"", have.freq, have.samples,
            SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
  return true;
}

void Audio::Shutdown() {
  auto& s = S();
  StopRecording();
  // The device closes before the mixer is told to wait for streams again, so the callback never
  // runs in that mode.
  if (s.kind == AudioDeviceKind::Sdl) CloseSdl();
  s.kind = AudioDeviceKind::Null;
  if (s.mixer) s.mixer->SetWaitForStreams(true);
  s.latency = 0;
  Update();
}

AudioDeviceKind Audio::Device() { return S().kind; }
int Audio::OutputSampleRate() { return S().rate; }
double Audio::OutputLatency() { return S().latency; }
int64_t Audio::MixedFrames() { return EnsureMixer().mixedFrames(); }
double Audio::DspTime() { return static_cast<double>(MixedFrames()) / S().rate; }

void Audio::Update() {
  FlushOverflow();
  EnsureMixer().CollectSpent();
}

void Audio::Advance(double seconds) {
  auto& s = S();
  Update();
  // With a sound device the callback does the mixing. Written as a negation, the test turns away
  // NaN along with zero and negative steps.
  if (s.kind != AudioDeviceKind::Null || !(seconds > 0)) return;
  s.simSeconds += seconds;
  // Rounds the total, not the step, so errors do not add up. At 48000 Hz, steps of 1/144 s give
  // totals of 333, 667 and 1000 frames, so the steps mix 333, 334 and 333.
  const int64_t target = std::llround(s.simSeconds * s.rate);
  int64_t todo = target - s.simFrames;
  constexpr int kBlock = 1024;
  s.block.resize(2 * kBlock);
  while (todo > 0) {
    // A long step goes in pieces that fit the buffer: 2500 frames are mixed as 1024, 1024 and 452.
    const int n = static_cast<int>(std::min<int64_t>(todo, kBlock));
    s.mixer->Mix(s.block.data(), n);
    if (s.record) sf_writef_float(s.record, s.block.data(), n);
    todo -= n;
    s.simFrames += n;
  }
  s.mixer->CollectSpent();
}

bool Audio::StartRecording(const std::string& path) {
  auto& s = S();
  if (s.kind != AudioDeviceKind::Null) {
    Log::Warning("Audio: recording needs the null device (headless run); \"{0}\" not written", path);
    return false;
  }
  StopRecording();
  audio_detail::EnsureFrameHook();
  SF_INFO info{};
  info.samplerate = s.rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  s.recordTemp = path + ".part";
  s.record = sf_open(s.recordTemp.c_str(), SFM_WRITE, &info);
  if (!s.record) {
    Log::Error("Audio: cannot record to \"{0}\": {1}", path, sf_strerror(nullptr));
    return false;
  }
  // Samples beyond full scale are held at the 16-bit limit; without this they could wrap round and
  // click.
  sf_command(s.record, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  s.recordPath = path;
  Log::Info("Audio: recording to \"{0}\"", path);
  return true;
}

// False means either that nothing was being recorded or that the file could not be finished.
bool Audio::StopRecording() {
  auto& s = S();
  if (!s.record) return false;
  const bool closed = sf_close(s.record) == 0;
  s.record = nullptr;
  // Written beside and renamed into place, so an earlier good file is never half replaced.
  std::error_code ec;
  if (closed) std::filesystem::rename(s.recordTemp, s.recordPath, ec);
  if (!closed || ec) {
    Log::Error("Audio: the recording \"{0}\" could not be finished: {1}", s.recordPath, ec ? ec.message() : "write failed");
    // This reuses ec, so the message above has to be logged first.
    std::filesystem::remove(s.recordTemp, ec);
    return false;
  }
  Log::Info("Audio: recording written to \"{0}\"", s.recordPath);
  return true;
}

namespace {
// Sends volume and pause together, so each command carries the listener's whole state.
void SendListener() {
  MixCommand c;
  c.kind = MixCommand::Kind::Listener;
  c.gain = S().masterVolume;
  c.paused = S().paused;
  audio_detail::Send(std::move(c));
}
}  // namespace

void Audio::SetMasterVolume(float volume) {
  S().masterVolume = std::clamp(volume, 0.0f, 1.0f);
  SendListener();
}
float Audio::MasterVolume() { return S().masterVolume; }
void Audio::SetPause(bool paused) {
  S().paused = paused;
  SendListener();
}
bool Audio::Paused() { return S().paused; }

bool Audio::IsRecording() { return S().record != nullptr; }

}  // namespace lb
