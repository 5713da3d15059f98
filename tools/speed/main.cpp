// lanebeat-speed [--content-dir D] [--local] [FILES...]: the track speed and tightest gap of
// every song, one line a song, on standard output and in the developer log.
#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/addressables.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"
#include "game/music/music_center.h"
#include "game/speed/calculate_speed.h"
#include "game/tables/all_tables.h"

namespace {
namespace fs = std::filesystem;

// Adds nothing to Component: OverCatalogue needs an instance to start its coroutines on and to
// hand to MusicCenter::Hooks.
class Host : public lb::Component {};

// Prints the lines first and then gives the exit code, so songs that worked are still shown when
// one failure makes the result 1.
int Report(const CalculateSpeed& c) {
  std::fputs(c.str.c_str(), stdout);
  return c.failed.empty() ? 0 : 1;
}

int OverFiles(const std::vector<std::string>& files) {
  lb::Engine engine(lb::EngineConfig{.simulated = true});
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // A file that cannot be read is named on standard error, yet still goes into the list with
    // whatever text was read.
    if (!in) std::fprintf(stderr, "%s: cannot be read\n", f.c_str());
    // "MY001.json" gives the id "MY001"; substr simply returns the whole name when it is shorter
    // than five characters.
    texts.emplace_back(fs::path(f).filename().string().substr(0, 5), s.str());
  }
  auto* c = CalculateSpeed::Instance();
  c->CalculateTexts(texts);
  return Report(*c);
}

// The catalogue as the game builds it, in a throw-away data folder: the player's own
// settings are never read or written by a developer tool.
int OverCatalogue(bool local) {
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path data = fs::temp_directory_path() / ("lanebeat-speed-" + std::to_string(::getpid()));
  fs::create_directories(data);
  lb::Engine engine(lb::EngineConfig{.simulated = true});
  lb::SetPersistentDataPath(data);
  lb::PlayerPrefs::Open(data);
  std::array<uint8_t, 32> key{};
  lb::EncryptedPrefs::UseKey(key);
  lb::Addressables::ReloadCatalog();
  lb::PlayerPrefs::SetString("AALabel", "All");
  // Each frame first waits for the background worker to go idle, so simulated frames do not run
  // ahead of work done in real time.
  engine.AddHook(lb::FramePhase::FrameStart, [] { lb::BackgroundWorker::WaitIdle(); });
  auto* host = lb::GameObject::Create("GameManager")->AddComponent<Host>();
  MusicCenter::Hooks = {};
  MusicCenter::Hooks.host = host;
  int rc = 1;
  {
    // The inner scope destroys the center before the hooks are cleared, the preferences closed and
    // the folder deleted.
    MusicCenter center;
    auto build = host->StartCoroutine(center.InitLoadingInfo());
    engine.RunUntil([&] { return !build.IsRunning(); }, 600);
    auto* c = CalculateSpeed::Instance();
    lb::RoutineHandle run;
    if (local) {
      std::vector<CalculateSpeed::LocalRecord> records;
      for (const auto& row : Tessel::TableTool::TableHelper::AllTables().localMusicJson.Data)
        records.push_back({row.Name, row.LoadPath});
      run = host->StartCoroutine(c->Calculate(records));
    } else {
      std::vector<MusicInfoPtr> list;
      std::vector<MusicJsonInfo> infos;
      // Both vectors grow in the same step, so one index means the same song in each.
      for (const auto& [id, info] : center.MusicList) {
        list.push_back(info);
        infos.push_back(**center._jsonInfos.Find(id));
      }
      run = host->StartCoroutine(c->Calculate(list, center.MusicJsonLoader.get(), infos));
    }
    // Remote beat maps come over the network: a generous simulated minute per song.
    engine.RunUntil([&] { return !run.IsRunning(); }, 60 * 60 * 30);
    // A run still going at the limit has only a partial report, so nothing is printed and the code
    // is 1.
    rc = run.IsRunning() ? 1 : Report(*c);
  }
  // The hooks outlive this function, so the pointer to the host is dropped before the engine goes.
  MusicCenter::Hooks = {};
  lb::PlayerPrefs::Close();
  fs::remove_all(data);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Track speed and tightest gap of every song, one line a song"};
  std::string contentDir;
  std::vector<std::string> files;
  bool local = false;
  app.add_option("--content-dir", contentDir, "packaged content folder");
  app.add_flag("--local", local, "the packaged beat maps of the design table instead of the catalogue");
  app.add_option("FILES", files, "beat-map files; the id is each name's first five characters");
  // The macro returns from main itself on --help or bad arguments.
  CLI11_PARSE(app, argc, argv);
  // Must come before either path below, since the catalogue is loaded from the packaged content.
  if (!contentDir.empty()) lb::Resources::SetContentDir(contentDir);
  lb::Log::SetStderr(true);
  // Files on the command line take precedence, and --local then has no effect.
  return files.empty() ? OverCatalogue(local) : OverFiles(files);
}
