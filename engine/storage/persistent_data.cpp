/*
 * Decides which folder holds the game's data and creates it when the path is asked for. An
 * override wins over the default taken from the environment, and one mutex guards both the
 * override and the record of the folder already made.
 */
#include "engine/storage/persistent_data.h"

#include "engine/core/log.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace lb {
namespace {

std::mutex gMutex;
std::filesystem::path gOverride;
std::string gCreated;  // the folder already made, so we touch the disk once per folder

std::filesystem::path DefaultFolder() {
  // A relative XDG_DATA_HOME is ignored, as the XDG rules demand.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "lanebeat";
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  if (!home || !*home) return std::filesystem::temp_directory_path() / "lanebeat";
  return std::filesystem::path(home) / ".local" / "share" / "lanebeat";
}

}  // namespace

void SetPersistentDataPath(const std::filesystem::path& dir) {
  std::lock_guard lock(gMutex);
  // Made absolute so a later change of working directory cannot move it; an empty path restores
  // the default.
  gOverride = dir.empty() ? std::filesystem::path() : std::filesystem::absolute(dir).lexically_normal();
  gCreated.clear();
}

std::string PersistentDataPath() {
  std::lock_guard lock(gMutex);
  std::filesystem::path dir = gOverride.empty() ? DefaultFolder() : gOverride;
  std::string text = dir.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text != gCreated) {
    std::error_code ec;
    std::filesystem::create_directories(text, ec);
    if (ec) {
      Log::Error("cannot create the data folder {0}: {1}", text, ec.message());
    } else {
      // Remembered only on success, so a failed creation is tried again on the next call.
      gCreated = text;
    }
  }
  return text;
}

}  // namespace lb
