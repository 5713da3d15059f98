#pragma once
// Objects by key: an S3-API bucket (libcurl signs every request with AWS SigV4) or a folder
// that holds the same keys as files. The stores block; ObjectStorageClient runs them on its
// own transfer thread and answers on the main thread.
//
//   auto store = lb::MakeFolderStore(dataDir + "/cloud");
//   store->PutBytes("a/b.json", "{}");
//   store->List("a/", [](std::span<const lb::ObjectEntry> page) { ...; return true; });
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lb {

struct ObjectResult {
  // Client: nothing usable reached the store (bad key or file, no connection, TLS failure).
  // NotFound and Service: the store answered with an error.
  enum class Kind { Ok, Client, NotFound, Service };
  Kind kind = Kind::Ok;
  long httpCode = 0;
  std::string message;  // never holds a credential

  bool ok() const { return kind == Kind::Ok; }
  bool serverSide() const { return kind == Kind::NotFound || kind == Kind::Service; }
  static ObjectResult Fail(Kind k, std::string text, long code = 0) { return {k, code, std::move(text)}; }
};

struct ObjectEntry {
  std::string key;
  uint64_t size = 0;
};

// Bytes moved so far and the whole size (0 while unknown); false stops the transfer.
using ObjectProgress = std::function<bool(uint64_t done, uint64_t total)>;
// One page of keys; false ends the listing.
using ObjectPage = std::function<bool(std::span<const ObjectEntry>)>;
// Looks at a downloaded file before it replaces the one in place: empty when it will do, else
// why not (the download then fails and the earlier file stays). Runs on the transfer thread.
using ObjectCheck = std::function<std::string(const std::filesystem::path& downloaded)>;

// Keys are relative, '/'-separated, without empty, "." or ".." parts, backslashes or control
// characters, so that the folder store can never be steered outside its folder.
bool IsSafeObjectKey(std::string_view key);

// Safe to call from several threads at once.
class ObjectStore {
public:
  virtual ~ObjectStore() = default;
  virtual ObjectResult PutFile(const std::string& key, const std::filesystem::path& file, const ObjectProgress& progress = {}) = 0;
  virtual ObjectResult PutBytes(const std::string& key, std::string_view bytes) = 0;
  // Streams into a temporary file beside `file` and renames it into place only when whole
  // and, when a check is given, passed by it.
  virtual ObjectResult GetFile(const std::string& key, const std::filesystem::path& file, const ObjectProgress& progress = {},
                               const ObjectCheck& check = {}) = 0;
  virtual ObjectResult GetBytes(const std::string& key, std::string* bytes) = 0;
  // Every key under `prefix`, page by page (S3: in key order; folder: each folder's entries
  // in name order), so a caller never holds the whole listing.
  virtual ObjectResult List(const std::string& prefix, const ObjectPage& page) = 0;
  // Where the store is, without credentials (for log lines).
  virtual std::string Describe() const = 0;
};

struct ObjectStoreSettings {
  // "https://host[:port][/path]". With "{bucket}" in it the bucket is part of the host
  // (virtual-host addressing); otherwise it is the first path segment.
  std::string endpoint;
  std::string bucket, region, secretId, secretKey;
  std::string caFile;  // an extra CA bundle for a self-hosted store; empty: the system's
  long timeoutSeconds = 120;
  // A transfer that moves fewer than 32 bytes a second for this long (a stall, or a drip that
  // would never end) fails; 0 turns the check off.
  long stallSeconds = 15;
  // The most bytes a download may bring (announced or sent); a longer one fails.
  uint64_t maxGetBytes = 64ull << 20;
  int listPageSize = 1000;  // keys per listing request (the S3 maximum)
  bool debugLog = false;  // one line per request (method, key, status), never headers
};

std::unique_ptr<ObjectStore> MakeFolderStore(std::filesystem::path root);
// Null, with the reason in `error`, for an endpoint that is not HTTPS (plain HTTP is only
// accepted on loopback, for local test stores) or settings that are incomplete.
std::unique_ptr<ObjectStore> MakeS3Store(ObjectStoreSettings settings, std::string* error = nullptr);

// Runs one store's transfers on a thread of its own; callbacks run on the main thread.
// Destroying the client stops the transfer in flight and drops the queued ones unanswered.
class ObjectStorageClient {
public:
  using Done = std::function<void(const ObjectResult&)>;
  using Progress = std::function<void(uint64_t done, uint64_t total)>;

  explicit ObjectStorageClient(std::shared_ptr<ObjectStore> store);
  ~ObjectStorageClient();
  ObjectStorageClient(const ObjectStorageClient&) = delete;
  ObjectStorageClient& operator=(const ObjectStorageClient&) = delete;

  void PutFile(std::string key, std::filesystem::path file, Progress progress, Done done);
  void GetFile(std::string key, std::filesystem::path file, Progress progress, Done done, ObjectCheck check = {});
  // Blocks until every transfer queued so far has finished (tools and tests; not game code).
  void WaitIdle();
  ObjectStore& store() { return *store_; }

private:
  struct Worker;
  std::shared_ptr<ObjectStore> store_;
  std::shared_ptr<Worker> worker_;
};

}  // namespace lb
