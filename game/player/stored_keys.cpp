/*
 * Lists the fixed keys of the player's progress and passes typed reads and writes on to the
 * settings store. Plain values and flags go to PlayerPrefs, encrypted ones to EncryptedPrefs. The
 * register is a description only: the accessors neither look a key up in it nor check its form, so
 * a caller has to use the accessor that matches the entry. Mixing two forms on one key would read
 * a value in a form it was not written in.
 */
#include "game/player/stored_keys.h"

#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/player_prefs.h"

const std::vector<StoredKey>& StoredKeyRegister() {
  using F = KeyForm;
  // Built once on the first call and never changed after that, so references to the list and
  // pointers to its entries stay valid. The default texts are not applied by the getters; callers
  // pass their own. "coinNum" is "200" here and 200 in data_check.cpp, and the two have to be kept
  // equal by hand.
  static const std::vector<StoredKey> keys = {
      {"totalPoint", F::EncryptedInt, "0", "5.1"},
      {"weekTotalPoint", F::EncryptedInt, "0", "5.1"},
      {"monthTotalPoint", F::EncryptedInt, "0", "5.1"},
      {"ConsumeMusicNum", F::PlainInt, "0", "5.1"},
      {"RecalculateTotalPoint", F::PlainInt, "", "5.1"},
      {"date_last_played", F::PlainString, "", "5.1"},  // today
      {"SkinName", F::EnumName, "DefaultSkin", "5.1"},
      {"isNewPlayer", F::Flag, "1", "5.1"},
      {"isVibration", F::Flag, "1", "5.1"},
      {"isEffect", F::Flag, "1", "5.1"},
      {"SensitiveValue", F::EncryptedFloat, "30", "5.1"},
      {"SelectedMusic", F::PlainString, "", "5.1"},  // the first-play song
      {"loginDays", F::PlainString, "1", "5.2"},
      {"DayMission", F::PlainString, "", "5.3"},
      {"WeekMission", F::PlainString, "", "5.3"},
      {"DayPlayedMusic", F::PlainInt, "0", "5.3"},
      {"WeekPlayedMusic", F::PlainInt, "0", "5.3"},
      {"userLanguage", F::EncryptedString, "NoSet", "5.5"},
      {"userName", F::EncryptedString, "", "5.6"},  // "Player-" + device id prefix
      {"rankingAvatar", F::EncryptedString, "TR008", "5.6"},
      {"rankingCountry", F::EncryptedString, "", "5.6"},  // the detected country
      {"date_last_uploaded", F::PlainString, "", "7.2"},
      {"click_edit_username", F::PlainInt, "", "7.3"},
      {"click_edit_avatar", F::PlainInt, "", "7.3"},
      {"click_edit_country", F::PlainInt, "", "7.3"},
      {"if_click_edit", F::PlainInt, "", "7.3"},
      {"coinNum", F::EncryptedInt, "200", "1.6"},
      {"starNum", F::EncryptedInt, "0", "1.6"},
      {"AALabel", F::PlainString, "", "2.1"},
      {"music_list", F::PlainString, "", "2.5"},
      {"rc_musiclist", F::PlainString, "", "2.5"},
      {"awardCount", F::PlainInt, "1", "1.8"},
      {"SettlementShowTime", F::PlainInt, "0", "1.8"},
      {"start_app_olduser", F::PlainString, "level", "2.5"},
  };
  return keys;
}

// Compares by content, entry by entry in register order. Keys made from a song id, with or without
// a suffix, are not in the list and give null, so null does not mean that a key is unused.
const StoredKey* FindStoredKey(std::string_view key) {
  for (const StoredKey& k : StoredKeyRegister())
    if (key == k.key) return &k;
  return nullptr;
}

// A flag is stored as a plain int, so the default is turned into 1 or 0 on the way in, and a
// stored 2 still reads as true.
bool Stored::GetFlag(std::string_view key, bool defaultValue) { return lb::PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) != 0; }
void Stored::SetFlag(std::string_view key, bool value) { lb::PlayerPrefs::SetInt(key, value ? 1 : 0); }
int Stored::GetInt(std::string_view key, int defaultValue) { return lb::PlayerPrefs::GetInt(key, defaultValue); }
void Stored::SetInt(std::string_view key, int value) { lb::PlayerPrefs::SetInt(key, value); }
std::string Stored::GetString(std::string_view key, std::string_view defaultValue) { return lb::PlayerPrefs::GetString(key, defaultValue); }
void Stored::SetString(std::string_view key, std::string_view value) { lb::PlayerPrefs::SetString(key, value); }
int Stored::GetEncryptedInt(std::string_view key, int defaultValue) { return lb::EncryptedPrefs::GetInt(key, defaultValue); }
void Stored::SetEncryptedInt(std::string_view key, int value) { lb::EncryptedPrefs::SetInt(key, value); }
float Stored::GetEncryptedFloat(std::string_view key, float defaultValue) { return lb::EncryptedPrefs::GetFloat(key, defaultValue); }
void Stored::SetEncryptedFloat(std::string_view key, float value) { lb::EncryptedPrefs::SetFloat(key, value); }
std::string Stored::GetEncryptedString(std::string_view key, std::string_view defaultValue) {
  return lb::EncryptedPrefs::GetString(key, defaultValue);
}
void Stored::SetEncryptedString(std::string_view key, std::string_view value) { lb::EncryptedPrefs::SetString(key, value); }
bool Stored::HasKey(std::string_view key) { return lb::PlayerPrefs::HasKey(key); }
void Stored::DeleteKey(std::string_view key) { lb::PlayerPrefs::DeleteKey(key); }
// None of the setters above call this, so code that needs its values written at once calls it
// after the last of them.
void Stored::Save() { lb::PlayerPrefs::Save(); }

// A missing key and a stored -1 both become 0, while a record of 0 or 750 stays as it is.
// Unlocking a song again therefore never costs the player a best score. Nothing is written when a
// record exists, and Save is left to the caller.
void Stored::UnlockSong(const std::string& songId) {
  if (!HasKey(songId) || SongRecord(songId, -1) == -1) SetSongRecord(songId, 0);
}
