#pragma once
// The week's and the month's best score per song ("weekscore.json", "monthscore.json" in the
// data folder). They are written with the stored settings, so a results screen's totals and
// files land together, and read as outside input: whatever is on disk may have been edited.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace PeriodScores {

// A file past this size is refused unread: a catalogue's worth of entries is a few kilobytes.
inline constexpr size_t kMaxFileBytes = 1 << 20;

// The entries of a scores text that are scores (integers from 0 to INT32_MAX), in file order;
// the others are skipped with one log line naming the file. Nothing when the text is not a
// JSON object (a damaged file).
std::optional<nlohmann::ordered_json> Parse(const std::string& text, const std::string& fileName);

// The file's text ("weekscore" reads "weekscore.json") as the stored settings see it; nothing
// when it is missing. A file past the size cap or not a JSON object is set aside as
// "<name>.json.corrupt-<time>" (logged) and reads as missing; the stored settings put the
// last good one back at the next start, else the next rollover writes a fresh one.
std::optional<nlohmann::ordered_json> Load(const std::string& name);
// Replaces the file, together with the settings' open writes; false when it cannot be written.
bool Save(const std::string& name, const std::string& json);
// Whether the file is there for the settings (on disk or written this frame).
bool Exists(const std::string& name);

// a + b, held inside int32 (totals never wrap round).
int32_t AddClamped(int32_t a, int64_t b);

}  // namespace PeriodScores
