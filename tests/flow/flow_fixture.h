/*
 * Replaces the game's services with an in-memory fake, so flow tests control songs, stars, load
 * failures and sound without real content. The fixture installs a factory for the fake and keeps a
 * plain pointer to the one made last, through which tests change answers and read counters. Load
 * results are posted to the main thread, so a test must run a frame before it sees them.
 * MakeRootWithStores builds the root object and its stores for tests that skip the start-up
 * checks.
 */
#pragma once
// The player fixture plus a small catalogue of three songs whose loads answer on the next
// frame, and a fresh root game object.
#include <map>
#include <set>

#include "engine/core/game_object.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "game/flow/flow_services.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_outcome.h"
#include "game/gameplay/point_count.h"
#include "game/music/sound_manager.h"
#include "game/player/stored_keys.h"
#include "tests/player/player_fixture.h"

namespace flow_test {

// Public fields are the controls and the records: tests set songs, labels and failures before a
// call, and read counters and played sounds after it.
class FakeServices : public FlowServices {
public:
  // The order matters: SongIds and GetNextSong both follow it.
  std::vector<FlowSong> songs{{"EN001", "First", "Ann", "easy", 0}, {"EN002", "Second", "Bob", "hard", 1}, {"EN003", "Third", "Cy", "", 2}};
  std::map<std::string, int> stars, plays;
  std::string label = "All";
  std::map<std::string, std::string> labelOrders{{"BR", "BR001,BR002"}, {"MX", "MX001"}};
  // Song ids whose clip or beat map load should call fail instead of ok.
  std::set<std::string> failClip, failJson;
  int clipLoads = 0, jsonLoads = 0;
  std::vector<std::string> oneShots;
  lb::AudioClipPtr playing;
  bool built = false;
  // The sound manager's music player, which the level and the screens play through.
  lb::AudioPlayer& player = *SoundManager::Instance()->MusicPlayer();
  // Every song's beat map: lights every 600 ms; every clip lasts clipSeconds.
  int entries = 20;
  float clipSeconds = 100;
  lb::AudioPlayer* MusicPlayer() override { return &player; }
  // With 20 entries the times run from 1000 ms to 1000 + 600 * 19 = 12400 ms, well inside the
  // default clip of 100 s.
  std::string BeatMap() const {
    std::string out = "[";
    for (int i = 0; i < entries; ++i) out += (i ? "," : "") + std::string("{\"time\":") + std::to_string(1000 + 600 * i) + ",\"pressKey\":\"light\"}";
    return out + "]";
  }

  bool needsNetwork = true;  // false: remote content served from this machine
  bool NeedsNetwork() const override { return needsNetwork; }
  bool IsBuilt() const override { return built; }
  void StartContentLabel() override { Stored::SetString("AALabel", label); }
  std::string AALabel() const override { return label; }
  void RunCatalogueBuild(std::function<void()> done) override {
    // Set at once, while done is posted, so IsBuilt already reads true before the callback runs.
    built = true;
    if (PlayerCenter::Instance) PlayerCenter::Instance->ClearPoint();
    lb::MainThread::Post(std::move(done));
  }
  const FlowSong* Find(const std::string& id) const override {
    for (auto& s : songs)
      if (s.musicId == id) return &s;
    return nullptr;
  }
  std::vector<std::string> SongIds() const override {
    std::vector<std::string> ids;
    for (auto& s : songs) ids.push_back(s.musicId);
    return ids;
  }
  bool HasClipAndJson(const std::string& id) const override { return Find(id) != nullptr; }
  int StarNum(const std::string& id) const override { return stars.count(id) ? stars.at(id) : 0; }
  // Keeps the best result: storing 1 after 2 leaves 2. SetPlayNum below simply overwrites.
  void SetStarNum(const std::string& id, int v) override { stars[id] = std::max(StarNum(id), v); }
  int PlayNum(const std::string& id) const override { return plays.count(id) ? plays.at(id) : 0; }
  void SetPlayNum(const std::string& id, int v) override { plays[id] = v; }
  // Wraps from the last song to the first, ignores the second argument, and answers an unknown id
  // with the first song. The list must not be empty.
  std::string GetNextSong(const std::string& id, int) override {
    for (size_t i = 0; i < songs.size(); ++i)
      if (songs[i].musicId == id) return songs[(i + 1) % songs.size()].musicId;
    return songs.front().musicId;
  }
  std::string LabelOrder(const std::string& l) const override { return labelOrders.count(l) ? labelOrders.at(l) : ""; }
  void LoadClip(const std::string& id, std::function<void(lb::AudioClipPtr)> ok, std::function<void()> fail) override {
    ++clipLoads;
    // Failure and clip length are fixed when the load is requested. Changing failClip or
    // clipSeconds afterwards affects only later loads.
    bool bad = failClip.count(id) > 0;
    const int frames = static_cast<int>(clipSeconds * 8000);
    // Captures by value, because the caller's arguments are gone by the time the posted work runs.
    lb::MainThread::Post([id, ok, fail, bad, frames] {
      if (bad) fail();
      else ok(lb::AudioClip::Create(id, frames, 1, 8000));
    });
  }
  void LoadJson(const std::string& id, std::function<void(const std::string&)> ok, std::function<void()> fail) override {
    ++jsonLoads;
    bool bad = failJson.count(id) > 0;
    // Built now, so a later change to entries does not alter a load already under way.
    std::string map = BeatMap();
    lb::MainThread::Post([ok, fail, bad, map] {
      if (bad) fail();
      else ok(map);
    });
  }
  void LoadCover(const std::string& id, std::function<void(const std::string&)> ok) override {
    // Hands back the song id in place of a cover, and has no failing path.
    lb::MainThread::Post([id, ok] { ok(id); });
  }
  void InitSound() override {}
  void AudioPlay(lb::AudioClipPtr clip, bool loop) override {
    // Must come before the move below, which empties clip. Pausing leaves this set; only AudioStop
    // clears it.
    playing = clip;
    player.SetClip(std::move(clip));
    player.SetLoop(loop);
    player.Play();
  }
  void AudioPause() override { player.Pause(); }
  void AudioUnPause() override { player.UnPause(); }
  void AudioStop() override {
    playing.reset();
    player.Stop();
  }
  void PlayOneShot(const std::string& name, float) override { oneShots.push_back(name); }
};

struct FlowFixture : player_test::PlayerFixture {
  // Not owned. It is null until MakeServices runs, and is valid only while whoever took the
  // returned pointer keeps the fake alive.
  FakeServices* services = nullptr;
  GameManager* gm = nullptr;

  FlowFixture() {
    lb::SceneManager::ResetForTests();
    MonoSingleton<GameManager>::ResetForTests();
    // The factory captures this fixture, so the destructor has to remove it before a later test
    // could call it.
    GameManager::MakeServices = [this] {
      auto s = std::make_unique<FakeServices>();
      services = s.get();
      return s;
    };
    // Static, so an outcome left by an earlier test would otherwise be seen here.
    LevelOutcome::last = {};
  }
  ~FlowFixture() override {
    GameManager::MakeServices = nullptr;
    MonoSingleton<GameManager>::ResetForTests();
    lb::SceneManager::ResetForTests();
  }

  // A root object with its stores made, as after the start-up checks.
  void MakeRootWithStores() {
    gm = GameManager::Instance();
    // Also sets services through the factory, so it has to run before anything calls the
    // catalogueSongIds function below.
    gm->musicCenter = GameManager::MakeServices();
    gm->configCenter = std::make_unique<ConfigCenter>();
    gm->playerCenter = std::make_unique<PlayerCenter>();
    gm->playerCenter->catalogueSongIds = [this] { return services->SongIds(); };
    gm->challengeManager = std::make_unique<ChallengeManager>();
    CoinStarManager::Instance()->StartInit();
  }
  std::vector<std::string> Events() const { return sdk->tracked; }
  // Matches the whole tracked string exactly, so key order and spacing in the JSON count.
  bool Tracked(const std::string& json) const {
    return std::find(sdk->tracked.begin(), sdk->tracked.end(), json) != sdk->tracked.end();
  }
};

}  // namespace flow_test
