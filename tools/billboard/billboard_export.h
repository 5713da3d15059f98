#pragma once
// The billboard exporter: reads every uploaded record of the object store in one pass and
// writes the three leaderboards. Memory grows with the number of players, not of records.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/object_storage.h"
#include "game/billboard/ranking_info.h"

namespace ViravOzarozavaRozeVoreru {
class BillboardData;
}

namespace lb::tools {

struct ExportOptions {
  std::chrono::system_clock::time_point now;
  size_t top = 100;
  // Records fetched at once (each page's records are still counted in key order).
  unsigned fetchThreads = 8;
  // One line per skipped record, naming its key.
  std::function<void(const std::string&)> warn;
  // Records read so far, every few thousand (progress on long runs).
  std::function<void(uint64_t)> progress;
};

struct ExportStats {
  uint64_t records = 0;  // records counted
  uint64_t skipped = 0;  // bad keys or records
  uint64_t later = 0;    // dated after the export's day: left out
  size_t users = 0;
};

inline constexpr const char* kRecordPrefix = "keyfable/remote/rank/";
inline constexpr const char* kBillboardKey = "keyfable/remote/rank/export/billboardData";
// The share of players above which each score band starts.
inline constexpr int kBandPercents[] = {1, 5, 10, 25, 50};

// Builds the billboard from every record under kRecordPrefix; false when the listing failed.
bool BuildBillboard(ObjectStore& store, const ExportOptions& options, ViravOzarozavaRozeVoreru::BillboardData* out,
                    ExportStats* stats, std::string* error);

// "2026-03-16", "2026-03-16T10:00:00Z", "2026-03-16T12:00:00+02:00".
std::optional<std::chrono::system_clock::time_point> ParseIsoTime(const std::string& text);
std::string FormatIsoTime(std::chrono::system_clock::time_point t);

// A folder, or an S3-API URL "http(s)://host[:port]/bucket" with the credentials and region
// from LANEBEAT_COS_SECRET_ID, LANEBEAT_COS_SECRET_KEY, LANEBEAT_COS_REGION.
std::unique_ptr<ObjectStore> OpenStore(const std::string& where, std::string* error);

// What a player would see: the list placed by the game's own placement, as one JSON object
// with "rows" and "self" (null without a player). Nullopt for a file that is no billboard.
struct ShowPlayer {
  std::string userId;
  int32_t points = 0;
};
std::optional<std::string> ShowBillboard(const std::string& bytes, const std::string& list, const std::optional<ShowPlayer>& player,
                                         std::string* error);

}  // namespace lb::tools
