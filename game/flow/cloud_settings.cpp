/*
 * Fills the settings from the JSON file first, then lets the environment overwrite them field by
 * field, so the two sources can be mixed.
 */
#include "game/flow/cloud_settings.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/file_io.h"

CloudStorageSettings CloudStorageSettings::Load(const std::string& dataDir) {
  CloudStorageSettings s;
  if (auto text = lb::ReadFile(dataDir + "/" + kFileName)) {
    // Parses without exceptions: malformed text gives a discarded value, which fails the object
    // test just as an array does.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_object()) {
      // A missing key or a value that is not a string reads as empty, so an appId written as a
      // bare number counts as unset.
      auto get = [&j](const char* k) { return j.contains(k) && j[k].is_string() ? j[k].get<std::string>() : std::string(); };
      s.appId = get("appId");
      s.secretId = get("secretId");
      s.secretKey = get("secretKey");
      s.bucket = get("bucket");
      s.region = get("region");
      s.endpoint = get("endpoint");
    } else {
      // Only the file is named: its content may hold a secret.
      lb::Log::Warning("{0}/{1} is not a JSON object; cloud-storage settings ignored", dataDir, kFileName);
    }
  }
  auto env = [](const char* name, std::string& into) {
    // A variable set to an empty string keeps the file's value.
    if (const char* v = std::getenv(name); v && *v) into = v;
  };
  env("LANEBEAT_COS_APP_ID", s.appId);
  env("LANEBEAT_COS_SECRET_ID", s.secretId);
  env("LANEBEAT_COS_SECRET_KEY", s.secretKey);
  env("LANEBEAT_COS_BUCKET", s.bucket);
  env("LANEBEAT_COS_REGION", s.region);
  env("LANEBEAT_COS_ENDPOINT", s.endpoint);
  return s;
}
