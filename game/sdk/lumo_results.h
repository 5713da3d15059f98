#pragma once
// The native side's replies as the channel reads them. A member the reply lacks is nullopt.
#include <optional>
#include <string>

namespace Tandri {

struct LumoLoginResult {
  std::optional<std::string> uid, name, token;
};

struct LumoAdResult {
  static constexpr const char* AD_TYPE_SPLASH = "splash";
  static constexpr const char* AD_TYPE_BANNER = "banner";
  static constexpr const char* AD_TYPE_INTERS = "inters";
  static constexpr const char* AD_TYPE_REWARD = "reward";
  static constexpr const char* AD_TYPE_NATIVE = "native";
  static constexpr const char* AD_TYPE_TEMPLATE = "template";
  static constexpr const char* AD_TYPE_NATIVE_BANNER = "nativebanner";
  static constexpr const char* EVENT_FAILED = "onAdFailed";
  static constexpr const char* EVENT_READY = "onAdReady";
  static constexpr const char* EVENT_SHOW = "onAdShow";
  static constexpr const char* EVENT_CLOSE = "onAdClose";
  static constexpr const char* EVENT_REWARD = "onAdReward";

  std::optional<std::string> adType, eventType, adId;
};

struct LumoGameResult {
  std::optional<std::string> type;
  bool state = false;
  std::optional<std::string> data;
};

// Parsers of the reply texts; nullopt where the reply does not parse.
std::optional<LumoLoginResult> ParseLoginResult(const std::string& json, bool withToken);
std::optional<LumoAdResult> ParseAdResult(const std::string& json, std::string* error = nullptr);
std::optional<LumoGameResult> ParseGameResult(const std::string& json, std::string* error = nullptr);
// "code" and "data" of an asset-pack reply, each empty when missing.
std::optional<std::pair<std::string, std::string>> ParsePadResult(const std::string& json, std::string* error = nullptr);

}  // namespace Tandri
