/*
 * Wraps the frame callback so that each frame starts a background import for every dropped file
 * and then collects those that have finished. An import reports back only through its future, as
 * an error text or an empty string, so the catalogue is updated on the thread that runs the
 * callback.
 */
#include "tools/mysongs/drop_import.h"

#include <future>
#include <memory>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/storage/persistent_data.h"
#include "game/flow/game_manager.h"
#include "game/flow/music_center_services.h"
#include "game/music/music_center.h"
#include "tools/mysongs/song_import.h"

namespace lb::mysongs {

void InstallDropImport(GameOptions& options) {
  struct Pending {
    std::string file;
    std::future<std::string> done;  // the error, empty on success
  };
  // Futures can only be moved while std::function needs a copyable callable, so the list sits
  // behind a shared_ptr. Destroying the last copy of the callback waits for imports still running,
  // as futures from std::async do.
  auto pending = std::make_shared<std::vector<Pending>>();
  auto before = options.onFrame;
  options.onFrame = [pending, before](long long frames) {
    if (before) before(frames);
    for (const std::string& file : lb::Input::droppedFiles()) {
      ImportOptions o;
      o.dataDir = lb::PersistentDataPath();
      o.takenIds = PackagedSongIds();
      lb::Log::Info("importing {0}", file);
      // Listening to a song takes a while: off the main thread, so no frame waits on it.
      pending->push_back({file, std::async(std::launch::async, [file, o] {
                            try {
                              ImportSong(file, o);
                              return std::string();
                            } catch (const ImportError& e) {
                              return std::string(e.what());
                            }
                          })});
    }
    std::erase_if(*pending, [](Pending& p) {
      // A zero wait only polls; an unfinished import stays listed for a later frame. get() empties
      // the future, so each path after it returns true to remove the entry.
      if (p.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
      const std::string error = p.done.get();
      if (!error.empty()) {
        lb::Log::Error("import: {0}", error);
        return true;
      }
      auto* gm = GameManager::Instance();
      auto* services = gm ? dynamic_cast<MusicCenterServices*>(gm->musicCenter.get()) : nullptr;
      if (services && services->center())
        for (const auto& id : services->center()->AddImportedSongs()) lb::Log::Info("imported {0} as {1}", p.file, id);
      return true;
    });
  };
}

}  // namespace lb::mysongs
