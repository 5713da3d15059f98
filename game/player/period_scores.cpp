/*
 * Reads and writes the weekly and monthly score files through the stored settings and guards
 * against damaged content. Load fetches the text, lets Parse keep the usable entries and moves a
 * file it cannot use out of the way. Save and Exists take the same bare name as Load and add the
 * extension themselves.
 */
#include "game/player/period_scores.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/storage/file_io.h"
#include "engine/storage/player_prefs.h"

namespace PeriodScores {

std::optional<nlohmann::ordered_json> Parse(const std::string& text, const std::string& fileName) {
  // With exceptions off, bad JSON comes back as a discarded value, which fails the object test
  // below.
  auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  nlohmann::ordered_json scores = nlohmann::ordered_json::object();
  int skipped = 0;
  std::string first;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    const auto& v = it.value();
    bool score = false;
    // Unsigned values are tested first because is_number_integer is true for them too, and one
    // above INT64_MAX does not fit the signed type. A fraction such as 12.5 matches neither branch
    // and is skipped.
    if (v.is_number_unsigned()) {
      score = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int32_t>::max());
    } else if (v.is_number_integer()) {
      const std::int64_t n = v.get<std::int64_t>();
      score = n >= 0 && n <= std::numeric_limits<int32_t>::max();
    }
    if (score) {
      scores[it.key()] = v.get<int32_t>();
    } else if (skipped++ == 0) {
      first = it.key();
    }
  }
  if (skipped > 0)
    lb::Log::Warning("{0}: skipped {1} entries that are not scores from 0 to {2} (the first is \"{3}\")", fileName,
                     skipped, std::numeric_limits<int32_t>::max(), first);
  return scores;
}

std::optional<nlohmann::ordered_json> Load(const std::string& name) {
  const std::string file = name + ".json";
  bool tooLarge = false;
  std::optional<std::string> text = lb::PlayerPrefs::ReadFileWithSettings(file, kMaxFileBytes, &tooLarge);
  std::optional<nlohmann::ordered_json> scores;
  if (text) scores = Parse(*text, file);
  if (scores) return scores;
  // No text and not too large means the file is simply missing, which is not worth a warning. An
  // empty file does have a text, fails to parse and is moved aside below.
  if (!text && !tooLarge) return std::nullopt;
  const std::filesystem::path path = lb::PlayerPrefs::Directory() / file;
  if (lb::PlayerPrefs::InMemory()) {
    lb::Log::Warning("{0} is not a scores file; left as it is (the stored settings are in memory)", path.string());
    return std::nullopt;
  }
  const std::filesystem::path aside = lb::MoveAside(path);
  lb::Log::Warning("{0} is not a scores file ({1}); moved to {2}", path.string(),
                   tooLarge ? "too large" : "not a JSON object", aside.string());
  return std::nullopt;
}

bool Save(const std::string& name, const std::string& json) {
  return lb::PlayerPrefs::WriteFileWithSettings(name + ".json", json + "\n");
}

// A file that is too large still counts as present, so ClearPoint does not take it for a missing
// one and reset the total.
bool Exists(const std::string& name) {
  bool tooLarge = false;
  return lb::PlayerPrefs::ReadFileWithSettings(name + ".json", kMaxFileBytes, &tooLarge).has_value() || tooLarge;
}

// The sum is made in 64 bits before it is narrowed: 2147483000 + 1000 is 2147484000 and comes back
// as 2147483647.
int32_t AddClamped(int32_t a, int64_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace PeriodScores
