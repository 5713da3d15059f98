/*
 * Takes JSON replies by message name, logs them, parses all but the remote configuration and hands
 * the result to the callback set for that kind of reply. ReceiveMessage picks the handler, the
 * handler calls a Parse function, and that uses Object and Text to read the reply without throwing
 * on malformed text. Unreadable login replies reach their callback as nullopt, while unusable ad,
 * game and pad replies are only logged.
 */
#include "game/sdk/lumo_google_callback.h"

#include "game/sdk/tandri_sdk.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace Tandri {
namespace {
using json = nlohmann::json;

// A member's text form; a missing member (or JSON null) is nullopt.
std::optional<std::string> Text(const json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // Other types become their JSON text, so 7 gives "7" and true gives "true"; the replace handler
  // keeps dump from throwing on invalid UTF-8.
  return it->dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<json> Object(const std::string& text, std::string* error) {
  json j = json::parse(text, nullptr, false);
  // Malformed text parses to a discarded value, so one test covers it along with arrays and plain
  // values.
  if (!j.is_object()) {
    if (error) *error = text.empty() ? "empty reply" : "not a JSON object";
    return std::nullopt;
  }
  return j;
}

template <typename F, typename... A>
void Call(const F& f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

// The session token is a credential: reply logs never show it.
std::string WithoutToken(const std::string& text) {
  // A reply without a token member is returned as it came; otherwise the copy is serialised again,
  // so its spacing and member order can differ from the reply.
  json j = json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("token")) return text;
  j["token"] = "***";
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::optional<LumoLoginResult> ParseLoginResult(const std::string& text, bool withToken) {
  auto j = Object(text, nullptr);
  if (!j) return std::nullopt;
  LumoLoginResult r{Text(*j, "userId"), Text(*j, "username"), std::nullopt};
  // Without withToken the field stays nullopt even if the reply has one.
  if (withToken) r.token = Text(*j, "token");
  return r;
}

std::optional<LumoAdResult> ParseAdResult(const std::string& text, std::string* error) {
  auto j = Object(text, error);
  if (!j) return std::nullopt;
  return LumoAdResult{Text(*j, "adType"), Text(*j, "eventType"), Text(*j, "adId")};
}

std::optional<LumoGameResult> ParseGameResult(const std::string& text, std::string* error) {
  auto j = Object(text, error);
  if (!j) return std::nullopt;
  LumoGameResult r{Text(*j, "type"), false, Text(*j, "data")};
  // A missing or null state counts as false. JSON true and the text "TRUE" both end as "true",
  // while 1 becomes "1" and makes the whole reply unusable.
  if (auto state = Text(*j, "state")) {
    std::string s = *state;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (s != "true" && s != "false") {
      if (error) *error = "state is neither true nor false: " + *state;
      return std::nullopt;
    }
    r.state = s == "true";
  }
  return r;
}

std::optional<std::pair<std::string, std::string>> ParsePadResult(const std::string& text, std::string* error) {
  auto j = Object(text, error);
  if (!j) return std::nullopt;
  // Missing members become empty texts, so the receiver can't tell them from empty ones.
  return std::make_pair(Text(*j, "code").value_or(""), Text(*j, "data").value_or(""));
}

void LumoGoogleCallback::OnLoginSuc(const std::string& json) {
  TandriSdk::Log("OnLoginSuc " + WithoutToken(json));
  Call(_loginResult, ParseLoginResult(json, true));
}

void LumoGoogleCallback::OnLoginGoogleSuc(const std::string& json) {
  TandriSdk::Log("OnLoginGoogleSuc " + WithoutToken(json));
  Call(_loginGoogleResult, ParseLoginResult(json, false));
}

void LumoGoogleCallback::OnAdResult(const std::string& json) {
  TandriSdk::Log("OnAdResult " + json);
  std::string error;
  auto r = ParseAdResult(json, &error);
  if (!r) {
    TandriSdk::Log("OnAdResult  error :" + error);
    return;
  }
  Call(_adResult, *r);
}

void LumoGoogleCallback::OnGameResult(const std::string& json) {
  TandriSdk::Log("OnGameResult " + json);
  std::string error;
  auto r = ParseGameResult(json, &error);
  if (!r) {
    TandriSdk::Log("OnGameResult error: " + error);
    return;
  }
  Call(_archiveResult, *r);
}

void LumoGoogleCallback::OnRemoteResult(const std::string& json) {
  TandriSdk::Log("OnRemoteResult " + json);
  // The text goes on unparsed; checking it is left to the receiver.
  Call(_remoteConfigResult, json);
}

void LumoGoogleCallback::OnPadResult(const std::string& json) {
  TandriSdk::Log("OnPadResult " + json);
  std::string error;
  auto r = ParsePadResult(json, &error);
  if (!r) {
    TandriSdk::Log("OnPadResult error: " + error);
    return;
  }
  Call(_requestAssetDeliveryResult, r->first, r->second);
}

bool LumoGoogleCallback::ReceiveMessage(const std::string& method, const std::string& argument) {
  using Handler = void (LumoGoogleCallback::*)(const std::string&);
  static const std::pair<const char*, Handler> kMethods[] = {
      {"OnLoginSuc", &LumoGoogleCallback::OnLoginSuc},       {"OnLoginGoogleSuc", &LumoGoogleCallback::OnLoginGoogleSuc},
      {"OnAdResult", &LumoGoogleCallback::OnAdResult},       {"OnGameResult", &LumoGoogleCallback::OnGameResult},
      {"OnRemoteResult", &LumoGoogleCallback::OnRemoteResult}, {"OnPadResult", &LumoGoogleCallback::OnPadResult},
  };
  for (const auto& [name, handler] : kMethods) {
    // Matching is exact, and an unknown name gives false without touching any callback.
    if (method == name) {
      (this->*handler)(argument);
      return true;
    }
  }
  return false;
}

}  // namespace Tandri
