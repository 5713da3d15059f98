/*
 * Answers questions about the machine and the install: an identifier kept in a file, system
 * strings from uname, and a locale from the environment from which the language name follows. An
 * identifier request tries the override, then the per-folder cache, then the file, and makes a new
 * id only when the file yields none. One mutex covers the override, the cache and the file work
 * behind them.
 */
#include "engine/platform/device.h"

#include "engine/core/log.h"
#include "engine/storage/file_io.h"
#include "engine/storage/persistent_data.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <utility>
#include <mutex>
#include <random>
#include <system_error>

namespace lb {
namespace fs = std::filesystem;
namespace {

std::mutex gMutex;
std::optional<std::string> gOverride;
std::map<std::string, std::string> gKnown;  // data folder -> identifier read or made

// Must accept exactly what NewIdentifier makes. isxdigit also admits A to F, so isupper rules
// those out; the unsigned char keeps bytes above 127 from reaching these functions as negative
// values.
bool IsIdentifier(const std::string& s) {
  if (s.size() != 32) return false;
  for (unsigned char c : s) {
    if (!std::isxdigit(c) || std::isupper(c)) return false;
  }
  return true;
}

// Removes the newline that MakeOrRead writes after the id, which would otherwise fail the length
// test of 32.
std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t b = 0;
  while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  return s.substr(b);
}

std::string NewIdentifier() {
  std::random_device rd;  // the kernel's random source on Linux
  static const char* kHex = "0123456789abcdef";
  std::string id;
  // Four draws of 32 bits give eight digits each, 32 in all, lowest four bits first: 0x1234abcd
  // becomes "dcba4321".
  for (int i = 0; i < 4; ++i) {
    uint32_t v = rd();
    for (int n = 0; n < 8; ++n) id += kHex[(v >> (n * 4)) & 0xf];
  }
  return id;
}

std::optional<std::string> ReadIdentifier(const fs::path& file) {
  auto text = ReadFile(file);
  if (!text) return std::nullopt;
  std::string id = Trimmed(*text);
  if (IsIdentifier(id)) return id;
  // Moving the bad file away frees its name, so that MakeOrRead can link a new file there.
  fs::path aside = MoveAside(file);
  Log::Warning("device id file {0} does not hold an id; kept as {1}, a new one is made", file.string(),
               aside.string());
  return std::nullopt;
}

// Two processes starting at once must end up with the same id: the new file is published
// with a hard link, which fails when another process got there first.
std::string MakeOrRead(const fs::path& folder) {
  fs::path file = folder / Device::kIdFileName;
  if (auto id = ReadIdentifier(file)) return *id;
  std::string id = NewIdentifier();
  // The process id keeps two starting processes from writing the same temporary file, and the
  // shared folder keeps the link within one file system.
  fs::path temp = folder / (std::string(Device::kIdFileName) + ".new-" + std::to_string(::getpid()));
  if (!WriteFileAtomic(temp, id + "\n", 0600)) {
    Log::Error("cannot write the device id into {0}; this run uses a one-off id", folder.string());
    return id;
  }
  std::error_code ec;
  fs::create_hard_link(temp, file, ec);
  fs::remove(temp, ec);
  SyncFolder(folder);
  // Reading back decides whose id counts: if another process linked first, its id is returned and
  // ours is dropped.
  if (auto stored = ReadIdentifier(file)) return *stored;
  return id;
}

}  // namespace

std::string Device::UniqueIdentifier() { return UniqueIdentifierIn(PersistentDataPath()); }

std::string Device::UniqueIdentifierIn(const fs::path& dataFolder) {
  // Held during the file work too, so threads asking at the same time get one id.
  std::lock_guard lock(gMutex);
  if (gOverride) return *gOverride;
  // Spellings such as "data/./x" and "data/x" share one cache entry; symbolic links are not
  // resolved.
  std::string key = dataFolder.lexically_normal().string();
  if (auto it = gKnown.find(key); it != gKnown.end()) return it->second;
  std::error_code ec;
  fs::create_directories(dataFolder, ec);
  std::string id = MakeOrRead(dataFolder);
  gKnown[key] = id;
  return id;
}

std::string Device::OperatingSystem() {
  utsname u{};
  if (::uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string Device::Model() {
  utsname u{};
  if (::uname(&u) != 0) return "desktop";
  return std::string("desktop ") + u.machine;
}

// The first variable with a usable value wins. "en_US.UTF-8" loses its encoding and becomes
// "en-US"; "C" and "POSIX" name no language, so the search moves on.
std::string Device::Locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string s(v);
    s = s.substr(0, s.find_first_of(".@"));
    if (s == "C" || s == "POSIX") continue;
    for (char& c : s) {
      if (c == '_') c = '-';
    }
    return s;
  }
  return "en";
}

std::string Device::SystemLanguage() {
  const std::string loc = Locale();
  const std::string lang = loc.substr(0, loc.find('-'));
  if (lang == "zh") {
    // Hong Kong, Macao and Taiwan write the traditional script, as does an explicit Hant.
    for (const char* t : {"-TW", "-HK", "-MO", "Hant"})
      if (loc.find(t) != std::string::npos) return "ChineseTraditional";
    return "ChineseSimplified";
  }
  static const std::pair<const char*, const char*> kNames[] = {
      {"en", "English"}, {"pt", "Portuguese"}, {"es", "Spanish"}, {"vi", "Vietnamese"}, {"de", "German"},
      {"it", "Italian"}, {"fr", "French"},     {"tr", "Turkish"}, {"th", "Thai"},       {"ru", "Russian"},
      {"ja", "Japanese"}, {"ko", "Korean"},    {"ar", "Arabic"},  {"nl", "Dutch"},      {"pl", "Polish"},
      {"id", "Indonesian"}, {"uk", "Ukrainian"}, {"sv", "Swedish"}, {"fi", "Finnish"}, {"el", "Greek"},
  };
  for (const auto& [code, name] : kNames)
    if (lang == code) return name;
  return "Unknown";
}

Rect Device::SafeArea() { return Screen::safeArea(); }

// The cache stays as it is, so clearing the override brings back an id already read.
void Device::OverrideUniqueIdentifier(std::optional<std::string> id) {
  std::lock_guard lock(gMutex);
  gOverride = std::move(id);
}

void Device::ResetForTests() {
  std::lock_guard lock(gMutex);
  gOverride.reset();
  gKnown.clear();
}

}  // namespace lb
