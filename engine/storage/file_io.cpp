#include "engine/storage/file_io.h"

#include "engine/core/log.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lb {
namespace {

std::atomic<unsigned> gTempCounter{0};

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
std::optional<Buffer> ReadWhole(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) Log::Warning("cannot read {0}: {1}", path.string(), std::strerror(errno));
    return std::nullopt;
  }
  Buffer out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) out.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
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
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(gTempCounter.fetch_add(1));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    Log::Error("cannot write {0}: {1}", path.string(), std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  int err = errno;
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
