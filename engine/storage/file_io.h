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
// The same, but a file of more than maxBytes is refused unread (logged; *tooLarge set).
std::optional<std::string> ReadFile(const std::filesystem::path& path, size_t maxBytes, bool* tooLarge = nullptr);
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

// Flushes a folder's entries (after a rename or link), so the new name survives a power cut.
void SyncFolder(const std::filesystem::path& dir);

// True for the names WriteFileAtomic and the stored settings use while writing
// ("<name>.tmp-<pid>[-<n>]", and SQLite's side files of such a name).
bool IsTemporaryFileName(const std::string& name);
// Deletes every temporary file under `dir` (all levels) that a killed run left behind;
// returns how many. Only for the one process that owns the folder.
int RemoveTemporaryFiles(const std::filesystem::path& dir);

// "<path>.corrupt-<UTC time>": where an unreadable file is moved so that nothing is lost.
// Returns the new name, or empty when the move failed.
std::filesystem::path MoveAside(const std::filesystem::path& path);

}  // namespace lb
