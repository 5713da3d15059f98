#pragma once
// The player's upload record ("userPoint.json"): one JSON object, members in a fixed order,
// then a line end. The game writes it; the billboard exporter reads it back.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct UploadRecord {
  std::string userId, userName;
  int32_t totalPoint = 0, weekPoint = 0, monthPoint = 0;
  std::string date;  // "MM/dd/yyyy 00:00:00" of the upload's UTC day
  std::string country, head;
};

inline constexpr const char* kUploadRecordFile = "userPoint.json";

// The name of a player who has not chosen one: "Player-" and the id's first four characters.
inline std::string DefaultPlayerName(const std::string& userId) { return "Player-" + userId.substr(0, 4); }

std::string WriteUploadRecord(const UploadRecord& r);
// Nullopt, with the reason in `error`, when the text is no record: not an object, or a
// member of the wrong type. Missing text members read as empty, missing numbers as 0, but
// a record needs a user id.
std::optional<UploadRecord> ParseUploadRecord(std::string_view text, std::string* error = nullptr);

// The invariant general form of a UTC time, "MM/dd/yyyy HH:mm:ss".
std::string InvariantGeneralTime(std::chrono::system_clock::time_point t);
// Parses that form; nullopt when the text is not in it.
std::optional<std::chrono::system_clock::time_point> ParseInvariantGeneralTime(std::string_view text);
