#pragma once
// Stored settings: typed values by key in a SQLite file ("prefs.sqlite") in the data folder.
// Writes of one frame are gathered into one transaction, committed by EndFrame (the frame
// loop calls it after the frame's last phase) or by Save, so a crash or kill loses at most
// the frame in progress and never leaves a half-applied frame behind. Reads see the
// frame's own uncommitted writes. Main thread use; calls from other threads are serialised.
#include <filesystem>
#include <string>
#include <string_view>

namespace lb {

class PlayerPrefs {
public:
  static constexpr const char* kFileName = "prefs.sqlite";

  // Opens (or creates) the store in `dir`, closing the open one first. A file there that is
  // not a readable database is renamed "prefs.sqlite.corrupt-<time>" and a fresh store starts.
  // Returns false only when no file store could be opened; the settings then live in memory
  // for this run. Any other call opens the store in PersistentDataPath() if none is open.
  static bool Open(const std::filesystem::path& dir);
  // Commits pending writes and closes the file.
  static void Close();
  static bool IsOpen();
  // The folder of the open store (opening the default one if needed).
  static std::filesystem::path Directory();

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  // A missing key, or one that holds another type, reads as the default.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();

  // Commits now (the game flushes after totals change, and on pause and quit).
  static void Save();
  // Commits the frame's writes; a frame without writes costs nothing.
  static void EndFrame();
};

}  // namespace lb
