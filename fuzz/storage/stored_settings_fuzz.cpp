// libFuzzer target for the stored settings as found on disk: a store file of any bytes (the
// open, check, layout and recovery paths) and encrypted values of any text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/file_io.h"
#include "engine/storage/player_prefs.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-fuzz-store-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(pattern.data()));
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (lb::Log::SetStderr(false), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Folder(), ec)) std::filesystem::remove_all(e.path(), ec);
  if (data[0] & 1) {
    // A damaged, foreign or truncated store file.
    lb::WriteFileAtomic(Folder() / lb::PlayerPrefs::kFileName, bytes);
    lb::PlayerPrefs::Open(Folder());
    lb::PlayerPrefs::GetInt("coinNum");
    lb::PlayerPrefs::ReadFileWithSettings("weekscore.json");
    lb::PlayerPrefs::SetInt("coinNum", 1);
    lb::PlayerPrefs::Close();
  } else {
    // Any text where an encrypted value belongs.
    static const uint8_t key[lb::EncryptedPrefs::kKeySize] = {7};
    lb::EncryptedPrefs::UseKey(key);
    lb::PlayerPrefs::Open(Folder());
    lb::PlayerPrefs::SetString("coinNum", bytes);
    lb::EncryptedPrefs::GetInt("coinNum");
    lb::EncryptedPrefs::GetFloat("coinNum");
    lb::EncryptedPrefs::GetString("coinNum");
    lb::PlayerPrefs::Close();
  }
  return 0;
}
