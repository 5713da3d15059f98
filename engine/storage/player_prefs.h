#pragma once
// Stored settings: typed values by key in a SQLite file ("prefs.sqlite") in the data folder.
// Writes of one frame are gathered into one transaction, committed by EndFrame (the frame
// loop calls it after the frame's last phase) or by Save, so a crash or kill loses at most
// the frame in progress and never leaves a half-applied frame behind. Reads see the
// frame's own uncommitted writes. Main thread use; calls from other threads are serialised.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lb {

class PlayerPrefs {
public:
  static constexpr const char* kFileName = "prefs.sqlite";
  // Held (an exclusive lock) by the process that has the store open: one game per data folder.
  static constexpr const char* kLockFileName = "prefs.lock";

  // Opens (or creates) the store in `dir`, closing the open one first. A file there that is
  // not a readable database (0 bytes included) is renamed "prefs.sqlite.corrupt-<time>" and
  // a fresh store starts. Returns false when no file store could be opened (another process
  // holds the folder, the file is locked, a folder, of another layout, or the folder is
  // read-only): the settings then live in memory for this run and nothing on disk is
  // written, neither the store nor the files written with it. Any other call opens the store
  // in PersistentDataPath() if none is open.
  static bool Open(const std::filesystem::path& dir);
  // Commits pending writes and closes the file.
  static void Close();
  static bool IsOpen();
  // True while the settings live only in memory (Open failed, or KeepInMemory).
  static bool InMemory();
  // The last Open failed because another process holds the folder's lock; its process id
  // (0 when unknown) is in *pid.
  static bool HeldByAnotherProcess(long* pid = nullptr);
  // From now on the run writes nothing to disk (what it finds there cannot be trusted to be
  // rewritten, for example values under another key); this frame's writes stay in memory.
  static void KeepInMemory(std::string_view why);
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

  // Every stored string value (the encrypted layer checks its key against them).
  static void ForEachString(const std::function<void(std::string_view key, std::string_view value)>& fn);

  // A file in the store's folder (a plain name, no folders) written together with the
  // settings: its bytes join the open transaction and replace the file right after the
  // commit, so a kill leaves the old settings and file or the new ones. The store keeps the
  // last committed bytes and puts them back at Open when the file on disk differs (a kill
  // between commit and rename, or a file set aside as damaged). In memory, the file on
  // disk is left alone. False for a name that is not plain.
  static bool WriteFileWithSettings(std::string_view name, std::string_view bytes);
  // The file as the settings see it: bytes written this frame (or in memory), else the disk.
  // A file on disk of more than maxBytes is refused unread (*tooLarge set).
  static std::optional<std::string> ReadFileWithSettings(std::string_view name, size_t maxBytes = SIZE_MAX,
                                                         bool* tooLarge = nullptr);

  // Commits now (the game flushes after totals change, and on pause and quit).
  static void Save();
  // Commits the frame's writes; a frame without writes costs nothing.
  static void EndFrame();

  // While one exists, Save and the frame's end do not commit: the writes of one piece of
  // work (a results screen, a day rollover) land together when the last scope ends.
  class CommitScope {
  public:
    CommitScope();
    ~CommitScope();
    CommitScope(const CommitScope&) = delete;
    CommitScope& operator=(const CommitScope&) = delete;
  };
};

}  // namespace lb
