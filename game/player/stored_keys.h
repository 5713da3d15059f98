#pragma once
// The register of every stored-settings key of the player's progress, with its one form and
// default, and typed access by form, so that no key is ever read in two forms.
#include <string>
#include <string_view>
#include <vector>

enum class KeyForm { PlainInt, PlainString, Flag, EnumName, EncryptedInt, EncryptedFloat, EncryptedString };

struct StoredKey {
  const char* key;
  KeyForm form;
  // The default as text ("" for keys tested for presence first, or with a computed default).
  const char* defaultValue;
  const char* owner;
};

// Fixed keys, in register order. Per-song keys (the song id, id + suffix) are in SongKeys.
const std::vector<StoredKey>& StoredKeyRegister();
// The register entry of a fixed key, or null.
const StoredKey* FindStoredKey(std::string_view key);

namespace SongKeys {
// Suffixes of the per-song keys after the song id.
inline constexpr const char* unLockState = "unLockState";  // flag
inline constexpr const char* isLike = "isLike";            // flag
inline constexpr const char* totalPoint = "totalPoint";    // encrypted int
inline constexpr const char* starNum = "starNum";          // encrypted int
inline constexpr const char* finishNum = "finishNum";      // encrypted int
inline constexpr const char* playNum = "playNum";          // encrypted int
}  // namespace SongKeys

// Reading and writing by form. Flags are ints: 1 true, 0 false, any non-zero reads as true.
class Stored {
public:
  static bool GetFlag(std::string_view key, bool defaultValue);
  static void SetFlag(std::string_view key, bool value);
  static int GetInt(std::string_view key, int defaultValue);
  static void SetInt(std::string_view key, int value);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static void SetString(std::string_view key, std::string_view value);
  static int GetEncryptedInt(std::string_view key, int defaultValue);
  static void SetEncryptedInt(std::string_view key, int value);
  static float GetEncryptedFloat(std::string_view key, float defaultValue);
  static void SetEncryptedFloat(std::string_view key, float value);
  static std::string GetEncryptedString(std::string_view key, std::string_view defaultValue);
  static void SetEncryptedString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void Save();

  // The song's own record: its best score, -1 while the song has never been opened.
  static int SongRecord(const std::string& songId, int defaultValue = -1) { return GetEncryptedInt(songId, defaultValue); }
  static void SetSongRecord(const std::string& songId, int value) { SetEncryptedInt(songId, value); }
  // Sets the record to 0 when the song has none yet; an existing record stays.
  static void UnlockSong(const std::string& songId);
};
