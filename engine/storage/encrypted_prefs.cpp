#include "engine/storage/encrypted_prefs.h"

#include "engine/core/log.h"
#include <fmt/format.h>
#include "engine/storage/file_io.h"
#include "engine/storage/player_prefs.h"

#include <sodium.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lb {
namespace {

static_assert(EncryptedPrefs::kKeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Changing the layout of stored values means a new prefix, so old values fail cleanly.
constexpr std::string_view kContext = "lanebeat-prefs-v1\n";

enum class Kind : std::uint8_t { Int = 'i', Float = 'f', String = 's' };

enum class KeyState { Unknown, Ready, Unusable };

struct KeyHolder {
  KeyState state = KeyState::Unknown;
  std::array<std::uint8_t, EncryptedPrefs::kKeySize> bytes{};
  std::filesystem::path folder;  // the store folder the key file belongs to
  bool fromSetting = false;
  std::set<std::string, std::less<>> reported;  // keys already logged, so a bad value logs once
};

std::mutex gMutex;
KeyHolder gKey;

void Forget() {
  sodium_memzero(gKey.bytes.data(), gKey.bytes.size());
  gKey.state = KeyState::Unknown;
  gKey.folder.clear();
  gKey.fromSetting = false;
  gKey.reported.clear();
}

// 64 hex digits or Base64 (either alphabet, padding optional) of exactly 32 bytes.
bool ParseKey(std::string_view text, std::array<std::uint8_t, EncryptedPrefs::kKeySize>& out) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  size_t len = 0;
  if (text.size() == out.size() * 2 &&
      sodium_hex2bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr) == 0 &&
      len == out.size()) {
    return true;
  }
  for (int variant : {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING,
                      sodium_base64_VARIANT_URLSAFE, sodium_base64_VARIANT_URLSAFE_NO_PADDING}) {
    std::array<std::uint8_t, EncryptedPrefs::kKeySize + 3> wide{};
    const char* end = nullptr;
    if (sodium_base642bin(wide.data(), wide.size(), text.data(), text.size(), nullptr, &len, &end, variant) == 0 &&
        end == text.data() + text.size() && len == out.size()) {
      std::memcpy(out.data(), wide.data(), out.size());
      sodium_memzero(wide.data(), wide.size());
      return true;
    }
    sodium_memzero(wide.data(), wide.size());
  }
  return false;
}

std::string AdditionalData(std::string_view key) {
  std::string ad(kContext);
  ad += key;
  return ad;
}

enum class Opened { NotSealed, Fails, Ok };

// Opens a stored text with the key in gKey; `plain` gets kind byte + payload.
Opened OpenSealed(std::string_view key, std::string_view text, std::vector<std::uint8_t>* plain) {
  if (text.empty()) return Opened::NotSealed;  // (the decoder takes no empty buffer)
  std::vector<std::uint8_t> sealed(text.size());
  size_t sealedLen = 0;
  if (sodium_base642bin(sealed.data(), sealed.size(), text.data(), text.size(), nullptr, &sealedLen, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      sealedLen < kNonceSize + kTagSize + 1) {
    return Opened::NotSealed;
  }
  std::vector<std::uint8_t> out(sealedLen - kNonceSize - kTagSize);
  std::string ad = AdditionalData(key);
  unsigned long long plainLen = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(out.data(), &plainLen, nullptr, sealed.data() + kNonceSize,
                                                 sealedLen - kNonceSize, reinterpret_cast<const unsigned char*>(ad.data()),
                                                 ad.size(), sealed.data(), gKey.bytes.data()) != 0) {
    return Opened::Fails;
  }
  if (plain) *plain = std::move(out);
  else sodium_memzero(out.data(), out.size());
  return Opened::Ok;
}

// How many stored values are in the encrypted form, and how many of them the key opens
// (the key is only tried when `tryKey`).
std::pair<int, int> CountSealed(bool tryKey) {
  int sealed = 0, opened = 0;
  PlayerPrefs::ForEachString([&](std::string_view key, std::string_view value) {
    if (!tryKey) {
      // Without a key the form alone tells: Base64 of at least nonce, tag and a kind byte.
      if (value.empty()) return;
      size_t len = 0;
      std::vector<std::uint8_t> bytes(value.size());
      if (sodium_base642bin(bytes.data(), bytes.size(), value.data(), value.size(), nullptr, &len, nullptr,
                            sodium_base64_VARIANT_ORIGINAL) == 0 &&
          len >= kNonceSize + kTagSize + 1)
        ++sealed;
      return;
    }
    Opened o = OpenSealed(key, value, nullptr);
    if (o != Opened::NotSealed) ++sealed;
    if (o == Opened::Ok) ++opened;
  });
  return {sealed, opened};
}

// A key that opens none of the stored encrypted values is not this store's key (another
// LANEBEAT_PREFS_KEY, a replaced key file): writing with it would replace what it cannot
// read, so the run keeps its changes in memory and the store stays as it is.
void RefuseForeignKey(const char* source) {
  auto [sealed, opened] = CountSealed(true);
  if (sealed == 0 || opened > 0) return;
  PlayerPrefs::KeepInMemory(fmt::format("the settings key from {0} opens none of the {1} stored encrypted values "
                                        "(made with another key?)",
                                        source, sealed));
}

// Creates the key file with a fresh key, atomically: written under a temporary name with
// mode 0600 and O_EXCL, then linked into place, which fails if another process got there first.
bool CreateKeyFile(const std::filesystem::path& file) {
  std::array<std::uint8_t, EncryptedPrefs::kKeySize> key{};
  randombytes_buf(key.data(), key.size());
  std::array<char, EncryptedPrefs::kKeySize * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), key.data(), key.size());
  sodium_memzero(key.data(), key.size());
  std::string text(hex.data(), EncryptedPrefs::kKeySize * 2);
  text += '\n';
  sodium_memzero(hex.data(), hex.size());

  std::filesystem::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Log::Error("cannot create the settings key file {0}: {1}", file.string(), std::strerror(errno));
    sodium_memzero(text.data(), text.size());
    return false;
  }
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  sodium_memzero(text.data(), text.size());
  if (!ok) {
    Log::Error("cannot write the settings key file {0}: {1}", file.string(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  if (::link(temp.c_str(), file.c_str()) != 0 && errno != EEXIST) {
    Log::Error("cannot create the settings key file {0}: {1}", file.string(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  ::unlink(temp.c_str());
  SyncFolder(file.parent_path());
  return true;
}

// Reads the key file, making it first when there is none. A file that holds no key is moved
// aside and replaced: values under it could not be read back anyway.
bool LoadKeyFile(const std::filesystem::path& file) {
  // At most: move a bad file aside, create a new one, read it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        Log::Error("cannot read the settings key file {0}: {1}", file.string(), std::strerror(errno));
        return false;
      }
      if (CountSealed(false).first > 0) {
        // A new key could read none of them: keep them for the key file's return.
        Log::Error("the settings key file {0} is missing but the stored settings hold encrypted values", file.string());
        return false;
      }
      if (!CreateKeyFile(file)) return false;
      Log::Info("created the settings key file {0}", file.string());
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      Log::Error("the settings key file {0} is not a regular file", file.string());
      return false;
    }
    if ((st.st_mode & 077) != 0) {
      Log::Warning("the settings key file {0} was readable by others; making it private", file.string());
      ::chmod(file.c_str(), 0600);
    }
    std::optional<std::string> text = ReadFile(file);
    if (!text) return false;
    bool parsed = ParseKey(*text, gKey.bytes);
    sodium_memzero(text->data(), text->size());
    if (parsed) return true;
    if (CountSealed(false).first > 0) {
      Log::Error("the settings key file {0} holds no key and the stored settings hold encrypted values", file.string());
      return false;
    }
    std::filesystem::path aside = MoveAside(file);
    Log::Error("the settings key file {0} holds no key; moved to {1}, making a new one (encrypted settings reset)",
               file.string(), aside.string());
    if (aside.empty()) return false;
  }
  return false;
}

// The key for the current store folder, looked up on first use.
bool EnsureKey() {
  if (gKey.state == KeyState::Ready && gKey.fromSetting) return true;
  std::filesystem::path folder = PlayerPrefs::Directory();
  if (gKey.state != KeyState::Unknown && gKey.folder == folder) return gKey.state == KeyState::Ready;
  Forget();
  gKey.folder = folder;
  if (sodium_init() < 0) {
    Log::Error("the crypto library cannot start; encrypted settings are unavailable");
    gKey.state = KeyState::Unusable;
    return false;
  }
  if (const char* env = std::getenv(EncryptedPrefs::kKeyEnv); env && *env) {
    // A wrong setting must not silently switch keys: values written now would be lost later.
    if (!ParseKey(env, gKey.bytes)) {
      Log::Error("{0} is not a 32-byte key in hex or Base64; encrypted settings read as defaults and are not written",
                 EncryptedPrefs::kKeyEnv);
      gKey.state = KeyState::Unusable;
      return false;
    }
    gKey.state = KeyState::Ready;
    RefuseForeignKey(EncryptedPrefs::kKeyEnv);
    return true;
  }
  if (!LoadKeyFile(folder / EncryptedPrefs::kKeyFileName)) {
    // The run goes on with a key of its own in memory, so its changes still read back, and
    // nothing reaches the disk.
    randombytes_buf(gKey.bytes.data(), gKey.bytes.size());
    gKey.state = KeyState::Ready;
    PlayerPrefs::KeepInMemory("no usable settings key; encrypted settings read as defaults");
    return true;
  }
  gKey.state = KeyState::Ready;
  RefuseForeignKey(EncryptedPrefs::kKeyFileName);
  return true;
}


void Store(std::string_view key, Kind kind, std::span<const std::uint8_t> payload) {
  std::lock_guard lock(gMutex);
  if (!EnsureKey()) return;
  std::vector<std::uint8_t> plain;
  plain.reserve(1 + payload.size());
  plain.push_back(static_cast<std::uint8_t>(kind));
  plain.insert(plain.end(), payload.begin(), payload.end());

  std::vector<std::uint8_t> sealed(kNonceSize + plain.size() + kTagSize);
  randombytes_buf(sealed.data(), kNonceSize);
  std::string ad = AdditionalData(key);
  unsigned long long sealedLen = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + kNonceSize, &sealedLen, plain.data(), plain.size(),
                                             reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), nullptr,
                                             sealed.data(), gKey.bytes.data());
  sodium_memzero(plain.data(), plain.size());
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::strlen(text.c_str()));
  PlayerPrefs::SetString(key, text);
}

void Report(std::string_view key, std::string_view why) {
  if (gKey.reported.contains(key)) return;
  gKey.reported.emplace(key);
  Log::Warning("encrypted setting \"{0}\" {1}; reading the default", key, why);
}

// The payload of the value stored under `key`, if it is there, authentic and of `kind`.
std::optional<std::vector<std::uint8_t>> Load(std::string_view key, Kind kind) {
  std::lock_guard lock(gMutex);
  if (!PlayerPrefs::HasKey(key) || !EnsureKey()) return std::nullopt;
  // The marker tells a missing string apart from an empty or non-string one.
  constexpr std::string_view kMissing = "\x01missing";
  std::string text = PlayerPrefs::GetString(key, kMissing);
  if (text == kMissing) {
    Report(key, "is stored in plain form");
    return std::nullopt;
  }
  std::vector<std::uint8_t> plain;
  switch (OpenSealed(key, text, &plain)) {
    case Opened::NotSealed: Report(key, "is not an encrypted value"); return std::nullopt;
    case Opened::Fails:
      Report(key, "does not authenticate (edited, copied from another key or made with another key)");
      return std::nullopt;
    case Opened::Ok: break;
  }
  if (plain.empty() || plain[0] != static_cast<std::uint8_t>(kind)) {
    Report(key, "holds another type");
    sodium_memzero(plain.data(), plain.size());
    return std::nullopt;
  }
  plain.erase(plain.begin());
  return plain;
}

template <typename T>
std::array<std::uint8_t, 4> LittleEndian(T value) {
  auto bits = std::bit_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 24)};
}

template <typename T>
std::optional<T> FromLittleEndian(const std::optional<std::vector<std::uint8_t>>& bytes) {
  if (!bytes || bytes->size() != 4) return std::nullopt;
  const auto& b = *bytes;
  std::uint32_t bits = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return std::bit_cast<T>(bits);
}

}  // namespace

void EncryptedPrefs::SetInt(std::string_view key, int value) { Store(key, Kind::Int, LittleEndian(value)); }
void EncryptedPrefs::SetFloat(std::string_view key, float value) { Store(key, Kind::Float, LittleEndian(value)); }
void EncryptedPrefs::SetString(std::string_view key, std::string_view value) {
  Store(key, Kind::String, {reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
}

int EncryptedPrefs::GetInt(std::string_view key, int defaultValue) {
  return FromLittleEndian<int>(Load(key, Kind::Int)).value_or(defaultValue);
}

float EncryptedPrefs::GetFloat(std::string_view key, float defaultValue) {
  return FromLittleEndian<float>(Load(key, Kind::Float)).value_or(defaultValue);
}

std::string EncryptedPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  auto bytes = Load(key, Kind::String);
  if (!bytes) return std::string(defaultValue);
  return std::string(bytes->begin(), bytes->end());
}

bool EncryptedPrefs::HasKey(std::string_view key) { return PlayerPrefs::HasKey(key); }
void EncryptedPrefs::DeleteKey(std::string_view key) { PlayerPrefs::DeleteKey(key); }
void EncryptedPrefs::Save() { PlayerPrefs::Save(); }

bool EncryptedPrefs::UseKey(std::span<const std::uint8_t> key) {
  std::lock_guard lock(gMutex);
  if (key.size() != kKeySize || sodium_init() < 0) return false;
  Forget();
  std::memcpy(gKey.bytes.data(), key.data(), kKeySize);
  gKey.state = KeyState::Ready;
  gKey.fromSetting = true;
  return true;
}

void EncryptedPrefs::ForgetKey() {
  std::lock_guard lock(gMutex);
  Forget();
}

}  // namespace lb
