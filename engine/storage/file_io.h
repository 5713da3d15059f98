#pragma once
// Whole-file reads and crash-safe writes. Every file the game writes goes through
// WriteFileAtomic, so a half-written file never replaces a good one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lb {

// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`.
// Creates missing parent folders. On failure logs the reason, leaves the old file as it
// was and returns false. Safe from any thread.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0644);
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, unsigned mode = 0644);

// The whole file, or nullopt when it is missing or unreadable (a missing file is not logged).
std::optional<std::string> ReadFile(const std::filesystem::path& path);
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

// Flushes a folder's entries (after a rename or link), so the new name survives a power cut.
void SyncFolder(const std::filesystem::path& dir);

// "<path>.corrupt-<UTC time>": where an unreadable file is moved so that nothing is lost.
// Returns the new name, or empty when the move failed.
std::filesystem::path MoveAside(const std::filesystem::path& path);

}  // namespace lb
