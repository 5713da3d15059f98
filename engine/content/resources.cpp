/*
 * Finds the content folder, maps extensionless resource paths to files below it, and reads those
 * files as text, bytes or JSON. The loaders share one path: ResolvePath checks the path's text,
 * then probes the disk, and the loader reads the file it returns. The content folder is worked out
 * again on each lookup, so a SetContentDir call affects later loads without any reset. The one
 * piece of mutable shared state is the folder override, which is guarded by a mutex.
 */
#include "engine/content/resources.h"

#include "engine/core/log.h"
#include "engine/storage/file_io.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <unistd.h>

namespace lb {
namespace {

std::mutex gMutex;
std::filesystem::path gContentDir;

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read, the working directory stands in for the executable's folder.
  return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

// Shared by LoadJson and LoadOrderedJson, whose result types differ just in how they store object
// members.
template <typename Json>
std::optional<Json> ParseJson(std::string_view path) {
  std::optional<std::filesystem::path> file = Resources::ResolvePath(path, Resources::TextExtensions());
  if (!file) {
    Log::Warning("resource \"{0}\" not found in {1}", path, Resources::ResourcesDir().string());
    return std::nullopt;
  }
  std::optional<std::string> text = ReadFile(*file);
  if (!text) {
    Log::Warning("resource \"{0}\" cannot be read ({1})", path, file->string());
    return std::nullopt;
  }
  try {
    return Json::parse(WithoutBom(*text));
  } catch (const nlohmann::json::parse_error& e) {
    Log::Error("resource {0} is not valid JSON at byte {1}: {2}", file->string(), e.byte, e.what());
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {
    Log::Error("resource {0} cannot be read as JSON: {1}", file->string(), e.what());
    return std::nullopt;
  }
}

}  // namespace

const std::vector<std::string_view>& Resources::TextExtensions() {
  static const std::vector<std::string_view> v = {".json", ".txt", ".bytes"};
  return v;
}
const std::vector<std::string_view>& Resources::TextureExtensions() {
  static const std::vector<std::string_view> v = {".png", ".jpg"};
  return v;
}
const std::vector<std::string_view>& Resources::ClipExtensions() {
  static const std::vector<std::string_view> v = {".ogg", ".wav", ".mp3", ".flac"};
  return v;
}
const std::vector<std::string_view>& Resources::AllExtensions() {
  // Built once, on first use. The order matters for lookups with the default list: with both
  // a.json and a.png present, "a" resolves to a.json.
  static const std::vector<std::string_view> v = [] {
    std::vector<std::string_view> all = TextExtensions();
    all.insert(all.end(), TextureExtensions().begin(), TextureExtensions().end());
    all.insert(all.end(), ClipExtensions().begin(), ClipExtensions().end());
    return all;
  }();
  return v;
}

void Resources::SetContentDir(const std::filesystem::path& dir) {
  std::lock_guard lock(gMutex);
  // Made absolute here, so a later change of working directory does not move the folder. An empty
  // path is stored as it is, because ContentDir reads empty as "no override".
  gContentDir = dir.empty() ? dir : std::filesystem::absolute(dir).lexically_normal();
}

std::filesystem::path Resources::ContentDir() {
  std::lock_guard lock(gMutex);
  if (!gContentDir.empty()) return gContentDir;
  if (const char* env = std::getenv("LANEBEAT_CONTENT_DIR"); env && *env) {
    return std::filesystem::absolute(env).lexically_normal();
  }
  // For an executable in /opt/game/bin this gives /opt/game/content; the ".." is folded away in
  // the text, without a disk lookup.
  return (ExecutableFolder() / ".." / "content").lexically_normal();
}

std::filesystem::path Resources::ResourcesDir() { return ContentDir() / "Resources"; }

// Judges the text alone and never touches the disk. Empty paths, a leading slash, backslashes and
// NUL bytes are refused outright; then each part between slashes is compared with "..". So
// "a/../b" fails, while "a..b" and "..a" pass, since the whole part must match.
bool IsSafeRelativePath(std::string_view relative) {
  if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string_view::npos ||
      relative.find('\\') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
  // The bound is <= so that a trailing slash yields one last empty part. After the final part, end
  // equals the size, start becomes size + 1 and the loop ends.
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view part = relative.substr(start, end - start);
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The result is a view into the caller's buffer, so that buffer must stay alive while the view is
// used.
std::string_view WithoutBom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

std::optional<std::filesystem::path> Resources::ResolvePath(std::string_view path,
                                                            std::span<const std::string_view> extensions) {
  if (!IsSafeRelativePath(path)) return std::nullopt;
  std::filesystem::path base = ResourcesDir() / std::filesystem::path(std::string(path));
  std::error_code ec;
  // A folder of the same name is not a regular file, so it does not hide "name.json". With the
  // error_code overload, a failed probe counts as "not there" instead of throwing.
  if (std::filesystem::is_regular_file(base, ec)) return base;
  for (std::string_view ext : extensions) {
    std::filesystem::path candidate = base;
    // += appends to the file name without a separator and keeps existing dots: "v1.2" becomes
    // "v1.2.json", where replace_extension would give "v1.json".
    candidate += std::string(ext);
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

// Tries all extensions, so it can be true for a texture that LoadText, which tries the text ones,
// will not find.
bool Resources::Exists(std::string_view path) { return ResolvePath(path).has_value(); }

std::optional<std::string> Resources::LoadText(std::string_view path) {
  std::optional<std::filesystem::path> file = ResolvePath(path, TextExtensions());
  if (!file) {
    Log::Warning("resource \"{0}\" not found in {1}", path, ResourcesDir().string());
    return std::nullopt;
  }
  std::optional<std::string> text = ReadFile(*file);
  if (!text) {
    Log::Warning("resource \"{0}\" cannot be read ({1})", path, file->string());
    return std::nullopt;
  }
  if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return text;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path) {
  std::optional<std::filesystem::path> file = ResolvePath(path);
  if (!file) {
    Log::Warning("resource \"{0}\" not found in {1}", path, ResourcesDir().string());
    return std::nullopt;
  }
  auto bytes = ReadFileBytes(*file);
  if (!bytes) Log::Warning("resource \"{0}\" cannot be read ({1})", path, file->string());
  return bytes;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) { return ParseJson<nlohmann::json>(path); }

std::optional<nlohmann::ordered_json> Resources::LoadOrderedJson(std::string_view path) {
  return ParseJson<nlohmann::ordered_json>(path);
}

}  // namespace lb
