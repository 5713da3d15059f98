// "lanebeat play-audio FILE": decodes a sound file and plays it on the sound device (or,
// with --headless, on the null device in the simulated clock, optionally recorded to a WAV
// file), printing the mixed position as it goes.
// "lanebeat fetch URL": one web request through the engine's transfer loop, for checking
// a content host or a file URL by hand.
#include "app/commands.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/net/web_request.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Two commands that use the engine directly, without the game. PlayAudio loads the clip first, so
// a bad file ends the command before an engine or a device exists; it then starts the engine and
// the mixer, hangs a listener and a source on one object and lets the engine's loop run until its
// stop condition holds. Fetch needs no scene: it sends one request, blocks until it is done and
// splits the answer between stderr and the chosen output.
int PlayAudio(int argc, char** argv) {
  CLI::App app{"Plays a sound file (WAV, OGG, FLAC, MP3) through the engine's mixer", "play-audio"};
  std::string file, record;
  float seconds = 0, pitch = 1;
  bool headless = false, loop = false;
  app.add_option("file", file, "sound file")->required();
  app.add_option("--seconds", seconds, "stop after this long (default: the clip's length)");
  app.add_option("--pitch", pitch, "playback speed, 0 to 3");
  app.add_flag("--loop", loop, "loop the clip");
  app.add_flag("--headless", headless, "null device in the simulated clock (no sound card needed)");
  app.add_option("--record-audio", record, "headless: write what is mixed to this WAV file");
  CLI11_PARSE(app, argc, argv);

  auto clip = lb::AudioClip::LoadFromFile(file);
  if (!clip) return 1;
  std::printf("%s: %d channel(s), %d Hz, %d frames, %.2f s\n", clip->name().c_str(), clip->channels(), clip->frequency(),
              clip->samples(), static_cast<double>(clip->length()));
  // The time one pass takes at this pitch: a 10 s clip at pitch 2 stops after 5 s. The floor of
  // 0.01 keeps pitch 0 from dividing by zero; that clip would then run for 1000 s. With --loop and
  // no --seconds the run also ends after one pass.
  if (seconds <= 0) seconds = clip->length() / std::max(pitch, 0.01f);

  lb::Engine engine(lb::EngineConfig{.simulated = headless});
  lb::Audio::Init({.device = headless ? lb::AudioDeviceKind::Null : lb::AudioDeviceKind::Sdl});
  // Started before the source plays, so the recording includes the beginning of the clip.
  if (!record.empty() && !lb::Audio::StartRecording(record)) return 1;
  auto* go = lb::GameObject::Create("player");
  go->AddComponent<lb::AudioListener>();
  auto* src = go->AddComponent<lb::AudioSource>();
  src->SetClip(clip);
  src->SetPitch(pitch);
  src->SetLoop(loop);
  src->Play();
  double nextReport = 0;
  engine.RunUntil(
      [&] {
        // The stop condition doubles as the once-a-second report. Stepping nextReport by 1.0
        // instead of setting it from the current time keeps the reports on whole seconds.
        if (lb::Time::timeAsDouble() >= nextReport) {
          std::printf("t=%6.2f s  position %8.3f s  (%d frames)  latency %.1f ms\n", lb::Time::timeAsDouble(),
                      static_cast<double>(src->time()), src->timeSamples(), lb::Audio::OutputLatency() * 1000);
          nextReport += 1.0;
        }
        // A looping source does not run out, so isPlaying() counts only without --loop; the time
        // limit applies to both.
        return lb::Time::timeAsDouble() >= seconds || (!loop && !src->isPlaying());
      },
      1 << 30);
  lb::Audio::Shutdown();
  return 0;
}

int Fetch(int argc, char** argv) {
  CLI::App app{"Fetches a URL (http, https, file) with the engine's web requests", "fetch"};
  std::string url, out;
  int timeout = 30;
  app.add_option("url", url, "address")->required();
  app.add_option("-o,--out", out, "write the body to this file instead of standard output");
  app.add_option("--timeout", timeout, "seconds");
  CLI11_PARSE(app, argc, argv);

  auto req = lb::WebRequest::Get(url);
  req->SetTimeout(timeout);
  req->SendWebRequest();
  // Waits 5 s longer than the request's own limit, so a timeout is normally reported by the
  // request itself: with the default 30 the wait lasts up to 35 s.
  lb::WebRequests::WaitFor(req, timeout + 5.0);
  // The status goes to stderr so that stdout holds nothing but the body and can be piped.
  std::fprintf(stderr, "%s  %ld  %s\n", lb::WebRequestResultName(req->result()), req->responseCode(), req->error().c_str());
  const auto& body = req->downloadHandler()->data();
  if (out.empty()) {
    std::fwrite(body.data(), 1, body.size(), stdout);
  } else {
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
  }
  return req->result() == lb::WebRequestResult::Success ? 0 : 1;
}

}  // namespace

LB_COMMAND("play-audio", PlayAudio);
LB_COMMAND("fetch", Fetch);
