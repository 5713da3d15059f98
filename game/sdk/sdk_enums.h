#pragma once
// The enumerations the SDK layer shares with the game and with channel implementations.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tandri {

// Numbering starts at 1: a zero in a configuration record is a mistake, not a channel.
enum class AppChannel : int32_t {
  Mar = 1,
  Google = 2,
  IOSInland = 3,
  IOSOverseas = 4,
  ByteDanceMiniGame = 5,
  Test = 6,
  WeChat = 7,
  ByteDanceMiniGameIOS = 8,
  OppoMini = 9,
  VivoMini = 10,
  LumoGoogle = 11,
  WeChat_ASC = 12,
  Vivo_ASC = 13,
  Oppo_ASC = 14,
  WeChat_QUBO = 15,
  Vivo_QUBO = 16,
  Oppo_QUBO = 17,
  Douyin_QUBO_Android = 18,
  Douyin_QUBO_IOS = 19,
  IOS_Merrow_China = 20,
  IOS_Merrow_Sea = 21,
  Android_Light = 22,
  Kuaishou_QUBO_Android = 23,
};

enum class BuildType : int32_t { Base = 0, Alpha = 1, Beta = 2, RC = 3, Release = 4 };

enum class EventLevel : int32_t {
  Level_0 = 0, Level_1, Level_2, Level_3, Level_4, Level_5,
  Level_6, Level_7, Level_8, Level_9, Level_10,
};

enum class BannerType : int32_t { Bottom = 0, Top = 1 };

// Row by row: upper, middle, bottom; each left, centre, right.
enum class PivotType : int32_t {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  BottomLeft, BottomCenter, BottomRight,
};

enum class PatchAdType : int32_t { Center = 0, Bottom = 1, Custom = 2 };

enum class DeviceType : int32_t { UnKnown = 0, Window = 1, Android = 2, Ios = 3, Mac = 4, Devtools = 5 };

enum class NetworkType : int32_t { WIFI = 0, _5G = 1, _4G = 2, _3G = 3, _2G = 4, NO = 5, UnKnown = 6 };

// The channel-name codes GetChannelName answers; only these two matter to this program.
enum class ChannelName : int32_t { Unknown = -1, HuaWei_Sea = 1182 };

// Codes of OnExtraCallBack.
enum class ExtraCallBackCode : int32_t { IntersOnClose = 0 };

// Enumeration names as text (numbers outside the enumeration print as the number).
std::string ToString(AppChannel v);
std::string ToString(BuildType v);
std::string ToString(EventLevel v);
std::string ToString(BannerType v);
std::string ToString(PivotType v);
std::string ToString(PatchAdType v);
std::string ToString(DeviceType v);
std::string ToString(NetworkType v);

std::optional<AppChannel> AppChannelFromName(std::string_view name);
std::optional<BuildType> BuildTypeFromName(std::string_view name);
bool IsKnownAppChannel(int32_t value);

}  // namespace Tandri
