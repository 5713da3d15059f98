/*
 * Keeps a keyed, versioned archive in memory and carries it between the native cloud side, a local
 * mirror file and, for the on-device server, PlayerPrefs. The loader must first be given a user
 * through Initialize; LoadingAsync then starts the native load, and LoadComplete picks the newer
 * of the cloud snapshot and the mirror. Later writes go to memory and the mirror at once and reach
 * the cloud on the next timed Upload. The local server has no such delay: each SetData is stored
 * immediately.
 */
#include "game/sdk/cloud_archive.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/file_io.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"
#include "game/sdk/sdk_platform.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <limits>

namespace Tandri {
namespace {
using ojson = nlohmann::ordered_json;

// Callbacks here are optional, and calling an empty std::function would throw, so they are run
// through this test.
template <typename F, typename... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

// The user id comes from the native side and becomes part of a file name: a plain id is
// used as it is, anything else by a digest of it.
std::string FileSafeUser(const std::string& user) {
  // At most 64 characters are accepted unchanged, and an empty id counts as not plain.
  bool plain = !user.empty() && user.size() <= 64;
  // The loop variable is unsigned because std::isalnum is undefined for negative char values,
  // which UTF-8 bytes can be. For example "user_42" passes, while "a/b" fails on the slash that
  // would otherwise split the path.
  for (unsigned char c : user) plain = plain && (std::isalnum(c) || c == '-' || c == '_');
  if (plain) return user;
  // Each byte is mixed in by xor and a multiplication that wraps at 64 bits, so byte order
  // matters. Changing either constant would give the same user another file name and orphan the
  // existing mirror.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : user) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // The result is "u" and sixteen zero-padded hex digits, so its length is fixed and it holds no
  // path characters.
  return fmt::format("u{:016x}", h);
}

std::string DataFolder() {
  std::string p = SdkPlatform::PersistentDataPath();
  return p.empty() ? lb::PersistentDataPath() : p;
}

// Polls until LoadComplete has either set ArchiveData or cleared Loading. The callbacks are taken
// by value because the coroutine outlives the call that started it; references would dangle after
// the first wait.
lb::Routine WaitForLoad(LumoCloudArchiveLoader* self, std::function<void()> then,
                        std::function<void(const std::string&)> fail) {
  while (!self->ArchiveData && self->Loading) co_await lb::WaitForSecondsRealtime{0.05f};
  if (self->ArchiveData) {
    Call(then);
  } else {
    Call(fail, self->Error);
  }
}

}  // namespace

// ---- archive JSON ----

ArchiveDataItem* LumoGoogleCloudArchiveData::Find(const std::string& key) {
  // The first match wins if a key occurs twice. The pointer leads into the vector, so it must not
  // be kept across a push_back.
  for (auto& item : items)
    if (item.key == key) return &item;
  return nullptr;
}

int64_t LumoGoogleCloudArchiveData::HighestVersion(int64_t empty) const {
  if (items.empty()) return empty;
  // Starting from the lowest int64_t lets negative versions count: -5 and -2 give -2.
  int64_t best = std::numeric_limits<int64_t>::min();
  for (const auto& item : items) best = std::max(best, item.version);
  return best;
}

std::string LumoGoogleCloudArchiveData::ToJson() const {
  ojson j = ojson::array();
  for (const auto& item : items) j.push_back(ojson{{"key", item.key}, {"version", item.version}, {"data", item.data}});
  // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
  // would throw on it.
  return j.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::optional<LumoGoogleCloudArchiveData> LumoGoogleCloudArchiveData::Parse(const std::string& text,
                                                                            std::string* error) {
  auto fail = [error](std::string why) -> std::optional<LumoGoogleCloudArchiveData> {
    // Callers that do not need the reason may pass null.
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // With exceptions turned off, malformed text gives a discarded value, which then fails the array
  // test below.
  ojson j = ojson::parse(text, nullptr, false);
  if (!j.is_array()) return fail("not a JSON array");
  LumoGoogleCloudArchiveData out;
  // One bad entry rejects the whole text, so a caller never gets a partial archive. The index in
  // the messages counts from zero.
  for (size_t i = 0; i < j.size(); ++i) {
    const ojson& e = j[i];
    if (!e.is_object()) return fail(fmt::format("entry {0} is not an object", i));
    auto key = e.find("key");
    if (key == e.end() || !key->is_string()) return fail(fmt::format("entry {0} has no text key", i));
    ArchiveDataItem item{key->get<std::string>(), 0, ""};
    // A missing or null version leaves 0, but one of the wrong type, such as 1.5 or "3", is an
    // error.
    if (auto v = e.find("version"); v != e.end() && !v->is_null()) {
      if (!v->is_number_integer()) return fail(fmt::format("entry {0}: version is not a whole number", i));
      // Values above the int64_t maximum are capped: 9223372036854775808 becomes
      // 9223372036854775807. A plain conversion would turn it negative and make the newest entry
      // look oldest.
      item.version = v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())
                         ? std::numeric_limits<int64_t>::max()
                         : v->get<int64_t>();
    }
    if (auto d = e.find("data"); d != e.end() && !d->is_null()) {
      if (!d->is_string()) return fail(fmt::format("entry {0}: data is not a text", i));
      item.data = d->get<std::string>();
    }
    out.items.push_back(std::move(item));
  }
  return out;
}

// ---- loader ----

LumoCloudArchiveLoader* LumoCloudArchiveLoader::Create(std::function<void()> load,
                                                       std::function<void(const std::string&)> upload) {
  lb::GameObject* go = lb::GameObject::Create(kObjectName);
  lb::DontDestroyOnLoad(go);
  auto* loader = go->AddComponent<LumoCloudArchiveLoader>();
  // The load function must lead to a LoadComplete call, since nothing else in this class clears
  // Loading and the waiting coroutines depend on it.
  loader->loadMethod = std::move(load);
  loader->uploadMethod = std::move(upload);
  return loader;
}

void LumoCloudArchiveLoader::Initialize(const std::string& user) {
  if (!localArchivePath.empty()) return;
  // Setting the path is also what makes Initialized() true. User "user_42" gets
  // "_user_42_archive.bin" in the data folder.
  localArchivePath = DataFolder() + "/_" + FileSafeUser(user) + "_archive.bin";
  nextUploadTime = lb::Time::unscaledTimeAsDouble() + kUploadPeriodSeconds;
}

void LumoCloudArchiveLoader::Update() {
  if (Initialized() && ArchiveData && lb::Time::unscaledTimeAsDouble() > nextUploadTime) Upload();
}

void LumoCloudArchiveLoader::LoadingAsync(std::function<void()> then, std::function<void(const std::string&)> fail) {
  if (!Initialized()) {
    Call(fail, std::string(kNotLoggedIn));
    return;
  }
  // With the archive already loaded, the callback runs before this method returns.
  if (ArchiveData) {
    Call(then);
    return;
  }
  if (!Loading) {
    // Set before loadMethod runs, because that may call LoadComplete at once; setting it
    // afterwards would leave Loading stuck at true. Callers arriving meanwhile skip this block and
    // wait for the same load.
    Loading = true;
    Call(loadMethod);
  }
  StartCoroutine(WaitForLoad(this, std::move(then), std::move(fail)));
}

void LumoCloudArchiveLoader::LoadComplete(bool success, const std::string& text) {
  Loading = false;
  // A repeated result is ignored, so it cannot overwrite changes made since the first one.
  if (ArchiveData) return;
  if (!success) {
    Error = "load error";
    return;
  }
  std::optional<LumoGoogleCloudArchiveData> local;
  if (auto file = lb::ReadFile(localArchivePath)) {
    std::string why;
    local = LumoGoogleCloudArchiveData::Parse(*file, &why);
    if (!local) lb::Log::Warning("local archive {0} does not parse ({1}); the snapshot is used", localArchivePath, why);
  }
  // An empty mirror gets the lowest possible version and so can never win the comparison below.
  int64_t localVersion = local ? local->HighestVersion(std::numeric_limits<int64_t>::min()) : 0;
  std::string why;
  if (auto parsed = LumoGoogleCloudArchiveData::Parse(text, &why)) {
    ArchiveData = std::move(parsed);
    TandriSdk::Log("解析云存档成功...");
  } else {
    ArchiveData = LumoGoogleCloudArchiveData{};
    TandriSdk::Log("解析失败，新建云存档数据...");
  }
  // Whole archives are compared by their highest version, not key by key. Mirror 9 beats snapshot
  // 7, while 7 against 7 keeps the snapshot. An empty snapshot counts as -1, so a mirror at
  // version 0 still wins.
  if (local && ArchiveData->HighestVersion(-1) < localVersion) ArchiveData = std::move(local);
  Error.clear();
  WriteLocal();
}

void LumoCloudArchiveLoader::Upload() {
  TandriSdk::Log("check archive upload...");
  // Moved on before the isModify test; otherwise Update would call this on every frame once the
  // period had passed with nothing to send.
  nextUploadTime = lb::Time::unscaledTimeAsDouble() + kUploadPeriodSeconds;
  if (!isModify) return;
  if (ArchiveData && Initialized()) {
    // Raised before uploadMethod, so that the end event cannot come first if the save result
    // arrives during that call.
    TandriSdk::InvokeOnCloudArchiveSyncBegin();
    TandriSdk::Log("archive upload...");
    Call(uploadMethod, ArchiveData->ToJson());
  }
  isModify = false;
}

void LumoCloudArchiveLoader::SetArchiveData(const std::string& key, int64_t version, const std::string& content) {
  if (!ArchiveData) return;
  if (ArchiveDataItem* item = ArchiveData->Find(key)) {
    // The given version is stored without comparison, so a lower number replaces a higher one;
    // choosing versions is up to the caller.
    item->version = version;
    item->data = content;
  } else {
    ArchiveData->items.push_back(ArchiveDataItem{key, version, content});
  }
  WriteLocal();
  isModify = true;
}

void LumoCloudArchiveLoader::OnSaveResult(bool state) {
  if (state) TandriSdk::InvokeOnCloudArchiveSyncEnd();
}

void LumoCloudArchiveLoader::WriteLocal() {
  // The JSON text is built before the write is queued, so later edits to the archive do not affect
  // it.
  if (ArchiveData && Initialized()) lb::WriteFileAtomicAsync(localArchivePath, ArchiveData->ToJson());
}

// ---- local server ----

namespace {
lb::Ref<LocalHostCloudArchiveServer> gServer;
}

LocalHostCloudArchiveServer* LocalHostCloudArchiveServer::Get() {
  // Creates the object only when the reference yields none, so repeated calls share one archive.
  if (auto* s = gServer.Get()) return s;
  lb::GameObject* go = lb::GameObject::Create(kObjectName);
  lb::DontDestroyOnLoad(go);
  auto* server = go->AddComponent<LocalHostCloudArchiveServer>();
  gServer = server;
  return server;
}

void LocalHostCloudArchiveServer::StartServer(float autoSyncTime) {
  Cloud.clear();
  std::string stored = lb::PlayerPrefs::GetString(kPrefsKey, "");
  ojson j = ojson::parse(stored, nullptr, false);
  if (j.is_object()) {
    for (auto& [key, v] : j.items()) {
      if (!v.is_object()) continue;
      // The outer map key is used, and the "Key" field inside the entry is not read. Version and
      // Content keep their defaults when absent or of the wrong type.
      DataItem item{key, 0, ""};
      if (auto it = v.find("Version"); it != v.end() && it->is_number_integer()) item.Version = it->get<int64_t>();
      if (auto it = v.find("Content"); it != v.end() && it->is_string()) item.Content = it->get<std::string>();
      Cloud.push_back(std::move(item));
    }
  } else if (!stored.empty()) {
    lb::Log::Warning("the stored local archive does not parse; it starts empty");
  }
  // Zero or a negative period becomes 5, while 30 stays 30.
  AutoSyncTime = autoSyncTime <= 0 ? 5.f : autoSyncTime;
  IsRunning = true;
  Modify = false;
}

void LocalHostCloudArchiveServer::GetKeys(Callback<CloudArchiveGetKeysResult> success, Callback<std::string>) {
  CloudArchiveGetKeysResult r;
  for (const auto& item : Cloud) r.KeyVersion.push_back(ArchiveKeyInfo{item.Key, item.Version});
  Call(success, r);
}

void LocalHostCloudArchiveServer::GetData(const std::string& key, Callback<CloudArchiveGetDateResult> success,
                                          Callback<std::string>) {
  for (const auto& item : Cloud) {
    if (item.Key == key) {
      Call(success, CloudArchiveGetDateResult{item.Key, item.Version, item.Content});
      return;
    }
  }
  // An unknown key is answered through success with version 0, so callers need no failure path for
  // a first read.
  Call(success, CloudArchiveGetDateResult{key, 0, ""});
}

void LocalHostCloudArchiveServer::SetData(const std::string& key, int64_t version, const std::string& content) {
  bool found = false;
  for (auto& item : Cloud) {
    if (item.Key == key) {
      item.Version = version;
      item.Content = content;
      found = true;
    }
  }
  if (!found) Cloud.push_back(DataItem{key, version, content});
  Modify = false;
  Store();
}

void LocalHostCloudArchiveServer::UploadSync() {
  Store();
  Modify = false;
}

std::string LocalHostCloudArchiveServer::ToJson() const {
  ojson j = ojson::object();
  // Indexing by key means that a duplicate would collapse to its last entry.
  for (const auto& item : Cloud) j[item.Key] = ojson{{"Key", item.Key}, {"Version", item.Version}, {"Content", item.Content}};
  return j.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

void LocalHostCloudArchiveServer::Store() {
  lb::PlayerPrefs::SetString(kPrefsKey, ToJson());
  lb::PlayerPrefs::Save();
}

void InstallLocalHostCloudArchiveServer() {
  // The lambda delays Get(), so installing the provider creates no game object by itself.
  TandriSdk::SetLocalHostCloudArchiveServerProvider([]() -> CloudArchiveServer* { return LocalHostCloudArchiveServer::Get(); });
}

}  // namespace Tandri
