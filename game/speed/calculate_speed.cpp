/*
 * Turns beat maps into report lines of song id, track speed and tightest gap in milliseconds. Each
 * entry point sets musicId, obtains a text in its own way and hands it to TakeLoad, which either
 * adds a line to str or puts the id in failed. Finish then logs the whole report. The members
 * carry the current song between these steps, so songs are worked through one at a time.
 */
#include "game/speed/calculate_speed.h"

#include <fmt/format.h>
#include <memory>

#include "engine/core/log.h"
#include "game/gameplay/beat_map.h"
#include "game/gameplay/json_read.h"
#include "game/gameplay/sliders.h"
#include "game/music/music_json_loader.h"

namespace {

bool SkippedHere(const std::string& k) {
  return k == PressKey::StartHigh || k == PressKey::EndHigh || k == PressKey::Tag02;
}

}  // namespace

float CalculateSpeed::minTimeCount(const RhythmList& r) {
  if (r.size() < 2) return 100000.f;
  // The seed is the plain gap between the first two notes, whatever their keys. 100000 means no
  // usable gap, which setJson turns into 100 s.
  float best = r[1]->time - r[0]->time >= 1.f ? r[1]->time - r[0]->time : 100000.f;
  size_t k = 0;
  // Notes at 0, 400, 700 and 950 with StartHigh at 700 give gaps of 400 and 550, so the result is
  // 400. A Tag01 note can end a gap here but not start one.
  while (k + 1 < r.size()) {
    while (k < r.size() && r[k]->pressKey == PressKey::Tag01) ++k;
    size_t i = k + 1;
    while (i < r.size() && SkippedHere(r[i]->pressKey)) ++i;
    if (i < r.size()) {
      const float d = r[i]->time - r[k]->time;
      if (d > 1.f && d <= best) best = d;
    }
    k = i;
  }
  return best;
}

void CalculateSpeed::setJson(const std::string& json) {
  JsonRead reader;
  reader.ParseENJsonToObj(json);
  rhythms = reader.rhythms;
  minTime = minTimeCount(rhythms) / 1000.f;
  // The level director's tile length when one is in the scene, else its value at level start.
  const float sliderHeight = Sliders::sliders ? Sliders::sliders->sliderHeight : 6.f;
  // The divisor cannot be zero, since minTimeCount returns at least 1. A gap of 300 gives 0.3 s,
  // and 6 / 0.3 is a speed of 20.
  min_speed = sliderHeight / minTime;
}

void CalculateSpeed::AppendLine() { str += fmt::format("{}    {}  {}\n", musicId, min_speed, minTime * 1000.f); }

void CalculateSpeed::TakeLoad(bool loaded, const std::string& text, const char* whyNot) {
  try {
    // A failed load used to leave the previous song's numbers in its line.
    if (!loaded) throw BeatMapError(-1, whyNot);
    // Parsing comes first: if it throws, AppendLine is not reached and the song gets no line.
    setJson(text);
    AppendLine();
  } catch (const BeatMapError& e) {
    failed.push_back(musicId);
    lb::Log::Error("{0}: no speed: {1}", musicId, e.reason());
  }
}

void CalculateSpeed::Finish() { lb::Log::Info("{0}", str); }

void CalculateSpeed::CalculateTexts(const std::vector<std::pair<std::string, std::string>>& idAndText) {
  for (const auto& [id, text] : idAndText) {
    musicId = id;
    TakeLoad(true, text, "");
  }
  Finish();
}

lb::Routine CalculateSpeed::Calculate(std::vector<MusicInfoPtr> list, MusicJsonLoader* loader,
                                      std::vector<MusicJsonInfo> infos) {
  for (size_t n = 0; n < list.size() && n < infos.size(); ++n) {
    musicId = list[n]->musicId;
    // Shared with the callbacks: a load can answer after this routine has been stopped.
    struct Answer {
      bool ok = false, done = false;
      std::string text;
    };
    auto answer = std::make_shared<Answer>();
    // Named locals: temporaries inside a co_await expression are not safe with this compiler.
    MusicJsonLoader::Success onJson = [answer](const std::string& json) {
      answer->text = json, answer->ok = true, answer->done = true;
    };
    MusicJsonLoader::Fail onFail = [answer] { answer->done = true; };
    auto task = loader->LoadJsonAsync(infos[n], onJson, onFail);
    const Answer* seen = answer.get();
    // Waiting on the task as well ends the wait when it completes without calling either callback;
    // ok is then still false and the song counts as failed.
    co_await lb::WaitUntil{[seen, &task] { return seen->done || task.IsCompleted(); }};
    TakeLoad(answer->ok, answer->text, "the beat map did not load");
  }
  Finish();
}

lb::Routine CalculateSpeed::Calculate(std::vector<LocalRecord> list) {
  for (const auto& rec : list) {
    musicId = rec.Name.substr(0, 5);
    lb::Log::Info("{0}", musicId);
    auto handle = lb::Addressables::LoadAsync(rec.LoadPath, "text");
    _localState[musicId] = handle;
    co_await lb::WaitUntil{[&] { return handle.IsDone(); }};
    // The text is used before the handle is released.
    TakeLoad(handle.Status() == lb::AsyncStatus::Succeeded, handle.Text(), "the packaged beat map did not load");
    lb::Addressables::Release(handle);
    _localState.erase(musicId);
  }
  Finish();
}
