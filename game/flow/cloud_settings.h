#pragma once
// The cloud-storage settings of the leaderboard upload: from the environment, else from
// "cloud_storage.json" in the data folder; never from the code and never logged.
#include <string>

struct CloudStorageSettings {
  static constexpr const char* kFileName = "cloud_storage.json";

  std::string appId, secretId, secretKey, bucket, region, endpoint;

  // Every value set: the upload may run.
  bool Complete() const { return !appId.empty() && !secretId.empty() && !secretKey.empty() && !bucket.empty() && !region.empty(); }
  // LANEBEAT_COS_APP_ID, _SECRET_ID, _SECRET_KEY, _BUCKET, _REGION, _ENDPOINT win over the
  // file's "appId", "secretId", "secretKey", "bucket", "region", "endpoint".
  static CloudStorageSettings Load(const std::string& dataDir);
};
