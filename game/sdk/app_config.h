#pragma once
// The build's configuration record, packaged as "TandriForge_AppConfig", and the mini-game
// platform channel ids of "TandriForge/VellChannels".
#include "game/sdk/sdk_enums.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Tandri {

struct AppConfigAsset {
  AppChannel CHANNEL = AppChannel::Mar;
  std::string VERSION = "1.0.0";
  BuildType BUILD_TYPE = BuildType::Release;
  std::string BUILD_DATE_TIME = "230830";
  std::string BYTE_DANCE_VIDEO_AD_ID;
  std::string BYTE_DANCE_INTERS_AD_ID;
  int32_t BYTE_DANCE_ANDROID_CHANNEL_ID = -1;
  int32_t DOUYIN_QUBO_CHANNEL_ID = -1;
  int32_t KUAISHOU_QUBO_CHANNEL_ID = -1;
  bool KUAISHOU_GE_IS_ON = true;
  bool BYTE_DANCE_GE_IS_ON = true;
  // Credentials: never packaged, never logged; they come from settings (see AppConfig).
  std::string KUAISHOU_GE_ACCESS_TOKEN;
  std::string BYTE_DANCE_GE_ACCESS_TOKEN;
  std::string BYTE_DANCE_GE_AES_KEY;
  int32_t KUAISHOU_GE_VERSION = 1;
  int32_t BYTE_DANCE_GE_VERSION = 0;

  static constexpr const char* kResourcePath = "TandriForge_AppConfig";

  // Reads a record's JSON text. Enumerations may be given by name or by number. A field of
  // the wrong kind keeps its default and is reported in `problems` (one line per field);
  // a text that is not a JSON object gives nullopt and the reason in `problems`.
  static std::optional<AppConfigAsset> Parse(const std::string& text, const std::string& fileName,
                                             std::string* problems);
  // Loads the packaged record; the defaults, with an error line, when it is missing or broken.
  // The credentials are filled from settings.
  static AppConfigAsset Load();

private:
  static AppConfigAsset LoadPackaged();
};

// Read-only view of the packaged record; every access loads it again.
class AppConfig {
public:
  static AppChannel CHANNEL();
  static std::string VERSION();
  static BuildType BUILD_TYPE();
  static std::string BUILD_DATE_TIME();
  static std::string BYTE_DANCE_VIDEO_AD_ID();
  static std::string BYTE_DANCE_INTERS_AD_ID();
  static int32_t BYTE_DANCE_ANDROID_CHANNEL_ID();
  static int32_t DOUYIN_QUBO_CHANNEL_ID();
  static int32_t KUAISHOU_QUBO_CHANNEL_ID();
  static bool KUAISHOU_GE_IS_ON();
  static bool BYTE_DANCE_GE_IS_ON();
  // Settings, not packaged: environment variables of the same name with the "LANEBEAT_"
  // prefix (for example LANEBEAT_BYTE_DANCE_GE_AES_KEY); empty when not set.
  static std::string KUAISHOU_GE_ACCESS_TOKEN();
  static std::string BYTE_DANCE_GE_ACCESS_TOKEN();
  static std::string BYTE_DANCE_GE_AES_KEY();
  static int32_t KUAISHOU_GE_VERSION();
  static int32_t BYTE_DANCE_GE_VERSION();
};

struct VellChannels {
  int32_t ByteDanceChannelID = -1;
  int32_t DouyinQUBOChannelID = -1;
  int32_t WechatChannelID = -1;
  int32_t WechatQUBOChannelID = -1;
  int32_t WechatASCChannelID = -1;
  int32_t OppoChannelID = -1;
  int32_t OppoASCChannelID = -1;
  int32_t OppoQUBOChannelID = -1;
  int32_t VivoChannelID = -1;
  int32_t VivoASCChannelID = -1;
  int32_t VivoQUBOChannelID = -1;

  static constexpr const char* kResourcePath = "TandriForge/VellChannels";

  static std::optional<VellChannels> Parse(const std::string& text, const std::string& fileName,
                                           std::string* problems);
  // The platform channel id of the configured channel; -1 when the record cannot be loaded or
  // the channel has none. The record is loaded on first use and kept.
  static int32_t GetChannelID();
  // The field that belongs to `channel` (-1 for channels without one).
  int32_t ChannelIdFor(AppChannel channel) const;
  // Forgets the kept record (tests).
  static void ResetForTesting();
};

}  // namespace Tandri
