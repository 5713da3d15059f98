#pragma once
// The SDK layer's own HTTP toolkit on the engine's web requests: GET and POST with headers
// and time-outs, server time and public IP from a list of endpoints, coarse geolocation of
// the IP, a blocking POST and a connectivity probe. Callbacks run on the main thread.
#include "engine/core/component.h"
#include "game/sdk/base_sdk.h"
#include "game/sdk/sdk_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tandri {

struct ServerInfo {
  std::string clientIp;
  int64_t serverTimeMillis = 0;
  int64_t serverTimeSeconds = 0;
};

// Where server information, geolocation and the connectivity check go. These are
// deployment settings: LANEBEAT_SERVER_INFO_MINI, LANEBEAT_SERVER_INFO_APP,
// LANEBEAT_SERVER_INFO_LEGACY (hosts), LANEBEAT_TIME_PROBES (comma-separated home pages),
// LANEBEAT_GEO_HOST and LANEBEAT_CDN_FOLDER. An empty host is skipped.
struct HttpEndpoints {
  std::string miniGameServer, appServer, legacyInfoServer;
  std::vector<std::string> seaProbes;
  std::string geoService;
  std::string cdnFolder;
  int timeOutSeconds = 60;

  static HttpEndpoints FromEnvironment();
};

// One request at a time per call; requests of a destroyed client end without a callback.
class XHttpClient : public lb::Component {
public:
  static constexpr const char* kObjectName = "XHttpClient";
  // A new client on its own object that survives scene loads.
  static XHttpClient* Create();

  void Get(const std::string& url, Callback<HttpGetSuccessResult> success, Callback<std::string> fail,
           const std::optional<HeaderMap>& header = std::nullopt, int32_t timeOut = 0);
  void Post(const std::string& url, const std::string& data, Callback<HttpPostSuccessResult> success,
            Callback<std::string> fail, const std::optional<HeaderMap>& header = std::nullopt, int32_t timeOut = 0);
};

class HttpApi {
public:
  static void SetEndpoints(HttpEndpoints endpoints);
  static const HttpEndpoints& Endpoints();

  // Walks the endpoints in order until one answers; `sea` picks the public probes.
  static void GetServerInfo(XHttpClient* client, bool sea, Callback<ServerInfo> success, Callback<std::string> fail);
  static void GetNTP(XHttpClient* client, bool sea, Callback<int64_t> success, Callback<std::string> fail);
  // The IP as the server saw it ("" for a sea app without a cached one).
  static void GetIp(XHttpClient* client, bool sea, Callback<std::string> success, Callback<std::string> fail);
  static void GetArea(XHttpClient* client, bool sea, Callback<AreaData> success, Callback<std::string> fail);

  // The process-wide IP cache.
  static bool hasCacheIp;
  static std::string ip;
  static void ClearCacheForTests();

  // Parsers of the three server answers and the Date header (nullopt: the answer is unusable,
  // with the reason in `error`).
  static std::optional<ServerInfo> ParseLegacyInfo(const std::string& body, std::string* error);
  static std::optional<ServerInfo> ParseMiniInfo(const std::string& body, std::string* error);
  static std::optional<ServerInfo> ParseAppInfo(const std::string& body, std::string* error);
  static std::optional<int64_t> ParseHttpDate(const std::string& date);
};

class HttpUtil {
public:
  // Blocks until the answer or the time-out; nullopt on any failure (logged).
  static std::optional<std::string> Post(const std::string& url, const std::string& json, int timeOut);
};

class NetCheckLogic : public lb::Component {
public:
  static bool SimpleCheckNet();
  // GETs the check file on the content-delivery folder when any network is there.
  void BeginCheckNet();
  int answered = 0;  // checks that came back (the answer itself is not used)
};

}  // namespace Tandri
