#pragma once
// Checks a data folder the way a player would notice a fault: every stored total agrees with
// the values it sums, no file is half written or set aside, and nothing committed earlier was
// lost. Used after kills (the kill-point test, scripts/kill_storm.sh) through
// `lanebeat check-data`.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace DataCheck {

struct Report {
  std::vector<std::string> problems;
  // The values a later check compares against: records, totals and counters.
  nlohmann::ordered_json values;
};

// Opens the folder's store (it must open from the file, not in memory), reads it and closes it.
Report Inspect(const std::filesystem::path& dataDir);

// What was committed before and is missing or smaller now. Records, the all-time total,
// stars, coins earned and play counts never go down; the week and month totals only at a
// rollover (a later day).
std::vector<std::string> Lost(const nlohmann::ordered_json& before, const nlohmann::ordered_json& now);

}  // namespace DataCheck
