#pragma once
// Stored settings that the player cannot read or edit: int, float and text values kept in
// PlayerPrefs under the same key, enciphered with XChaCha20-Poly1305 (libsodium). The
// stored text is Base64 of nonce + ciphertext; the key name is bound as additional data,
// so a value copied under another key, edited or written under another key file reads as
// the default (with a log line naming the key, never the value).
//
// The 32-byte key comes from the environment variable LANEBEAT_PREFS_KEY (64 hex digits or
// Base64), else from "prefs.key" in the stored-settings folder, which is generated on the
// first run, readable by the user only.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lb {

class EncryptedPrefs {
public:
  static constexpr const char* kKeyEnv = "LANEBEAT_PREFS_KEY";
  static constexpr const char* kKeyFileName = "prefs.key";
  static constexpr size_t kKeySize = 32;

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void Save();

  // Uses this key instead of the setting or the key file (tests, tools). Returns false
  // unless it is kKeySize bytes.
  static bool UseKey(std::span<const std::uint8_t> key);
  // Forgets the key in memory; the next call looks it up again.
  static void ForgetKey();
};

}  // namespace lb
