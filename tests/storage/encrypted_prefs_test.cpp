/*
 * Writes settings through EncryptedPrefs and checks them as values read back, as the raw text
 * PlayerPrefs holds, and as files in a temporary folder. The store and the key are process-wide
 * state, so the fixture drops both around each test, and Restart drops both in the middle of one
 * to force a new read from disk. The key comes from UseKey, from the environment setting or from
 * the key file. The later tests change that source or the stored text and check that reads fall
 * back to defaults while the stored values survive.
 */
#include "engine/core/log.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/file_io.h"
#include "engine/storage/player_prefs.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

namespace lb {
namespace {

// Returns an empty vector when the text is not entirely Base64, because without an end pointer
// sodium reports a partly read text as an error. The buffer can be as long as the text, since four
// characters give at most three bytes.
std::vector<std::uint8_t> Base64Decode(const std::string& text) {
  std::vector<std::uint8_t> out(text.size());
  size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return {};
  }
  out.resize(len);
  return out;
}

class StorageEncrypted : public ::testing::Test {
protected:
  // The variable and the remembered key go first, so a setting from the shell or a key left by an
  // earlier test cannot decide how this one encrypts.
  void SetUp() override {
    ::unsetenv(EncryptedPrefs::kKeyEnv);
    EncryptedPrefs::ForgetKey();
    ASSERT_TRUE(PlayerPrefs::Open(folder_.path()));
  }
  // The store is closed before folder_ is destroyed, which happens after TearDown and removes the
  // files under it.
  void TearDown() override {
    PlayerPrefs::Close();
    ::unsetenv(EncryptedPrefs::kKeyEnv);
    EncryptedPrefs::ForgetKey();
  }
  // A later run of the game: the store and the key are read again from disk.
  void Restart() {
    PlayerPrefs::Close();
    // Without this the key in memory would still open the values, and a key file that was lost or
    // changed would go unnoticed.
    EncryptedPrefs::ForgetKey();
    ASSERT_TRUE(PlayerPrefs::Open(folder_.path()));
  }
  std::filesystem::path KeyFile() const { return folder_.path() / EncryptedPrefs::kKeyFileName; }

  test::TempFolder folder_;
};

TEST_F(StorageEncrypted, ValuesReadBackAcrossRunsAndTheStoreHoldsNoPlainValue) {
  EncryptedPrefs::SetInt("coinNum", 123456789);
  EncryptedPrefs::SetInt("EN001", -1);
  EncryptedPrefs::SetFloat("SensitiveValue", 30.25f);
  EncryptedPrefs::SetString("userName", "Player-ab12 中文");
  // An empty string is a value of its own: below it must read back as "" and not as the default
  // given for a missing key.
  EncryptedPrefs::SetString("empty", "");
  // From here on the values have to come from disk, with the key read again from its file.
  Restart();
  EXPECT_EQ(EncryptedPrefs::GetInt("coinNum", 200), 123456789);
  EXPECT_EQ(EncryptedPrefs::GetInt("EN001", 0), -1);
  EXPECT_EQ(EncryptedPrefs::GetFloat("SensitiveValue", 30), 30.25f);
  EXPECT_EQ(EncryptedPrefs::GetString("userName"), "Player-ab12 中文");
  EXPECT_EQ(EncryptedPrefs::GetString("empty", "default"), "");
  EXPECT_EQ(EncryptedPrefs::GetInt("starNum", 0), 0);
  EXPECT_TRUE(EncryptedPrefs::HasKey("coinNum"));
  EXPECT_FALSE(EncryptedPrefs::HasKey("starNum"));

  // Raw: Base64 of a 24-byte nonce, the sealed type byte + payload and a 16-byte tag.
  std::string raw = PlayerPrefs::GetString("userName");
  EXPECT_EQ(raw.find("Player"), std::string::npos);
  // The text takes 18 bytes in UTF-8, 12 for the Latin part with its space and 6 for the two
  // Chinese characters, so the whole is 24 + 1 + 18 + 16 = 59 bytes.
  EXPECT_EQ(Base64Decode(raw).size(), 24 + 1 + std::string("Player-ab12 中文").size() + 16);
  EXPECT_EQ(PlayerPrefs::GetString("coinNum").find("123456789"), std::string::npos);
  EXPECT_FALSE(PlayerPrefs::HasKey("coinNum") && PlayerPrefs::GetInt("coinNum", 0) == 123456789);
  // A fresh nonce each time: the same value never looks the same twice.
  std::string before = PlayerPrefs::GetString("coinNum");
  EncryptedPrefs::SetInt("coinNum", 123456789);
  EXPECT_NE(PlayerPrefs::GetString("coinNum"), before);

  EncryptedPrefs::DeleteKey("coinNum");
  EXPECT_EQ(EncryptedPrefs::GetInt("coinNum", 200), 200);
}

// Each case puts something unusable under "target" and expects the default 200 with a log line
// that gives the key name and the cause, but neither the value nor the encryption key.
TEST_F(StorageEncrypted, ForeignOrDamagedValuesReadAsTheDefaultAndAreLoggedWithoutSecrets) {
  EncryptedPrefs::SetInt("coinNum", 99999);
  EncryptedPrefs::SetInt("starNum", 3);
  std::string coins = PlayerPrefs::GetString("coinNum");
  std::string flipped = coins;
  // Swapping between A and B always changes the character and keeps the text valid Base64, so the
  // damage is found by authentication and not by decoding. Character 10 carries bits of bytes 7
  // and 8, which lie inside the nonce.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';

  struct Case {
    const char* what;
    std::function<void()> store;  // puts something under "target"
    const char* logged;
  };
  // The copied text still reads as 99999 under coinNum but fails under target, so a value is bound
  // to the name it was stored under. The cut text has 20 characters, or 15 bytes, which is less
  // than the nonce alone. "99999" has five characters, a length that no Base64 text has.
  const Case cases[] = {
      {"copied from another key", [&] { PlayerPrefs::SetString("target", coins); }, "does not authenticate"},
      {"one character changed", [&] { PlayerPrefs::SetString("target", flipped); }, "does not authenticate"},
      {"cut short", [&] { PlayerPrefs::SetString("target", coins.substr(0, 20)); }, "not an encrypted value"},
      {"not Base64", [&] { PlayerPrefs::SetString("target", "99999"); }, "not an encrypted value"},
      {"plain int", [&] { PlayerPrefs::SetInt("target", 99999); }, "plain form"},
      {"another type", [&] { EncryptedPrefs::SetFloat("target", 2.0f); }, "another type"},
      {"made with another key",
       [&] {
         std::vector<std::uint8_t> other(EncryptedPrefs::kKeySize, 7);
         EncryptedPrefs::UseKey(other);
         EncryptedPrefs::SetInt("target", 99999);
         // The read that follows must use the key from the file again, otherwise the value would
         // simply open with the other key.
         EncryptedPrefs::ForgetKey();
       },
       "does not authenticate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.store();
    // Starts after the store step, so the checks see just the messages of the read.
    LogCapture log;
    EXPECT_EQ(EncryptedPrefs::GetInt("target", 200), 200);
    EXPECT_TRUE(log.Contains("\"target\"")) << ::testing::PrintToString(log.Texts());
    EXPECT_TRUE(log.Contains(c.logged)) << ::testing::PrintToString(log.Texts());
    EXPECT_FALSE(log.Contains("99999"));
    // The first 16 characters of the file stand for 8 bytes of the key, enough to notice if part
    // of it is printed.
    std::string key = *ReadFile(KeyFile());
    EXPECT_FALSE(log.Contains(key.substr(0, 16)));
    EncryptedPrefs::ForgetKey();  // lets the next case log its own line
  }
  EXPECT_EQ(EncryptedPrefs::GetInt("coinNum"), 99999);  // the real values are untouched
  EXPECT_EQ(EncryptedPrefs::GetInt("starNum"), 3);
}

TEST_F(StorageEncrypted, TheKeyFileIsMadeOncePrivateAndReused) {
  EncryptedPrefs::SetString("rankingAvatar", "TR010");
  struct stat st {};
  ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string key = *ReadFile(KeyFile());
  EXPECT_EQ(key.size(), 65u);  // hex and a line end, so it can be copied into the setting
  Restart();
  EXPECT_EQ(EncryptedPrefs::GetString("rankingAvatar", "TR008"), "TR010");
  // The second run must read the file and not make a new key, so its bytes are unchanged.
  EXPECT_EQ(ReadFile(KeyFile()), key);

  // The same key given as the setting reads the same values; the key file is not consulted.
  ::setenv(EncryptedPrefs::kKeyEnv, key.substr(0, 64).c_str(), 1);
  // With the file out of the way, the value can be read only if the key comes from the setting.
  std::filesystem::rename(KeyFile(), folder_.path() / "kept.key");
  Restart();
  EXPECT_EQ(EncryptedPrefs::GetString("rankingAvatar", "TR008"), "TR010");
  // A key given by the setting must not cause a new key file to be written either.
  EXPECT_FALSE(std::filesystem::exists(KeyFile()));
}

TEST_F(StorageEncrypted, AKeyFileWithoutAKeyIsMovedAsideAndReplaced) {
  // The bad file has to be there before the first encrypted call, because that is when the key is
  // loaded.
  ASSERT_TRUE(WriteFileAtomic(KeyFile(), std::string_view("not a key"), 0600));
  LogCapture log;
  EncryptedPrefs::SetInt("coinNum", 5);
  EXPECT_TRUE(log.Contains("holds no key"));
  EXPECT_EQ(EncryptedPrefs::GetInt("coinNum"), 5);
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder_.path())) {
    // The rest of the name varies, so the file is found by its prefix. Its old content must still
    // be in it.
    if (e.path().filename().string().starts_with("prefs.key.corrupt-")) {
      ++aside;
      EXPECT_EQ(ReadFile(e.path()), "not a key");
    }
  }
  EXPECT_EQ(aside, 1);
}

// The setting "0123" is far too short for a 32-byte key. It must not lead to a fallback on the key
// file, which would open the value and return 400 instead of the default.
TEST_F(StorageEncrypted, AWrongSettingWritesNothingAndReadsDefaults) {
  EncryptedPrefs::SetInt("coinNum", 400);
  PlayerPrefs::Save();
  std::string stored = PlayerPrefs::GetString("coinNum");
  ::setenv(EncryptedPrefs::kKeyEnv, "0123", 1);
  Restart();
  LogCapture log;
  EXPECT_EQ(EncryptedPrefs::GetInt("coinNum", 200), 200);
  EncryptedPrefs::SetInt("coinNum", 1);
  EXPECT_TRUE(log.Contains("LANEBEAT_PREFS_KEY is not a 32-byte key"));
  // A mistyped setting may be most of a real key, so the message must not repeat it.
  EXPECT_FALSE(log.Contains("0123"));
  EXPECT_EQ(PlayerPrefs::GetString("coinNum"), stored);  // the player's value is not overwritten
}

// A key that opens none of the stored values (another setting for one run, a lost or
// replaced key file) must not write over them: that run keeps its changes in memory.
TEST_F(StorageEncrypted, AKeyThatOpensNoneOfTheStoredValuesNeverWritesOverThem) {
  EncryptedPrefs::SetInt("coinNum", 450);
  EncryptedPrefs::SetInt("starNum", 12);
  PlayerPrefs::Save();
  // Drops the line end and keeps the 64 hex digits, from which two of the undo steps rebuild the
  // file.
  const std::string key = ReadFile(KeyFile())->substr(0, 64);
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<void()> undo;
  };
  // The first and third cases give well-formed keys that are simply the wrong ones. The other two
  // leave no usable key, so a new one would have to be made while old values are still in the
  // store.
  const Case cases[] = {
      {"another setting", [] { ::setenv(EncryptedPrefs::kKeyEnv, std::string(64, 'a').c_str(), 1); },
       [] { ::unsetenv(EncryptedPrefs::kKeyEnv); }},
      {"key file lost", [&] { std::filesystem::rename(KeyFile(), folder_.path() / "kept"); },
       [&] { std::filesystem::rename(folder_.path() / "kept", KeyFile()); }},
      {"key file replaced", [&] { WriteFileAtomic(KeyFile(), std::string(64, 'b') + "\n", 0600); },
       [&] { WriteFileAtomic(KeyFile(), key + "\n", 0600); }},
      {"key file damaged", [&] { WriteFileAtomic(KeyFile(), std::string_view("no key"), 0600); },
       [&] { WriteFileAtomic(KeyFile(), key + "\n", 0600); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // The change has no effect until the key is read again, so it must come before the restart.
    Restart();
    LogCapture log;
    EXPECT_EQ(EncryptedPrefs::GetInt("coinNum", 200), 200);
    EncryptedPrefs::SetInt("coinNum", 5);  // the run goes on, in memory
    EXPECT_EQ(EncryptedPrefs::GetInt("coinNum", 200), 5);
    // A plain value is held back as well: once the key proves wrong, the whole store stays in
    // memory and not just its encrypted part.
    PlayerPrefs::SetString("SelectedMusic", "EN003");
    EXPECT_TRUE(PlayerPrefs::InMemory());
    EXPECT_TRUE(log.Contains("nothing more is written to disk")) << ::testing::PrintToString(log.Texts());
    EXPECT_FALSE(log.Contains(key.substr(0, 16)));
    // With the right key back, the next start must find both old values, lose what the failed run
    // wrote and use the disk again.
    c.undo();
    Restart();
    EXPECT_EQ(EncryptedPrefs::GetInt("coinNum"), 450);
    EXPECT_EQ(EncryptedPrefs::GetInt("starNum"), 12);
    EXPECT_FALSE(PlayerPrefs::HasKey("SelectedMusic"));
    EXPECT_FALSE(PlayerPrefs::InMemory());
  }
}

TEST_F(StorageEncrypted, TheSettingAcceptsHexAndBase64) {
  std::vector<std::uint8_t> key(EncryptedPrefs::kKeySize);
  // The cast wraps above 255, so the last byte is 31 * 9 + 1 = 280, stored as 24. The bytes all
  // differ, so a decoder that mixes up their order is caught.
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 9 + 1);
  ASSERT_TRUE(EncryptedPrefs::UseKey(key));
  EncryptedPrefs::SetFloat("SensitiveValue", 12.5f);
  // Room for 64 hex digits and the closing zero. The Base64 form needs 44 characters and a zero,
  // which fits in the 64 below.
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, key.data(), key.size());
  char b64[64];
  sodium_bin2base64(b64, sizeof b64, key.data(), key.size(), sodium_base64_VARIANT_ORIGINAL);
  for (const char* setting : {static_cast<const char*>(hex), static_cast<const char*>(b64)}) {
    ::setenv(EncryptedPrefs::kKeyEnv, setting, 1);
    Restart();
    EXPECT_EQ(EncryptedPrefs::GetFloat("SensitiveValue", 30), 12.5f) << setting;
  }
  // Neither UseKey nor the setting creates a key file. The next check shows that a key of the
  // wrong length is refused.
  EXPECT_FALSE(std::filesystem::exists(KeyFile()));
  EXPECT_FALSE(EncryptedPrefs::UseKey(std::vector<std::uint8_t>(16)));
}

}  // namespace
}  // namespace lb
