// A song the player imports is any file they pick: it must be read and listened to, or be
// refused with an ImportError, never crash; what is made of it is a beat map in time order.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/mysongs/song_analysis.h"
#include "tools/mysongs/song_beatmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The decoder reads a path: an in-memory file keeps the disk out of it.
  static const int fd = memfd_create("import", 0);
  if (fd < 0) std::abort();
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  try {
    // A few seconds are enough to reach every branch; long inputs would only slow the search
    // (the decoder target reads files to their end).
    constexpr double kLongest = 30;
    const lb::mysongs::MonoAudio audio = lb::mysongs::DecodeMono(path, kLongest);
    if (audio.rate <= 0 || audio.samples.empty()) std::abort();
    if (audio.Seconds() > kLongest) return 0;
    const lb::mysongs::Analysis a = lb::mysongs::Analyse(audio);
    double last = -1;
    for (const auto& e : lb::mysongs::MakeImportedBeatMap(a, lb::mysongs::Level::Hard)) {
      if (!(e.timeMs >= last)) std::abort();
      last = e.timeMs;
    }
  } catch (const lb::mysongs::ImportError&) {
  }
  return 0;
}
