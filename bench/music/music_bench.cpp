// Loading the design tables, building the catalogue of every shipped song, and loading a
// song's clip and beat map from the packaged content and from the download cache.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <thread>

#include "engine/content/addressables.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"
#include "game/music/music_center.h"
#include "game/tables/all_tables.h"

namespace {

namespace fs = std::filesystem;

// A bare component, since coroutines are started through a component: World puts it on the
// "GameManager" object and runs the catalogue coroutine from it.
class Host : public lb::Component {};

// One running game for a benchmark: a simulated engine, a private data directory and the
// process-wide settings songs depend on. Those settings are static, so only one World may exist at
// a time. The destructor body runs before the members die, so the preferences close and the
// directory goes while the engine still exists.
struct World {
  lb::Engine engine{lb::EngineConfig{.simulated = true}};
  Host* host = nullptr;
  // Off while the catalogue is built; LoadSong turns it on just before its timed loop.
  bool pace = false;
  fs::path data = fs::temp_directory_path() / "lanebeat-music-bench";
  World() {
    // A run that ended early can leave its directory behind, and old preferences or downloads
    // would change what is measured.
    fs::remove_all(data);
    fs::create_directories(data);
    lb::SetPersistentDataPath(data);
    lb::PlayerPrefs::Open(data);
    std::array<uint8_t, 32> key{};
    lb::EncryptedPrefs::UseKey(key);
    lb::Resources::SetContentDir(fs::path(LB_BINARY_DIR) / "content");
    lb::Addressables::ReloadCatalog();
    // The hook captures this, so a World must stay where it was built. Waiting for the worker at
    // each frame start keeps background jobs in step with simulated frames, which pass faster than
    // real time.
    engine.AddHook(lb::FramePhase::FrameStart, [this] {
      lb::BackgroundWorker::WaitIdle();
      // Decoding runs on other threads in real time: frames wait for it a little.
      if (pace) std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
    host = lb::GameObject::Create("GameManager")->AddComponent<Host>();
    MusicCenter::Hooks = {};
    MusicCenter::Hooks.host = host;
    lb::PlayerPrefs::SetString("AALabel", "US");
  }
  ~World() {
    MusicCenter::Hooks = {};
    lb::PlayerPrefs::Close();
    fs::remove_all(data);
  }
  // Steps the engine until the coroutine ends or the limit of 10 is reached, and hands back the
  // centre in either case.
  std::unique_ptr<MusicCenter> Build() {
    auto center = std::make_unique<MusicCenter>();
    auto h = host->StartCoroutine(center->InitLoadingInfo());
    engine.RunUntil([&] { return !h.IsRunning(); }, 10);
    return center;
  }
};

void BM_LoadTables(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    // The reset sits inside the loop so that each iteration loads the tables again instead of
    // fetching the ones already held.
    Tessel::TableTool::TableHelper::ResetForTests();
    benchmark::DoNotOptimize(&Tessel::TableTool::TableHelper::AllTables());
  }
  state.SetLabel("TableTool/allInOne, " +
                 std::to_string(Tessel::TableTool::TableHelper::AllTables().language.Data.size()) + " texts");
}
BENCHMARK(BM_LoadTables)->Unit(benchmark::kMillisecond);

void BM_BuildCatalogue(benchmark::State& state) {
  World w;
  // Loads the tables ahead of the loop, so their cost does not fall on the first catalogue.
  Tessel::TableTool::TableHelper::AllTables();
  size_t songs = 0;
  for (auto _ : state) {
    auto c = w.Build();
    songs = c->MusicList.Count();
  }
  state.SetLabel(std::to_string(songs) + " songs");
}
BENCHMARK(BM_BuildCatalogue)->Unit(benchmark::kMillisecond);

void LoadSong(benchmark::State& state, const std::string& id, bool fromCache) {
  World w;
  auto c = w.Build();
  // World has made its data directory the persistent one, so these copies stand where downloads
  // would. They are made after Build, and World's destructor removes them.
  if (fromCache) {
    fs::create_directories(w.data / "Download/bgm");
    fs::create_directories(w.data / "Download/json");
    fs::copy_file(fs::path(LB_BINARY_DIR) / "content/remote/bgm" / (id + ".ogg"), w.data / "Download/bgm" / (id + ".ogg"));
    fs::copy_file(fs::path(LB_BINARY_DIR) / "content/remote/json" / (id + ".json"), w.data / "Download/json" / (id + ".json"));
  }
  bool ok = false;
  w.pace = true;
  for (auto _ : state) {
    // Fresh loaders each time, so nothing they hold carries over into the next iteration.
    ClipLoader clips;
    MusicJsonLoader maps;
    bool clip = false, map = false;
    // The id must be in the catalogue, because the result of Find is dereferenced directly. The
    // callbacks write to locals of this iteration, and RunUntil keeps those alive while both loads
    // finish.
    auto a = clips.LoadClipAsync(**c->_clipInfos.Find(id), [&](lb::AudioClipPtr) { clip = true; });
    auto b = maps.LoadJsonAsync(**c->_jsonInfos.Find(id), [&](const std::string&) { map = true; });
    w.engine.RunUntil([&] { return a.IsCompleted() && b.IsCompleted(); }, 100000);
    ok = clip && map;
  }
  state.SetLabel(id + (ok ? "" : " FAILED"));
}
void BM_LoadPackagedSong(benchmark::State& state) { LoadSong(state, "EN001", false); }
void BM_LoadCachedSong(benchmark::State& state) { LoadSong(state, "PT001", true); }
BENCHMARK(BM_LoadPackagedSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCachedSong)->Unit(benchmark::kMillisecond);

}  // namespace
