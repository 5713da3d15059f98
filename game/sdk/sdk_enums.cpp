/*
 * Turns the SDK enumerations into text and, for channels and build types, text back into values.
 * Channel names are searched in a table of value and name pairs, while the other named
 * enumerations use plain arrays in which a name's position is the enumerator's number. A value
 * outside its table prints as its number, and a name that is not found gives nullopt.
 */
#include "game/sdk/sdk_enums.h"

#include <array>
#include <utility>

namespace Tandri {
namespace {

// Each row carries its own value, so row order does not matter. The size must match the rows: a
// larger one would leave pairs with value 0 and an empty name.
constexpr std::array<std::pair<AppChannel, std::string_view>, 23> kChannelNames{{
    {AppChannel::Mar, "Mar"},
    {AppChannel::Google, "Google"},
    {AppChannel::IOSInland, "IOSInland"},
    {AppChannel::IOSOverseas, "IOSOverseas"},
    {AppChannel::ByteDanceMiniGame, "ByteDanceMiniGame"},
    {AppChannel::Test, "Test"},
    {AppChannel::WeChat, "WeChat"},
    {AppChannel::ByteDanceMiniGameIOS, "ByteDanceMiniGameIOS"},
    {AppChannel::OppoMini, "OppoMini"},
    {AppChannel::VivoMini, "VivoMini"},
    {AppChannel::LumoGoogle, "LumoGoogle"},
    {AppChannel::WeChat_ASC, "WeChat_ASC"},
    {AppChannel::Vivo_ASC, "Vivo_ASC"},
    {AppChannel::Oppo_ASC, "Oppo_ASC"},
    {AppChannel::WeChat_QUBO, "WeChat_QUBO"},
    {AppChannel::Vivo_QUBO, "Vivo_QUBO"},
    {AppChannel::Oppo_QUBO, "Oppo_QUBO"},
    {AppChannel::Douyin_QUBO_Android, "Douyin_QUBO_Android"},
    {AppChannel::Douyin_QUBO_IOS, "Douyin_QUBO_IOS"},
    {AppChannel::IOS_Merrow_China, "IOS_Merrow_China"},
    {AppChannel::IOS_Merrow_Sea, "IOS_Merrow_Sea"},
    {AppChannel::Android_Light, "Android_Light"},
    {AppChannel::Kuaishou_QUBO_Android, "Kuaishou_QUBO_Android"},
}};

// Here and in the arrays below, position is meaning: index 3 is "RC" because BuildType::RC is 3.
// Reordering still compiles but changes the text.
constexpr std::array<std::string_view, 5> kBuildTypeNames{"Base", "Alpha", "Beta", "RC", "Release"};
constexpr std::array<std::string_view, 2> kBannerNames{"Bottom", "Top"};
constexpr std::array<std::string_view, 9> kPivotNames{"UpperLeft", "UpperCenter", "UpperRight",
                                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                      "BottomLeft", "BottomCenter", "BottomRight"};
constexpr std::array<std::string_view, 3> kPatchNames{"Center", "Bottom", "Custom"};
constexpr std::array<std::string_view, 6> kDeviceNames{"UnKnown", "Window", "Android", "Ios", "Mac", "Devtools"};
constexpr std::array<std::string_view, 7> kNetworkNames{"WIFI", "_5G", "_4G", "_3G", "_2G", "NO", "UnKnown"};

// Pivot 4 gives "MiddleCenter"; pivot 9 is past the nine names and gives "9".
template <typename E, size_t N>
std::string NameOf(E v, const std::array<std::string_view, N>& names) {
  auto i = static_cast<int32_t>(v);
  if (i >= 0 && static_cast<size_t>(i) < N) return std::string(names[static_cast<size_t>(i)]);
  return std::to_string(i);
}

}  // namespace

std::string ToString(AppChannel v) {
  for (const auto& [c, n] : kChannelNames)
    if (c == v) return std::string(n);
  return std::to_string(static_cast<int32_t>(v));
}
std::string ToString(BuildType v) { return NameOf(v, kBuildTypeNames); }
// The name is computed, not looked up: 10 gives "Level_10", 11 gives "11".
std::string ToString(EventLevel v) {
  auto i = static_cast<int32_t>(v);
  if (i >= 0 && i <= 10) return "Level_" + std::to_string(i);
  return std::to_string(i);
}
std::string ToString(BannerType v) { return NameOf(v, kBannerNames); }
std::string ToString(PivotType v) { return NameOf(v, kPivotNames); }
std::string ToString(PatchAdType v) { return NameOf(v, kPatchNames); }
std::string ToString(DeviceType v) { return NameOf(v, kDeviceNames); }
std::string ToString(NetworkType v) { return NameOf(v, kNetworkNames); }

// Exact, case-sensitive match: "google" gives nullopt, and so does the plain number ToString
// prints for an unlisted channel.
std::optional<AppChannel> AppChannelFromName(std::string_view name) {
  for (const auto& [c, n] : kChannelNames)
    if (n == name) return c;
  return std::nullopt;
}

// The index found is the value itself, so "Beta" at index 2 becomes BuildType::Beta.
std::optional<BuildType> BuildTypeFromName(std::string_view name) {
  for (size_t i = 0; i < kBuildTypeNames.size(); ++i)
    if (kBuildTypeNames[i] == name) return static_cast<BuildType>(i);
  return std::nullopt;
}

// The bounds are the first and last enumerators. A plain range is enough while the numbering has
// no gaps, and it must grow with the enumeration.
bool IsKnownAppChannel(int32_t value) { return value >= 1 && value <= 23; }

}  // namespace Tandri
