#pragma once
// Value records that pass through the SDK facade.
#include <cstdint>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tandri {

using Action = std::function<void()>;
template <typename... A>
using Callback = std::function<void(A...)>;

// Coarse location of the public IP; JSON keys are the field names.
struct AreaData {
  std::string country, short_name, province, city, area, isp, net, ip;
  int32_t code = 0;
  std::string desc;
};
// Members missing from an answer keep their defaults.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AreaData, country, short_name, province, city, area, isp, net, ip,
                                                code, desc)

struct HttpGetSuccessResult {
  std::string Data;
  std::map<std::string, std::string> Header;
  int64_t StatusCode = 0;
};

struct HttpPostSuccessResult {
  std::string Data;
  std::map<std::string, std::string> Header;
  int64_t StateCode = 0;
};

struct ArchiveKeyInfo {
  std::string key;
  int64_t version = 0;
};

struct CloudArchiveGetKeysResult {
  std::vector<ArchiveKeyInfo> KeyVersion;
};

struct CloudArchiveGetDateResult {
  std::string Key;
  int64_t Version = 0;
  std::string Content;
};

// One row of a mini-game host's leaderboard as the host answers it.
struct RankInfo {
  std::string rankId;
  int64_t score = 0;
  std::string extra;
  std::string userId;
  std::string nickName;
  std::string avatarUrl;
  int32_t rank = 0;
};

// What an upload to a host leaderboard carries.
struct RankData {
  std::string rankId;
  int64_t score = 0;
  std::string extra;
  std::string userId;
};

// One item of the WeChat game-club data answer.
struct WeChatClubData {
  int32_t dataType = 0;
  int64_t value = 0;
};

// Host push-content item.
struct MPushItem {
  std::string id;
  std::string title;
  std::string icon;
  std::string url;
};

// The game-club button of WeChat hosts; elsewhere a button that does nothing.
class WeChatClubButton {
public:
  virtual ~WeChatClubButton() = default;
  virtual void Show() {}
  virtual void Hide() {}
  virtual void Destroy() {}
};

}  // namespace Tandri
