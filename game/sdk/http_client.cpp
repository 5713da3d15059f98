/*
 * Runs GET and POST requests for the SDK layer and builds server time, public IP and area lookups
 * on them. The client component's requests go through Send, which applies headers and time-out and
 * drops the answer if the client is gone by then. GetServerInfo queues the configured endpoints,
 * and a self-owning walk tries them in order until one gives a usable record; GetNTP, GetIp and
 * GetArea build on it. An IP found on the way is kept in process-wide statics that GetIp looks at
 * before asking the network.
 */
#include "game/sdk/http_client.h"

#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "game/sdk/tandri_sdk.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <sstream>

namespace Tandri {
namespace {
using json = nlohmann::json;

// Callbacks are optional: an empty one is skipped here, where calling it directly would throw
// std::bad_function_call.
template <typename F, typename... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string TrimSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// A value that goes into a query: everything but the unreserved characters is escaped.
std::string Escape(const std::string& s) {
  std::string out;
  // Bytes are taken as unsigned char because isalnum is undefined for other negative values; a
  // multi-byte UTF-8 character is escaped byte by byte, and ':' becomes %3A.
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

std::string ErrorText(const lb::WebRequest& r) {
  if (!r.error().empty()) return r.error();
  return fmt::format("HTTP/1.1 {0}", r.responseCode());
}

// The owner reference is captured with the callback and tested when the answer arrives, so done
// does not run for a destroyed client. A timeOut of zero or less leaves the request's own default
// in place.
void Send(lb::WebRequestPtr req, lb::Ref<XHttpClient> owner, const std::optional<HeaderMap>& header, int32_t timeOut,
          std::function<void(lb::WebRequest&)> done) {
  if (header)
    for (const auto& [k, v] : *header) req->SetRequestHeader(k, v);
  if (timeOut > 0) req->SetTimeout(timeOut);
  req->SendWebRequest([owner, done = std::move(done)](lb::WebRequest& r) {
    if (owner) done(r);
  });
}

// The environment is read once, on the first access; later changes to the variables have no
// effect, but SetEndpoints can replace the whole store.
HttpEndpoints& EndpointStore() {
  static HttpEndpoints e = HttpEndpoints::FromEnvironment();
  return e;
}

// Missing or mistyped members keep their defaults, so an object with none of the three still gives
// a record with an empty IP and zero times. Only data that is no object is refused, and error must
// not be null then.
std::optional<ServerInfo> InfoFrom(const json& data, const char* what, std::string* error) {
  if (!data.is_object()) {
    *error = std::string(what) + ".data为空";
    return std::nullopt;
  }
  // A float far past the range would make an undefined conversion: such a time is left out.
  const auto whole = [&data](const char* key, int64_t& out) {
    auto it = data.find(key);
    if (it == data.end() || !it->is_number()) return;
    if (!it->is_number_float()) out = it->get<int64_t>();
    else if (const double d = it->get<double>(); std::fabs(d) < 9.2e18) out = static_cast<int64_t>(d);
  };
  ServerInfo info;
  if (auto it = data.find("clientIp"); it != data.end() && it->is_string()) info.clientIp = it->get<std::string>();
  whole("serverTimeMillis", info.serverTimeMillis);
  whole("serverTimeSeconds", info.serverTimeSeconds);
  return info;
}

void CacheIp(const ServerInfo& info) {
  if (info.clientIp.empty()) return;
  HttpApi::hasCacheIp = true;
  HttpApi::ip = info.clientIp;
}

enum class Kind { Sea, Mini, App, Legacy };
struct Endpoint {
  Kind kind;
  std::string url;
};

// The walk over the endpoint queue; it owns itself until it answers.
struct ServerInfoWalk : std::enable_shared_from_this<ServerInfoWalk> {
  lb::Ref<XHttpClient> client;
  std::deque<Endpoint> queue;
  Callback<ServerInfo> success;
  Callback<std::string> fail;
  std::string lastError;
  int timeOut = 60;

  void Next() {
    // With nothing left to try, the caller gets the error of the latest attempt, which is an empty
    // text if the queue was empty from the start.
    if (queue.empty() || !client) {
      Call(fail, lastError);
      return;
    }
    Endpoint e = queue.front();
    queue.pop_front();
    // Both callbacks hold self, so the walk lives as long as a request is pending and is freed
    // when the last callback is released. Without it the walk would die as soon as GetServerInfo
    // returned.
    auto self = shared_from_this();
    client->Get(
        e.url,
        [self, e](HttpGetSuccessResult r) {
          TandriSdk::Log(fmt::format("TryGetServerInfo code={0}, data={1}", r.StatusCode, r.Data));
          std::string error;
          std::optional<ServerInfo> info = self->Read(e, r, &error);
          if (info) {
            if (e.kind != Kind::Sea) CacheIp(*info);
            Call(self->success, *info);
            return;
          }
          self->lastError = error;
          self->Next();
        },
        [self](std::string error) {
          self->lastError = std::move(error);
          self->Next();
        },
        std::nullopt, timeOut);
  }

  std::optional<ServerInfo> Read(const Endpoint& e, const HttpGetSuccessResult& r, std::string* error) {
    if (e.kind == Kind::Sea) {
      std::string date;
      for (const auto& [k, v] : r.Header) {
        if (k == "date" || k == "Date") date = v;
      }
      if (date.empty()) {
        *error = "header no  key:Date";
        return std::nullopt;
      }
      auto seconds = HttpApi::ParseHttpDate(date);
      if (!seconds) {
        *error = "unreadable Date header: " + date;
        return std::nullopt;
      }
      // A probe gives whole seconds only and no IP: a Date 60 seconds after the epoch becomes
      // 60000 milliseconds.
      return ServerInfo{"", *seconds * 1000, *seconds};
    }
    if (r.Data.empty()) {
      *error = e.url + " 域名出错了";
      return std::nullopt;
    }
    if (e.kind == Kind::Mini) return HttpApi::ParseMiniInfo(r.Data, error);
    if (e.kind == Kind::App) return HttpApi::ParseAppInfo(r.Data, error);
    return HttpApi::ParseLegacyInfo(r.Data, error);
  }
};

}  // namespace

bool HttpApi::hasCacheIp = false;
std::string HttpApi::ip;

HttpEndpoints HttpEndpoints::FromEnvironment() {
  HttpEndpoints e;
  e.miniGameServer = Env("LANEBEAT_SERVER_INFO_MINI");
  e.appServer = Env("LANEBEAT_SERVER_INFO_APP");
  e.legacyInfoServer = Env("LANEBEAT_SERVER_INFO_LEGACY");
  std::string probes = Env("LANEBEAT_TIME_PROBES");
  if (probes.empty()) {
    // Large public sites whose answers carry a trustworthy Date header.
    e.seaProbes = {"https://www.google.com/", "https://www.apple.com/", "https://www.microsoft.com/",
                   "https://www.amazon.com/"};
  } else {
    std::stringstream ss(probes);
    for (std::string p; std::getline(ss, p, ',');)
      if (!p.empty()) e.seaProbes.push_back(p);
  }
  e.geoService = Env("LANEBEAT_GEO_HOST");
  e.cdnFolder = Env("LANEBEAT_CDN_FOLDER");
  return e;
}

// ---- client ----

XHttpClient* XHttpClient::Create() {
  lb::GameObject* go = lb::GameObject::Create(kObjectName);
  lb::DontDestroyOnLoad(go);
  return go->AddComponent<XHttpClient>();
}

void XHttpClient::Get(const std::string& url, Callback<HttpGetSuccessResult> success, Callback<std::string> fail,
                      const std::optional<HeaderMap>& header, int32_t timeOut) {
  Send(lb::WebRequest::Get(url), this, header, timeOut, [success, fail](lb::WebRequest& r) {
    if (r.result() != lb::WebRequestResult::Success) return Call(fail, ErrorText(r));
    HttpGetSuccessResult out{r.downloadHandler() ? r.downloadHandler()->text() : "", r.GetResponseHeaders(),
                             r.responseCode()};
    Call(success, out);
  });
}

void XHttpClient::Post(const std::string& url, const std::string& data, Callback<HttpPostSuccessResult> success,
                       Callback<std::string> fail, const std::optional<HeaderMap>& header, int32_t timeOut) {
  Send(lb::WebRequest::Post(url, data), this, header, timeOut, [success, fail](lb::WebRequest& r) {
    if (r.result() != lb::WebRequestResult::Success) return Call(fail, ErrorText(r));
    HttpPostSuccessResult out{r.downloadHandler() ? r.downloadHandler()->text() : "", r.GetResponseHeaders(),
                              r.responseCode()};
    Call(success, out);
  });
}

// ---- server information ----

void HttpApi::SetEndpoints(HttpEndpoints endpoints) { EndpointStore() = std::move(endpoints); }
const HttpEndpoints& HttpApi::Endpoints() { return EndpointStore(); }

void HttpApi::ClearCacheForTests() {
  hasCacheIp = false;
  ip.clear();
}

// Splits at the first bar: "a|12.5" gives the IP text "a", 12 seconds and 12500 milliseconds. The
// IP part is not checked and may be empty.
std::optional<ServerInfo> HttpApi::ParseLegacyInfo(const std::string& body, std::string* error) {
  auto bar = body.find('|');
  std::string timeText = bar == std::string::npos ? "" : body.substr(bar + 1);
  char* end = nullptr;
  double seconds = std::strtod(timeText.c_str(), &end);
  // strtod stops at the first character it can't use: a newline after the number is accepted,
  // "12x" is refused. The isfinite test is needed because NaN would pass both comparisons, and the
  // upper bound keeps the millisecond value, at most 9e15, well inside int64_t.
  if (bar == std::string::npos || timeText.empty() || (end && *end && !std::isspace(static_cast<unsigned char>(*end))) ||
      !std::isfinite(seconds) || seconds < 0 || seconds > 9e12) {
    if (error) *error = "legacy info answer is not ip|seconds";
    return std::nullopt;
  }
  ServerInfo info;
  info.clientIp = body.substr(0, bar);
  info.serverTimeSeconds = static_cast<int64_t>(seconds);
  info.serverTimeMillis = static_cast<int64_t>(std::floor(seconds * 1000.0 + 1e-6));
  return info;
}

// The mini-game and app servers wrap the same record; only the wrapper's name differs.
static std::optional<ServerInfo> ParseWrappedInfo(const std::string& body, const char* what, std::string* error) {
  // With exceptions turned off, malformed text yields a discarded value, which is no object and so
  // ends in the error below. The check also has to come before value(), which throws on anything
  // but an object.
  json j = json::parse(body, nullptr, false);
  if (!j.is_object()) {
    if (error) *error = std::string(what) + " is not a JSON object";
    return std::nullopt;
  }
  std::string e;
  // A missing "data" becomes null here, which InfoFrom refuses with its own message. The local e
  // gives it a valid place to write, as the caller's error may be null.
  auto info = InfoFrom(j.value("data", json()), what, &e);
  if (!info && error) *error = e;
  return info;
}

std::optional<ServerInfo> HttpApi::ParseMiniInfo(const std::string& body, std::string* error) {
  return ParseWrappedInfo(body, "MiniServerInfoResult", error);
}

std::optional<ServerInfo> HttpApi::ParseAppInfo(const std::string& body, std::string* error) {
  return ParseWrappedInfo(body, "AppServerInfoResult", error);
}

std::optional<int64_t> HttpApi::ParseHttpDate(const std::string& date) {
  std::tm tm{};
  // The text after the seconds, normally GMT, is not read; timegm takes the fields as UTC, so
  // "Thu, 01 Jan 1970 00:01:00 GMT" gives 60 whatever the local time zone.
  const char* end = strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S", &tm);
  if (!end) return std::nullopt;
  time_t t = timegm(&tm);
  // This refuses dates before 1970 and also timegm's failure value of -1.
  if (t < 0) return std::nullopt;
  return static_cast<int64_t>(t);
}

void HttpApi::GetServerInfo(XHttpClient* client, bool sea, Callback<ServerInfo> success, Callback<std::string> fail) {
  TandriSdk::Log("[HttpApi] GetServerInfo..");
  const HttpEndpoints& e = Endpoints();
  auto walk = std::make_shared<ServerInfoWalk>();
  walk->client = client;
  walk->success = std::move(success);
  walk->fail = std::move(fail);
  walk->timeOut = e.timeOutSeconds;
  if (sea) {
    for (const auto& p : e.seaProbes) walk->queue.push_back({Kind::Sea, p});
  } else {
    if (!e.miniGameServer.empty())
      walk->queue.push_back({Kind::Mini, TrimSlash(e.miniGameServer) + "/api/game_content/server_info"});
    if (!e.appServer.empty()) walk->queue.push_back({Kind::App, TrimSlash(e.appServer) + "/inner/user/server_info"});
    if (!e.legacyInfoServer.empty()) walk->queue.push_back({Kind::Legacy, TrimSlash(e.legacyInfoServer) + "/info"});
  }
  walk->Next();
}

void HttpApi::GetNTP(XHttpClient* client, bool sea, Callback<int64_t> success, Callback<std::string> fail) {
  GetServerInfo(client, sea, [success](ServerInfo info) { Call(success, info.serverTimeSeconds); }, fail);
}

void HttpApi::GetIp(XHttpClient* client, bool sea, Callback<std::string> success, Callback<std::string> fail) {
  // The cache is looked at before sea, so a sea caller also gets an IP stored earlier. Both early
  // returns answer synchronously, before GetIp itself returns.
  if (hasCacheIp) return Call(success, ip);
  if (sea) return Call(success, std::string());
  GetServerInfo(client, sea, [success](ServerInfo info) { Call(success, info.clientIp); }, fail);
}

void HttpApi::GetArea(XHttpClient* client, bool sea, Callback<AreaData> success, Callback<std::string> fail) {
  if (sea) {
    AreaData a;
    a.country = "海外";
    a.ip = "127.0.0.1";
    a.code = 200;
    a.desc = "success";
    return Call(success, a);
  }
  // The IP lookup may finish much later, so the client is kept in a reference that is tested again
  // before the second request.
  lb::Ref<XHttpClient> ref(client);
  GetIp(
      client, sea,
      [ref, success, fail](std::string ipText) {
        const std::string geo = Endpoints().geoService;
        if (!ref) return;
        if (geo.empty()) return Call(fail, std::string("no geolocation service set"));
        ref->Get(
            TrimSlash(geo) + "/json?ip=" + Escape(ipText),
            [success, fail](HttpGetSuccessResult r) {
              json j = json::parse(r.Data, nullptr, false);
              if (!j.is_object()) return Call(fail, std::string("geolocation answer is not a JSON object"));
              // A json exception while the record is converted becomes a fail text instead of
              // escaping from the request's callback.
              try {
                Call(success, j.get<AreaData>());
              } catch (const json::exception& e) {
                Call(fail, std::string("geolocation answer: ") + e.what());
              }
            },
            fail, std::nullopt, 60);
      },
      fail);
}

// ---- blocking post and the connectivity probe ----

std::optional<std::string> HttpUtil::Post(const std::string& url, const std::string& json, int timeOut) {
  auto req = lb::WebRequest::Post(url, json, "application/json");
  req->SetTimeoutMs(timeOut * 1000);
  req->SendWebRequest();
  // The wait lasts a second longer than the request's own limit, so a time-out is normally
  // reported by the request itself: timeOut 5 gives 5000 ms and a 6 second wait. Zero or less
  // waits up to an hour.
  if (!lb::WebRequests::WaitFor(req, timeOut > 0 ? timeOut + 1.0 : 3600.0)) {
    req->Abort();
    lb::Log::Info("error : {0}", "timed out");
    return std::nullopt;
  }
  if (req->result() != lb::WebRequestResult::Success) {
    lb::Log::Info("error : {0}", ErrorText(*req));
    return std::nullopt;
  }
  return req->downloadHandler() ? req->downloadHandler()->text() : std::string();
}

bool NetCheckLogic::SimpleCheckNet() {
  return lb::Application::internetReachability() != lb::NetworkReachability::NotReachable;
}

void NetCheckLogic::BeginCheckNet() {
  if (!SimpleCheckNet()) return;
  const std::string folder = HttpApi::Endpoints().cdnFolder;
  if (folder.empty()) return;
  lb::Ref<NetCheckLogic> self(this);
  auto req = lb::WebRequest::Get(TrimSlash(folder) + "/config/NetCheck.txt");
  req->SetTimeout(10);
  // Completion is counted without looking at the result, so a failed check raises answered too.
  // The reference guards against a component destroyed in the meantime.
  req->SendWebRequest([self](lb::WebRequest&) {
    if (auto* s = self.Get()) ++s->answered;
  });
}

}  // namespace Tandri
