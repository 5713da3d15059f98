#pragma once
// The keyed cloud archive: its JSON form, the channel's loader (native snapshot plus a local
// mirror file) and the on-device archive server of channels without cloud archives.
#include "engine/core/component.h"
#include "game/sdk/sdk_types.h"
#include "game/sdk/tandri_sdk.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Tandri {

struct ArchiveDataItem {
  std::string key;
  int64_t version = 0;
  std::string data;
};

// Entries in insertion order. JSON: [{"key":..,"version":..,"data":..}, ...].
struct LumoGoogleCloudArchiveData {
  std::vector<ArchiveDataItem> items;

  ArchiveDataItem* Find(const std::string& key);
  // The highest version, or `empty` when there are no entries.
  int64_t HighestVersion(int64_t empty) const;
  std::string ToJson() const;
  // nullopt when the text is not an array of such objects.
  static std::optional<LumoGoogleCloudArchiveData> Parse(const std::string& text, std::string* error = nullptr);
};

class LumoCloudArchiveLoader : public lb::Component {
public:
  static constexpr const char* kObjectName = "LumoCloudArchiveLoader";
  static constexpr double kUploadPeriodSeconds = 30;
  static constexpr const char* kNotLoggedIn = "未登录，请先登录成功后再使用云存档功能";

  // Makes the loader's object (it survives scene loads).
  static LumoCloudArchiveLoader* Create(std::function<void()> load, std::function<void(const std::string&)> upload);

  std::optional<LumoGoogleCloudArchiveData> ArchiveData;
  std::string Error;
  bool Loading = false;
  std::string localArchivePath;
  double nextUploadTime = 0;
  bool isModify = false;
  std::function<void()> loadMethod;
  std::function<void(const std::string&)> uploadMethod;

  bool Initialized() const { return !localArchivePath.empty(); }
  // From the first login with a real user; later logins change nothing.
  void Initialize(const std::string& user);
  // Runs `then` once the archive is there, or `fail(error)` when it cannot be loaded.
  void LoadingAsync(std::function<void()> then, std::function<void(const std::string&)> fail);
  void LoadComplete(bool success, const std::string& text);
  void Upload();
  void SetArchiveData(const std::string& key, int64_t version, const std::string& content);
  void OnSaveResult(bool state);

  void Update() override;

private:
  void WriteLocal();
};

class LocalHostCloudArchiveServer : public lb::Component, public CloudArchiveServer {
public:
  static constexpr const char* kObjectName = "本地云存档模拟";
  static constexpr const char* kPrefsKey = "TANDRI_SDK_KEY_LOCAL_HOST_CLOUD_ARCHIVE_SERVER_PLAYER_PREFS_KEY";

  struct DataItem {
    std::string Key;
    int64_t Version = 0;
    std::string Content;
  };

  // The one server of the run, made on first use.
  static LocalHostCloudArchiveServer* Get();

  std::vector<DataItem> Cloud;  // in the stored map's order
  float AutoSyncTime = 30;
  bool IsRunning = false;
  bool Modify = false;

  void StartServer(float autoSyncTime) override;
  void GetKeys(Callback<CloudArchiveGetKeysResult> success, Callback<std::string> fail) override;
  void GetData(const std::string& key, Callback<CloudArchiveGetDateResult> success,
               Callback<std::string> fail) override;
  void SetData(const std::string& key, int64_t version, const std::string& content) override;
  void UploadSync() override;

  std::string ToJson() const;

private:
  void Store();
};

// Hands the local server to the facade; the cloud-save module calls it before the facade is built.
void InstallLocalHostCloudArchiveServer();

}  // namespace Tandri
