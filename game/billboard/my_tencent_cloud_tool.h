#pragma once
// The game's handle on the leaderboard's object storage: uploads of the player's record
// into the dated folders and the download of the exported billboard.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/task.h"
#include "engine/net/object_storage.h"

struct CloudToolSettings {
  std::string appId, secretId, secretKey, bucket, region, endpoint;
  // An S3-API bucket needs all of these but the app id; otherwise the folder store is used.
  bool RemoteComplete() const { return !secretId.empty() && !secretKey.empty() && !bucket.empty() && !region.empty() && !endpoint.empty(); }
};

class MyTencentCloudTool {
public:
  static constexpr const char* kRankFolder = "keyfable/remote/rank/";
  static constexpr const char* kExportFolder = "keyfable/remote/rank/export/";
  // The folder store's place under the data folder when no bucket is configured.
  static constexpr const char* kFolderStore = "cloud";

  static MyTencentCloudTool* Instance();

  // Builds the client: an S3-API bucket over HTTPS when the settings name one, else the
  // folder store "<data>/cloud/". Logs which, never a credential.
  MyTencentCloudTool* Init(const CloudToolSettings& settings);
  // Any store (tests).
  MyTencentCloudTool* Init(std::shared_ptr<lb::ObjectStore> store);

  // "keyfable/remote/rank/Y/M/D/<key>" of the UTC day of `now`.
  static std::string DatedKey(std::chrono::system_clock::time_point now, const std::string& key);

  // Returns at once; a failure on this side is logged, one from the store is not reported.
  void Upload(const std::string& path, const std::string& key, std::function<void(uint64_t, uint64_t)> onProgressCallback = {});
  // "keyfable/remote/rank/export/<key>" into `localPath`/`localName`; with a check, a download
  // that fails it leaves the earlier file in place.
  lb::Task<lb::ObjectResult> DownLoad(const std::string& key, const std::string& localPath, const std::string& localName,
                                      std::function<void(uint64_t, uint64_t)> onProgressCallback = {},
                                      lb::ObjectCheck check = {});
  // The same with its answer to `done` on the main thread; a run that ends first drops it.
  void DownLoad(const std::string& key, const std::string& localPath, const std::string& localName,
                std::function<void(uint64_t, uint64_t)> onProgressCallback, lb::ObjectCheck check,
                std::function<void(const lb::ObjectResult&)> done);
  // Blocks until the transfers queued so far are done (tests and tools).
  void WaitIdle();
  // The clock of the upload's dated folder; tests set it.
  static std::function<std::chrono::system_clock::time_point()> Now;

private:
  std::unique_ptr<lb::ObjectStorageClient> server;
};
