// libFuzzer target for the stored settings as found on disk: a store file of any bytes (the
// open, check, layout and recovery paths) and encrypted values of any text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/file_io.h"
#include "engine/storage/player_prefs.h"

namespace {

// On tmpfs where there is one: the store syncs every file it writes, and on a disk each run
// would wait for those syncs instead of parsing. libFuzzer ends without exit handlers, so
// each process names its folder by its id and clears those of processes that are gone.
const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                           ? shm
                                           : std::filesystem::temp_directory_path();
    const std::string prefix = "lanebeat-fuzz-store-";
    for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) std::filesystem::remove_all(e.path(), ec);
    }
    std::filesystem::path folder = base / (prefix + std::to_string(::getpid()));
    std::filesystem::remove_all(folder, ec);
    if (!std::filesystem::create_directory(folder, ec)) std::abort();
    return folder;
  }();
  return dir;
}

void EmptyFolder() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Folder(), ec)) std::filesystem::remove_all(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (lb::Log::SetStderr(false), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const uint8_t key[lb::EncryptedPrefs::kKeySize] = {7};
  if (data[0] & 1) {
    // A damaged, foreign or truncated store file.
    lb::PlayerPrefs::Close();
    EmptyFolder();
    lb::WriteFileAtomic(Folder() / lb::PlayerPrefs::kFileName, bytes);
    lb::PlayerPrefs::Open(Folder());
    lb::PlayerPrefs::GetInt("coinNum");
    lb::PlayerPrefs::ReadFileWithSettings("weekscore.json");
    lb::PlayerPrefs::SetInt("coinNum", 1);
    lb::PlayerPrefs::Close();
  } else {
    // Any text where an encrypted value belongs, and any bytes sealed as one. Opening the
    // store is the other half's work, so a fresh one stays open from run to run.
    if (!lb::PlayerPrefs::IsOpen() || lb::PlayerPrefs::InMemory()) {
      lb::PlayerPrefs::Close();
      EmptyFolder();
      lb::PlayerPrefs::Open(Folder());
    }
    lb::EncryptedPrefs::UseKey(key);
    lb::PlayerPrefs::SetString("coinNum", bytes);
    lb::EncryptedPrefs::GetInt("coinNum");
    lb::EncryptedPrefs::GetFloat("coinNum");
    lb::EncryptedPrefs::GetString("coinNum");
    lb::EncryptedPrefs::SetString("coinText", bytes);
    if (lb::EncryptedPrefs::GetString("coinText") != bytes) std::abort();
    lb::EncryptedPrefs::GetInt("coinText");
    lb::PlayerPrefs::Save();
  }
  return 0;
}
