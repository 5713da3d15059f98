/*
 * Reads whole files through one template for both buffer types, and replaces files by filling a
 * temporary sibling, flushing it and renaming it over the target. Temporary names carry the
 * process id and a counter, and the clean-up code recognises them by parsing the name, so both
 * sides must change together.
 */
#include "engine/storage/file_io.h"

#include "engine/core/log.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lb {
namespace {

// Keeps concurrent writes of one process apart: in process 812 the first two writes to a.json use
// a.json.tmp-812-0 and a.json.tmp-812-1.
std::atomic<unsigned> gTempCounter{0};

// write may take fewer bytes than asked, so this loops over the remainder and retries after a
// signal. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

template <typename Buffer>
std::optional<Buffer> ReadWhole(const std::filesystem::path& path, size_t maxBytes = SIZE_MAX, bool* tooLarge = nullptr) {
  if (tooLarge) *tooLarge = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) Log::Warning("cannot read {0}: {1}", path.string(), std::strerror(errno));
    return std::nullopt;
  }
  Buffer out;
  struct stat st {};
  // Only a regular file has a size worth trusting up front; anything else is limited by the check
  // in the loop.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
      Log::Warning("{0} is {1} bytes, more than the {2} allowed; not read", path.string(), st.st_size, maxBytes);
      if (tooLarge) *tooLarge = true;
      ::close(fd);
      return std::nullopt;
    }
    out.reserve(static_cast<size_t>(st.st_size));
  }
  char chunk[65536];
  for (;;) {
    // Checked again because the file may have grown since fstat. With a limit of 100000, one chunk
    // of 65536 passes and a second full one makes 131072, which is refused; the buffer overshoots
    // by one chunk at most.
    if (out.size() > maxBytes) {
      Log::Warning("{0} is more than the {1} bytes allowed; not read", path.string(), maxBytes);
      if (tooLarge) *tooLarge = true;
      ::close(fd);
      return std::nullopt;
    }
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Log::Warning("cannot read {0}: {1}", path.string(), std::strerror(errno));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  ::close(fd);
  return out;
}

}  // namespace

void SyncFolder(const std::filesystem::path& dir) {
  // A bare file name has an empty parent path, which means the current folder. Failures here are
  // not reported to the caller.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  std::filesystem::path dir = path.parent_path();
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      Log::Error("cannot write {0}: cannot create its folder: {1}", path.string(), ec.message());
      return false;
    }
  }
  std::filesystem::path temp = path;
  // The temporary must sit in the target's own folder, because rename cannot cross file systems.
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter.fetch_add(1));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    Log::Error("cannot write {0}: {1}", path.string(), std::strerror(errno));
    return false;
  }
  // The data must reach the disk before the rename, or a power cut could leave the final name on
  // an incomplete file.
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // Saved now, since close and unlink may overwrite errno before it is logged.
  int err = errno;
  // close can report a write error that came late, so it counts as a failed write as well.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    Log::Error("cannot write {0}: {1}", path.string(), std::strerror(err));
    return false;
  }
  SyncFolder(dir);
  return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, unsigned mode) {
  return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mode);
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) { return ReadWhole<std::string>(path); }

std::optional<std::string> ReadFile(const std::filesystem::path& path, size_t maxBytes, bool* tooLarge) {
  return ReadWhole<std::string>(path, maxBytes, tooLarge);
}

// Accepts one or two number groups after the last ".tmp-", once a side-file suffix is cut off.
// "a.tmp-812-3" and "a.tmp-812-wal" pass; "a.tmp-1-2-3" has a group too many, "a.tmp-812-" ends in
// a dash, and ".tmp-812" has no name in front.
bool IsTemporaryFileName(const std::string& name) {
  size_t at = name.rfind(".tmp-");
  if (at == std::string::npos || at == 0) return false;
  std::string_view rest = std::string_view(name).substr(at + 5);
  for (std::string_view side : {"-journal", "-wal", "-shm"}) {
    if (rest.ends_with(side)) {
      rest.remove_suffix(side.size());
      break;
    }
  }
  // <pid> or <pid>-<n>
  int groups = 0;
  while (!rest.empty()) {
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0 || ++groups > 2) return false;
    rest.remove_prefix(digits);
    if (rest.empty()) break;
    if (rest[0] != '-') return false;
    rest.remove_prefix(1);
    if (rest.empty()) return false;
  }
  return groups >= 1;
}

int RemoveTemporaryFiles(const std::filesystem::path& dir) {
  // This process's own writes in flight are not left-overs.
  const std::string own = ".tmp-" + std::to_string(::getpid());
  int removed = 0;
  std::error_code ec;
  // A folder that cannot be opened sets ec, so the loop is skipped and the result is 0.
  std::filesystem::recursive_directory_iterator it(dir, std::filesystem::directory_options::skip_permission_denied, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file(ec) || !IsTemporaryFileName(name)) continue;
    if (size_t at = name.rfind(own); at != std::string::npos) {
      // The character after the match tells whole ids from prefixes: for process 81, "a.tmp-812-0"
      // contains ".tmp-81" but goes on with '2', so it belongs to another process and is removed.
      char next = at + own.size() < name.size() ? name[at + own.size()] : '\0';
      if (next == '\0' || next == '-') continue;
    }
    if (::unlink(it->path().c_str()) == 0) {
      ++removed;
    } else {
      Log::Warning("cannot remove the left-over temporary file {0}: {1}", it->path().string(), std::strerror(errno));
    }
  }
  return removed;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path) {
  return ReadWhole<std::vector<std::uint8_t>>(path);
}

std::filesystem::path MoveAside(const std::filesystem::path& path) {
  std::time_t now = std::time(nullptr);
  std::tm utc {};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::filesystem::path target = path;
  target += std::string(".corrupt-") + stamp;
  // The stamp counts whole seconds, so a second move within one second gets "-1", then "-2";
  // rename would otherwise replace the earlier copy.
  for (int n = 1; std::filesystem::exists(target); ++n) {
    target = path;
    target += std::string(".corrupt-") + stamp + "-" + std::to_string(n);
  }
  if (::rename(path.c_str(), target.c_str()) != 0) {
    Log::Error("cannot move {0} aside: {1}", path.string(), std::strerror(errno));
    return {};
  }
  SyncFolder(path.parent_path());
  return target;
}

}  // namespace lb
