/*
 * Keeps one storage client for the process and sends transfers through it: uploads go under a
 * folder named by the day, downloads come from the export folder. Init picks the store, a bucket
 * or a local folder, and either transfer sets up the folder store itself if no client exists yet.
 * A failed upload is only logged, while a download hands its result to a callback, or to a task
 * built on that callback.
 */
#include "game/billboard/my_tencent_cloud_tool.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/storage/persistent_data.h"

std::function<std::chrono::system_clock::time_point()> MyTencentCloudTool::Now = [] { return std::chrono::system_clock::now(); };

MyTencentCloudTool* MyTencentCloudTool::Instance() {
  static MyTencentCloudTool tool;
  return &tool;
}

MyTencentCloudTool* MyTencentCloudTool::Init(const CloudToolSettings& s) {
  // Complete settings that MakeS3Store still refuses do not stop the game: the error is logged and
  // control falls through to the folder store.
  if (s.RemoteComplete()) {
    lb::ObjectStoreSettings o;
    o.endpoint = s.endpoint;
    o.bucket = s.bucket;
    o.region = s.region;
    o.secretId = s.secretId;
    o.secretKey = s.secretKey;
    o.debugLog = true;
    std::string error;
    if (auto store = lb::MakeS3Store(std::move(o), &error)) {
      lb::Log::Info("leaderboard storage: {0}", store->Describe());
      return Init(std::shared_ptr<lb::ObjectStore>(std::move(store)));
    }
    lb::Log::Error("错误：{0}", error);
  }
  auto store = lb::MakeFolderStore(lb::PersistentDataPath() + "/" + kFolderStore);
  lb::Log::Info("leaderboard storage: {0}", store->Describe());
  return Init(std::shared_ptr<lb::ObjectStore>(std::move(store)));
}

MyTencentCloudTool* MyTencentCloudTool::Init(std::shared_ptr<lb::ObjectStore> store) {
  // The old client is destroyed before the new one is built, so the two are not alive together.
  server.reset();
  server = std::make_unique<lb::ObjectStorageClient>(std::move(store));
  return this;
}

std::string MyTencentCloudTool::DatedKey(std::chrono::system_clock::time_point now, const std::string& key) {
  // Cut to the whole UTC day. Month and day get no leading zero, so key "a.json" on 5 March 2024
  // ends in 2024/3/5/a.json.
  const std::chrono::year_month_day d{std::chrono::floor<std::chrono::days>(now)};
  return fmt::format("{0}{1}/{2}/{3}/{4}", kRankFolder, static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                     static_cast<unsigned>(d.day()), key);
}

void MyTencentCloudTool::Upload(const std::string& path, const std::string& key, std::function<void(uint64_t, uint64_t)> onProgressCallback) {
  if (!server) Init(CloudToolSettings{});
  server->PutFile(DatedKey(Now(), key), path, std::move(onProgressCallback), [](const lb::ObjectResult& r) {
    if (r.ok()) return;
    if (r.serverSide()) lb::Log::Debug("upload refused by the store: {0}", r.message);
    else lb::Log::Error("错误：{0}", r.message);
  });
}

lb::Task<lb::ObjectResult> MyTencentCloudTool::DownLoad(const std::string& key, const std::string& localPath, const std::string& localName,
                                                        std::function<void(uint64_t, uint64_t)> onProgressCallback,
                                                        lb::ObjectCheck check) {
  lb::TaskCompletionSource<lb::ObjectResult> done;
  // The callback holds its own copy of the completion source, so the task can be finished after
  // this function has returned.
  DownLoad(key, localPath, localName, std::move(onProgressCallback), std::move(check),
           [done](const lb::ObjectResult& r) { done.SetResult(r); });
  return done.GetTask();
}

void MyTencentCloudTool::DownLoad(const std::string& key, const std::string& localPath, const std::string& localName,
                                  std::function<void(uint64_t, uint64_t)> onProgressCallback, lb::ObjectCheck check,
                                  std::function<void(const lb::ObjectResult&)> done) {
  if (!server) Init(CloudToolSettings{});
  server->GetFile(kExportFolder + key, std::filesystem::path(localPath) / localName, std::move(onProgressCallback), std::move(done),
                  std::move(check));
}

void MyTencentCloudTool::WaitIdle() {
  if (server) server->WaitIdle();
}
