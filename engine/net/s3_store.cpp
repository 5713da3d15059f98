// The S3-API store: path-style (or virtual-host) requests signed by libcurl's AWS SigV4.
// libcurl does not send the payload hash that S3 requires, so every request carries
// x-amz-content-sha256 itself; libcurl then signs with that value.
#include <curl/curl.h>
#include <expat.h>
#include <sodium.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/object_storage.h"
#include "engine/net/uri.h"
#include "engine/storage/file_io.h"

namespace fs = std::filesystem;

namespace lb {

namespace {

// GET requests carry no body, so they send this one value as their payload hash.
constexpr const char* kEmptySha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// sodium_bin2hex also writes a closing zero byte, so the string is made one longer and then cut:
// 32 hash bytes need 65 characters and leave 64.
std::string Hex(const unsigned char* p, size_t n) {
  std::string s(n * 2 + 1, '\0');
  sodium_bin2hex(s.data(), s.size(), p, n);
  s.pop_back();
  return s;
}

std::string Sha256(std::string_view bytes) {
  unsigned char out[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return Hex(out, sizeof out);
}

// Reads blocks of 64 KiB, so a large file is not held in memory whole. On false, `hex` and `size`
// may be untouched or cover just part of the file, so test the result before using them.
bool Sha256File(const fs::path& file, std::string* hex, uint64_t* size) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  crypto_hash_sha256_state st;
  crypto_hash_sha256_init(&st);
  std::vector<unsigned char> buf(1 << 16);
  *size = 0;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) {
    crypto_hash_sha256_update(&st, buf.data(), n);
    *size += n;
  }
  // fread returns 0 both at the end and on an error; ferror tells them apart and has to be asked
  // before fclose.
  const bool bad = std::ferror(f);
  std::fclose(f);
  unsigned char out[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&st, out);
  *hex = Hex(out, sizeof out);
  return !bad;
}

// curl's URL parser returns an IPv6 host with its brackets, hence both spellings of ::1.
bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "[::1]" || host == "::1" || host.rfind("127.", 0) == 0;
}

// The few elements a listing or an error answer carries, read as a stream.
struct XmlReply {
  // What Parse found. Fields that the document lacks keep their defaults, and nothing resets them
  // between calls, so use a new object for each document.
  std::vector<ObjectEntry> entries;
  bool truncated = false;
  std::string nextToken, code, message;

  // Working state of the parse: the open elements from the outermost in, the text since the last
  // tag, and the listing entry being filled.
  std::vector<std::string> path;
  std::string text;
  ObjectEntry current;

  static void Start(void* self, const XML_Char* name, const XML_Char**) {
    auto* r = static_cast<XmlReply*>(self);
    r->path.emplace_back(name);
    r->text.clear();
  }
  static void End(void* self, const XML_Char*) {
    auto* r = static_cast<XmlReply*>(self);
    const std::string name = r->path.back();
    // Parent and name are checked together because a name may also occur elsewhere. When Key
    // closes inside Contents, `path` ends in those two names and `text` holds the key; when
    // Contents closes, the finished entry is stored. The root element has no parent and gets "".
    const std::string parent = r->path.size() > 1 ? r->path[r->path.size() - 2] : "";
    if (parent == "Contents" && name == "Key") r->current.key = r->text;
    if (parent == "Contents" && name == "Size") r->current.size = std::strtoull(r->text.c_str(), nullptr, 10);
    // Starting from an empty entry keeps one object's size from carrying over to the next if an
    // element is absent.
    if (name == "Contents") r->entries.push_back(std::move(r->current)), r->current = {};
    if (name == "IsTruncated") r->truncated = r->text == "true";
    if (name == "NextContinuationToken") r->nextToken = r->text;
    if (parent == "Error" && name == "Code") r->code = r->text;
    if (parent == "Error" && name == "Message") r->message = r->text;
    r->path.pop_back();
    r->text.clear();
  }
  // expat may deliver one text in several pieces, so they are joined here and read when the
  // element ends.
  static void Text(void* self, const XML_Char* s, int len) { static_cast<XmlReply*>(self)->text.append(s, len); }

  bool Parse(const std::string& xml) {
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetUserData(p, this);
    XML_SetElementHandler(p, &Start, &End);
    XML_SetCharacterDataHandler(p, &Text);
    // The final 1 marks the end of the document, so XML that was cut short fails. Whatever was
    // read before the failure stays in the fields.
    const bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok;
  }
};

// State of one request, passed to libcurl as the `self` of all three callbacks. Headers arrive
// before the body, so Write can rely on the status that Header stored.
struct Transfer {
  std::string body;         // small answers (listings, errors, GetBytes)
  FILE* out = nullptr;      // GetFile: the temporary file
  bool toFile = false;
  long status = 0;
  const ObjectProgress* progress = nullptr;
  uint64_t cap = 0;         // most body bytes of a 2xx answer; 0: none
  uint64_t received = 0;
  std::string refused;      // why the body was refused while it arrived

  static size_t Write(char* p, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t bytes = size * n;
    // Only a 2xx body counts towards the cap. With a cap of 100 and two blocks of 60 bytes, the
    // first is kept and the second, bringing the count to 120, is refused whole.
    const bool ok = t->status / 100 == 2;
    // Returning less than was given ends the transfer with a write error.
    if (ok && t->cap > 0 && (t->received += bytes) > t->cap) {
      t->refused = "the object is larger than the cap of " + std::to_string(t->cap) + " bytes";
      return 0;
    }
    // An error answer goes to `body` even for a file download.
    if (t->toFile && t->out && ok) return std::fwrite(p, 1, bytes, t->out);
    if (t->body.size() < (64u << 20)) t->body.append(p, bytes);
    return bytes;
  }
  static int Progress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* t = static_cast<Transfer*>(self);
    if (!t->progress || !*t->progress) return 0;
    // libcurl reports both directions at once; a known upload size marks this as an upload. A
    // nonzero return makes libcurl abort, so the callback's false becomes 1.
    const bool up = ulTotal > 0;
    const uint64_t done = static_cast<uint64_t>(up ? ulNow : dlNow), total = static_cast<uint64_t>(up ? ulTotal : dlTotal);
    return (*t->progress)(done, total) ? 0 : 1;
  }
  static size_t Header(char* p, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string_view line(p, size * n);
    // The status line of the final answer decides where the body goes.
    if (line.rfind("HTTP/", 0) == 0) {
      const size_t sp = line.find(' ');
      // Takes the three characters after the first space: "HTTP/1.1 200 OK" gives 200. A later
      // status line replaces an earlier one, such as a 100 before the 200.
      if (sp != std::string_view::npos) t->status = std::strtol(std::string(line.substr(sp + 1, 3)).c_str(), nullptr, 10);
    } else if (t->cap > 0 && t->status / 100 == 2 && line.size() > 15) {
      // The name with its colon is exactly 15 characters long, and header names ignore case.
      // Refusing here saves the download; Write still counts, since an answer may come without a
      // length.
      std::string name(line.substr(0, 15));
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const uint64_t announced = std::strtoull(std::string(line.substr(15)).c_str(), nullptr, 10);
      if (name == "content-length:" && announced > t->cap) {
        t->refused = "the announced object of " + std::to_string(announced) + " bytes is larger than the cap of " +
                     std::to_string(t->cap) + " bytes";
        return 0;
      }
    }
    return size * n;
  }
};

class S3Store final : public ObjectStore {
public:
  // libcurl and libsodium are started once per process, however many stores are made. Trailing
  // slashes are dropped because BucketUrl adds its own.
  explicit S3Store(ObjectStoreSettings s) : s_(std::move(s)) {
    static std::once_flag once;
    std::call_once(once, [] {
      curl_global_init(CURL_GLOBAL_DEFAULT);
      if (sodium_init() < 0) Log::Error("libsodium failed to start");
    });
    while (!s_.endpoint.empty() && s_.endpoint.back() == '/') s_.endpoint.pop_back();
  }
  // Handles in use are not in idle_, so the store must outlive its running requests.
  ~S3Store() override {
    for (CURL* c : idle_) curl_easy_cleanup(c);
  }

  ObjectResult PutFile(const std::string& key, const fs::path& file, const ObjectProgress& progress) override {
    if (!IsSafeObjectKey(key)) return BadKey(key);
    std::string hash;
    uint64_t size = 0;
    // The file is read twice, first for the hash and size that go out ahead of the body and then
    // for the upload. It must not change in between, or the body no longer matches what was
    // signed.
    if (!Sha256File(file, &hash, &size)) return ObjectResult::Fail(ObjectResult::Kind::Client, "cannot read " + file.string());
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return ObjectResult::Fail(ObjectResult::Kind::Client, "cannot read " + file.string());
    Transfer t;
    t.progress = &progress;
    ObjectResult r = Perform("PUT", ObjectUrl(key), hash, &t, [&](CURL* c) {
      curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(c, CURLOPT_READDATA, in);
      curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    }, key);
    std::fclose(in);
    return r;
  }

  ObjectResult PutBytes(const std::string& key, std::string_view bytes) override {
    if (!IsSafeObjectKey(key)) return BadKey(key);
    Transfer t;
    return Perform("PUT", ObjectUrl(key), Sha256(bytes), &t, [&](CURL* c) {
      // POSTFIELDS alone would send a POST, so the method is set by name. libcurl doesn't copy the
      // bytes; they stay valid because Perform returns only after the transfer.
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, bytes.data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    }, key);
  }

  ObjectResult GetFile(const std::string& key, const fs::path& file, const ObjectProgress& progress,
                       const ObjectCheck& check) override {
    if (!IsSafeObjectKey(key)) return BadKey(key);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path tmp = file;
    tmp += ".part";
    FILE* out = std::fopen(tmp.c_str(), "wb");
    if (!out) return ObjectResult::Fail(ObjectResult::Kind::Client, "cannot write " + tmp.string());
    Transfer t;
    t.out = out;
    t.toFile = true;
    t.progress = &progress;
    t.cap = s_.maxGetBytes;
    ObjectResult r = Perform("GET", ObjectUrl(key), kEmptySha256, &t, {}, key);
    // The data must be on disk before the rename, or a power cut could leave the final name on an
    // incomplete file. It also reveals writes that failed late.
    const bool flushed = std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
    std::fclose(out);
    if (r.ok() && !flushed) r = ObjectResult::Fail(ObjectResult::Kind::Client, "cannot write " + tmp.string());
    // The store answered, but with something that is not the object (cut short, a login page).
    if (r.ok() && check)
      if (std::string why = check(tmp); !why.empty()) r = ObjectResult::Fail(ObjectResult::Kind::Service, key + ": " + why);
    if (r.ok()) {
      fs::rename(tmp, file, ec);
      if (ec) r = ObjectResult::Fail(ObjectResult::Kind::Client, "cannot rename into " + file.string());
      else SyncFolder(file.parent_path());
    }
    // Covers each kind of failure after the open, so no partial file is left and the earlier
    // `file` stays as it was.
    if (!r.ok()) fs::remove(tmp, ec);
    return r;
  }

  ObjectResult GetBytes(const std::string& key, std::string* bytes) override {
    if (!IsSafeObjectKey(key)) return BadKey(key);
    Transfer t;
    t.cap = s_.maxGetBytes;
    ObjectResult r = Perform("GET", ObjectUrl(key), kEmptySha256, &t, {}, key);
    // The caller's string is changed only on success; an error body is not passed on as the
    // object.
    if (r.ok()) *bytes = std::move(t.body);
    return r;
  }

  ObjectResult List(const std::string& prefix, const ObjectPage& page) override {
    // Empty for the first page; after that it holds the token the last answer gave for continuing.
    std::string token;
    for (;;) {
      // Parameters in name order: the order SigV4 signs them in.
      std::string query;
      if (!token.empty()) query += "continuation-token=" + UriEncode(token, false) + "&";
      query += "list-type=2&max-keys=" + std::to_string(s_.listPageSize) + "&prefix=" + UriEncode(prefix, false);
      Transfer t;
      ObjectResult r = Perform("GET", BucketUrl() + "?" + query, kEmptySha256, &t, {}, prefix);
      if (!r.ok()) return r;
      XmlReply x;
      if (!x.Parse(t.body)) return ObjectResult::Fail(ObjectResult::Kind::Service, "listing is not XML", t.status);
      // A page without entries is not handed over, but the listing goes on if more follow.
      // Stopping on the caller's wish is a success.
      if (!x.entries.empty() && !page(x.entries)) return {};
      // The token is tested too, because asking again without one would fetch the first page over
      // and over.
      if (!x.truncated || x.nextToken.empty()) return {};
      token = x.nextToken;
    }
  }

  std::string Describe() const override { return "bucket " + s_.bucket + " at " + s_.endpoint; }

private:
  static ObjectResult BadKey(std::string_view key) {
    return ObjectResult::Fail(ObjectResult::Kind::Client, "unsafe object key \"" + std::string(key) + "\"");
  }

  std::string BucketUrl() const {
    const size_t at = s_.endpoint.find("{bucket}");
    // With the bucket "songs", the endpoint "host" becomes "host/songs/", and "{bucket}.host"
    // becomes "songs.host/". Both forms end in a slash, so ObjectUrl can append the key directly.
    if (at == std::string::npos) return s_.endpoint + "/" + UriEncode(s_.bucket, false) + "/";
    std::string url = s_.endpoint;
    url.replace(at, 8, s_.bucket);
    return url + "/";
  }
  std::string ObjectUrl(const std::string& key) const { return BucketUrl() + UriEncode(key, true); }

  // Sends one signed request and blocks until it ends. `payloadHash` must belong to exactly the
  // body that `setup` attaches, `t` collects the answer, and `what` names the object in messages
  // and the log. The lock is held only while a handle is taken or returned, so requests on several
  // threads run side by side, each with its own handle.
  ObjectResult Perform(const char* method, const std::string& url, const std::string& payloadHash, Transfer* t,
                       const std::function<void(CURL*)>& setup, const std::string& what) {
    // One handle per request in flight, kept for the next one (its connection stays open).
    CURL* c = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        c = idle_.back();
        idle_.pop_back();
      }
    }
    if (!c) c = curl_easy_init();
    // Returns the handle on every way out of the function, including the error returns.
    struct GiveBack {
      S3Store* store;
      CURL* handle;
      ~GiveBack() {
        std::lock_guard lock(store->mutex_);
        store->idle_.push_back(handle);
      }
    } giveBack{this, c};
    // Clears the options of the previous request, such as its upload mode, but keeps open
    // connections.
    curl_easy_reset(c);
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, s_.caFile.c_str());
    // Limits the whole transfer, connecting included, while the next option limits connecting
    // alone.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, s_.timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    if (s_.stallSeconds > 0) {
      // The two options work as a pair: below 32 bytes a second for the given time, libcurl gives
      // up.
      curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 32L);
      curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, s_.stallSeconds);
    }
    // Without this, libcurl may use signals for timeouts, which doesn't work with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const std::string sigv4 = "aws:amz:" + s_.region + ":s3";
    // The region becomes part of the signature's scope: "r1" gives "aws:amz:r1:s3". libcurl takes
    // the key pair for signing from the user name and password options.
    curl_easy_setopt(c, CURLOPT_AWS_SIGV4, sigv4.c_str());
    curl_easy_setopt(c, CURLOPT_USERNAME, s_.secretId.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, s_.secretKey.c_str());
    curl_slist* headers = nullptr;
    const std::string sha = "x-amz-content-sha256: " + payloadHash;
    headers = curl_slist_append(headers, sha.c_str());
    // An empty value removes the header, so uploads don't wait for the server's 100 answer first.
    headers = curl_slist_append(headers, "Expect:");
    if (std::string_view(method) == "PUT") headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    // libcurl keeps the pointer and not a copy, so the list is freed only after the transfer.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::Header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, t);
    // Progress is off by default, and without this line the callback would not run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // Comes last so that a request can override the common options above.
    if (setup) setup(c);
    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(headers);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (s_.debugLog) Log::Debug("object storage {0} {1}: {2}", method, what, rc == CURLE_OK ? std::to_string(status) : curl_easy_strerror(rc));
    // Tested before `rc`, because refusing the body also makes libcurl fail, with a general write
    // error that would hide the real reason.
    if (!t->refused.empty()) return ObjectResult::Fail(ObjectResult::Kind::Service, what + ": " + t->refused, status);
    if (rc != CURLE_OK) {
      // The buffer has the more detailed text, but libcurl may leave it empty.
      std::string text = errbuf[0] ? errbuf : curl_easy_strerror(rc);
      return ObjectResult::Fail(ObjectResult::Kind::Client, what + ": " + text);
    }
    if (status / 100 == 2) return {};
    XmlReply x;
    // The result is not needed: if the body isn't XML, the message may be just the status, as in
    // "a/b: HTTP 503". An S3 error adds its code and message.
    x.Parse(t->body);
    std::string text = what + ": HTTP " + std::to_string(status);
    if (!x.code.empty()) text += " " + x.code;
    if (!x.message.empty()) text += " (" + x.message + ")";
    return ObjectResult::Fail(status == 404 ? ObjectResult::Kind::NotFound : ObjectResult::Kind::Service, text, status);
  }

  ObjectStoreSettings s_;
  std::mutex mutex_;
  std::vector<CURL*> idle_;
};

}  // namespace

// Checks the settings without contacting the store, so wrong credentials show up only at the first
// request. `error` may be null.
std::unique_ptr<ObjectStore> MakeS3Store(ObjectStoreSettings s, std::string* error) {
  auto fail = [error](std::string why) -> std::unique_ptr<ObjectStore> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (s.endpoint.empty() || s.bucket.empty() || s.region.empty() || s.secretId.empty() || s.secretKey.empty())
    return fail("object storage needs an endpoint, a bucket, a region and both credential parts");
  CURLU* u = curl_url();
  std::string probe = s.endpoint;
  // The placeholder is swapped for a plain word because braces are not valid in a host name. Only
  // this copy changes; BucketUrl needs the original.
  if (const size_t at = probe.find("{bucket}"); at != std::string::npos) probe.replace(at, 8, "bucket");
  std::string scheme, host;
  // An endpoint without a scheme fails to parse here, leaves `host` empty and is reported as not
  // being a URL.
  if (curl_url_set(u, CURLUPART_URL, probe.c_str(), 0) == CURLUE_OK) {
    char* part = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) scheme = part, curl_free(part);
    if (curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) host = part, curl_free(part);
  }
  curl_url_cleanup(u);
  if (host.empty()) return fail("object storage endpoint is not a URL");
  if (scheme != "https" && !(scheme == "http" && IsLoopbackHost(host)))
    return fail("object storage endpoint must be https:// (plain http only on loopback)");
  return std::make_unique<S3Store>(std::move(s));
}

}  // namespace lb
