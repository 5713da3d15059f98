// libFuzzer target for the week and month score files: any text parses to entries that are
// all scores from 0 to INT32_MAX, and a period total never wraps round.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "game/player/period_scores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (lb::Log::SetStderr(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto scores = PeriodScores::Parse(text, "weekscore.json");
  if (!scores) return 0;
  int32_t total = std::numeric_limits<int32_t>::max() - 1000;
  for (const auto& [id, v] : scores->items()) {
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > std::numeric_limits<int32_t>::max()) std::abort();
    total = PeriodScores::AddClamped(total, v.get<int64_t>());
    if (total < 0) std::abort();
  }
  return 0;
}
