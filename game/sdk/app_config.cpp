/*
 * Turns two packaged JSON records into typed settings, namely the app configuration and the table
 * of platform channel ids. Text from SdkPlatform passes through ParseObject and then the Read
 * helpers, which overwrite a field's default only with a usable value and add complaints to a
 * shared problem text. The app configuration is loaded anew on each access, so its complaints go
 * through a filter that logs a given text once. The channel table is loaded once under a mutex and
 * kept, and the lookup then combines it with the channel from the app configuration. Credentials
 * take a separate path, from environment variables.
 */
#include "game/sdk/app_config.h"

#include "engine/core/log.h"
#include "game/sdk/sdk_platform.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <mutex>
#include <set>

namespace Tandri {
namespace {

using Json = nlohmann::json;

// Joins messages with a newline between them and none at the end, so one string can carry several
// problems. A null `problems` means the caller does not want them.
void Note(std::string* problems, const std::string& line) {
  if (!problems) return;
  if (!problems->empty()) *problems += "\n";
  *problems += line;
}

// Each reader leaves the field alone when the member is absent or of the wrong kind.
void ReadText(const Json& j, const char* key, std::string& out, const std::string& file, std::string* problems) {
  // An empty text counts as present: "VERSION": "" replaces the default "1.0.0", while a missing
  // VERSION keeps it. A JSON null is present but not a text, so it is reported.
  auto it = j.find(key);
  if (it == j.end()) return;
  if (it->is_string()) {
    out = it->get<std::string>();
  } else {
    Note(problems, file + ": member \"" + key + "\" must be a text; the default is used");
  }
}

void ReadInt(const Json& j, const char* key, int32_t& out, const std::string& file, std::string* problems) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // The range is tested on the 64-bit value because the cast to int32_t would silently change a
  // larger one: 2147483647 is accepted, 2147483648 is reported. A number written as 3.0 is a
  // floating-point value to the JSON library and is reported too.
  if (it->is_number_integer() && it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX) {
    out = static_cast<int32_t>(it->get<int64_t>());
  } else {
    Note(problems, file + ": member \"" + key + "\" must be a whole number; the default is used");
  }
}

void ReadBool(const Json& j, const char* key, bool& out, const std::string& file, std::string* problems) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // Only the JSON literals count; 1, 0 and "true" are reported and leave the default.
  if (it->is_boolean()) {
    out = it->get<bool>();
  } else {
    Note(problems, file + ": member \"" + key + "\" must be true or false; the default is used");
  }
}

std::string ProblemOfParse(const std::string& file, const Json::parse_error& e) {
  return file + ": not valid JSON at byte " + std::to_string(e.byte);
}

// A record's text as a JSON object, or nothing with the problem noted.
std::optional<Json> ParseObject(const std::string& text, const std::string& file, std::string* problems) {
  Json j;
  // parse_error derives from exception, so its handler has to stand first, or the byte position
  // would never be reported.
  try {
    j = Json::parse(text);
  } catch (const Json::parse_error& e) {
    Note(problems, ProblemOfParse(file, e));
    return std::nullopt;
  } catch (const Json::exception& e) {
    // A number too large for any type is not a syntax error, but the record is unusable all the same.
    Note(problems, file + ": not a usable JSON text (" + e.what() + ")");
    return std::nullopt;
  }
  // Valid JSON such as [] or 3 gets this far. Without this test the lookups by key would find
  // nothing in it, and the record would pass as one with no members set.
  if (!j.is_object()) {
    Note(problems, file + ": the record must be a JSON object");
    return std::nullopt;
  }
  return j;
}

// Serves as the label in messages only; the loader is given the bare resource path.
std::string FileNameOf(const char* resource) { return std::string("Resources/") + resource; }

// Broken records are reported once per distinct problem: the record is read on every access.
void ReportOnce(const std::string& problems) {
  // The mutex is held during the write as well, so the log must not call back into this function.
  // The set is keyed by the whole text: two problems joined by Note form one entry, and a new
  // combination of known problems is logged again.
  static std::mutex mu;
  static std::set<std::string> seen;
  std::lock_guard lock(mu);
  if (seen.insert(problems).second) lb::Log::Write(lb::LogLevel::Error, problems);
}

// A variable that is not set and one set to an empty text both give an empty string, so callers
// cannot tell them apart. The environment is read on each call.
std::string Setting(const char* name) {
  const char* v = std::getenv((std::string("LANEBEAT_") + name).c_str());
  return v ? std::string(v) : std::string();
}

}  // namespace

// Fails only when the text is not a JSON object. Bad members are noted and leave their defaults,
// so a returned record may still come with a non-empty `problems`.
std::optional<AppConfigAsset> AppConfigAsset::Parse(const std::string& text, const std::string& file,
                                                    std::string* problems) {
  auto parsed = ParseObject(text, file, problems);
  if (!parsed) return std::nullopt;
  const Json& j = *parsed;
  AppConfigAsset a;
  if (auto it = j.find("CHANNEL"); it != j.end()) {
    if (it->is_number_integer() && it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX) {
      // Kept even when unknown: the facade then reports the unbound channel by its number.
      a.CHANNEL = static_cast<AppChannel>(it->get<int64_t>());
    } else if (auto c = it->is_string() ? AppChannelFromName(it->get<std::string>()) : std::nullopt) {
      a.CHANNEL = *c;
    } else {
      Note(problems, file + ": member \"CHANNEL\" is not a channel name or number; the default Mar is used");
    }
  }
  // Unlike CHANNEL, a number outside 0 to 4 is refused: 7 is noted and Release stays. The name
  // lookup is tried only for a text, since reading another kind as a string would throw.
  if (auto it = j.find("BUILD_TYPE"); it != j.end()) {
    if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 4) {
      a.BUILD_TYPE = static_cast<BuildType>(it->get<int64_t>());
    } else if (auto b = it->is_string() ? BuildTypeFromName(it->get<std::string>()) : std::nullopt) {
      a.BUILD_TYPE = *b;
    } else {
      Note(problems, file + ": member \"BUILD_TYPE\" is not a build type; the default Release is used");
    }
  }
  ReadText(j, "VERSION", a.VERSION, file, problems);
  ReadText(j, "BUILD_DATE_TIME", a.BUILD_DATE_TIME, file, problems);
  ReadText(j, "BYTE_DANCE_VIDEO_AD_ID", a.BYTE_DANCE_VIDEO_AD_ID, file, problems);
  ReadText(j, "BYTE_DANCE_INTERS_AD_ID", a.BYTE_DANCE_INTERS_AD_ID, file, problems);
  ReadInt(j, "BYTE_DANCE_ANDROID_CHANNEL_ID", a.BYTE_DANCE_ANDROID_CHANNEL_ID, file, problems);
  ReadInt(j, "DOUYIN_QUBO_CHANNEL_ID", a.DOUYIN_QUBO_CHANNEL_ID, file, problems);
  ReadInt(j, "KUAISHOU_QUBO_CHANNEL_ID", a.KUAISHOU_QUBO_CHANNEL_ID, file, problems);
  ReadBool(j, "KUAISHOU_GE_IS_ON", a.KUAISHOU_GE_IS_ON, file, problems);
  ReadBool(j, "BYTE_DANCE_GE_IS_ON", a.BYTE_DANCE_GE_IS_ON, file, problems);
  ReadInt(j, "KUAISHOU_GE_VERSION", a.KUAISHOU_GE_VERSION, file, problems);
  ReadInt(j, "BYTE_DANCE_GE_VERSION", a.BYTE_DANCE_GE_VERSION, file, problems);
  // Credentials are not read from the package: a packaged copy would ship the secret.
  for (const char* key : {"KUAISHOU_GE_ACCESS_TOKEN", "BYTE_DANCE_GE_ACCESS_TOKEN", "BYTE_DANCE_GE_AES_KEY"}) {
    auto it = j.find(key);
    // An empty text or a null is accepted silently, so a record may list the member without a
    // value. The message gives the key but never the value, which keeps a credential out of the
    // log.
    if (it != j.end() && !(it->is_string() && it->get<std::string>().empty()) && !it->is_null()) {
      Note(problems, file + ": member \"" + key + "\" is ignored; it is a credential and comes from the setting LANEBEAT_" +
                         key);
    }
  }
  return a;
}

// The packaged part leaves the three credentials empty, because Parse does not copy them, and they
// are filled in here. This holds also when the record is missing or broken.
AppConfigAsset AppConfigAsset::Load() {
  AppConfigAsset a = LoadPackaged();
  a.KUAISHOU_GE_ACCESS_TOKEN = Setting("KUAISHOU_GE_ACCESS_TOKEN");
  a.BYTE_DANCE_GE_ACCESS_TOKEN = Setting("BYTE_DANCE_GE_ACCESS_TOKEN");
  a.BYTE_DANCE_GE_AES_KEY = Setting("BYTE_DANCE_GE_AES_KEY");
  return a;
}

AppConfigAsset AppConfigAsset::LoadPackaged() {
  const std::string file = FileNameOf(kResourcePath);
  auto text = SdkPlatform::LoadResourceText(kResourcePath);
  // A missing record is not fatal: the caller gets a default-constructed asset, whose channel is
  // Mar.
  if (!text) {
    ReportOnce(file + ": the app configuration record is missing; the defaults are used");
    return {};
  }
  std::string problems;
  auto a = Parse(*text, file, &problems);
  // The suffix is added only when the whole record was rejected, as in "not valid JSON at byte 5;
  // the defaults are used". For single bad members the notes already say which default applies.
  if (!problems.empty()) ReportOnce(problems + (a ? "" : "; the defaults are used"));
  return a ? *a : AppConfigAsset{};
}

// Each of these getters parses the whole record again and returns one field. Code that needs
// several fields can call AppConfigAsset::Load once and read them from the result.
AppChannel AppConfig::CHANNEL() { return AppConfigAsset::Load().CHANNEL; }
std::string AppConfig::VERSION() { return AppConfigAsset::Load().VERSION; }
BuildType AppConfig::BUILD_TYPE() { return AppConfigAsset::Load().BUILD_TYPE; }
std::string AppConfig::BUILD_DATE_TIME() { return AppConfigAsset::Load().BUILD_DATE_TIME; }
std::string AppConfig::BYTE_DANCE_VIDEO_AD_ID() { return AppConfigAsset::Load().BYTE_DANCE_VIDEO_AD_ID; }
std::string AppConfig::BYTE_DANCE_INTERS_AD_ID() { return AppConfigAsset::Load().BYTE_DANCE_INTERS_AD_ID; }
int32_t AppConfig::BYTE_DANCE_ANDROID_CHANNEL_ID() { return AppConfigAsset::Load().BYTE_DANCE_ANDROID_CHANNEL_ID; }
int32_t AppConfig::DOUYIN_QUBO_CHANNEL_ID() { return AppConfigAsset::Load().DOUYIN_QUBO_CHANNEL_ID; }
int32_t AppConfig::KUAISHOU_QUBO_CHANNEL_ID() { return AppConfigAsset::Load().KUAISHOU_QUBO_CHANNEL_ID; }
bool AppConfig::KUAISHOU_GE_IS_ON() { return AppConfigAsset::Load().KUAISHOU_GE_IS_ON; }
bool AppConfig::BYTE_DANCE_GE_IS_ON() { return AppConfigAsset::Load().BYTE_DANCE_GE_IS_ON; }
// The credential getters go straight to the environment and do not touch the packaged record.
std::string AppConfig::KUAISHOU_GE_ACCESS_TOKEN() { return Setting("KUAISHOU_GE_ACCESS_TOKEN"); }
std::string AppConfig::BYTE_DANCE_GE_ACCESS_TOKEN() { return Setting("BYTE_DANCE_GE_ACCESS_TOKEN"); }
std::string AppConfig::BYTE_DANCE_GE_AES_KEY() { return Setting("BYTE_DANCE_GE_AES_KEY"); }
int32_t AppConfig::KUAISHOU_GE_VERSION() { return AppConfigAsset::Load().KUAISHOU_GE_VERSION; }
int32_t AppConfig::BYTE_DANCE_GE_VERSION() { return AppConfigAsset::Load().BYTE_DANCE_GE_VERSION; }

// ---- VellChannels ----

namespace {
// Guards both the kept record and the flag below.
std::mutex gVellMutex;
std::optional<VellChannels> gVell;
// Needed beside the optional, because an empty gVell can mean either "not tried yet" or "tried and
// failed".
bool gVellLoaded = false;
}  // namespace

// A member that is absent or of the wrong kind stays -1, the same value ChannelIdFor gives for a
// channel without a field.
std::optional<VellChannels> VellChannels::Parse(const std::string& text, const std::string& file,
                                                std::string* problems) {
  auto parsed = ParseObject(text, file, problems);
  if (!parsed) return std::nullopt;
  const Json& j = *parsed;
  VellChannels v;
  ReadInt(j, "ByteDanceChannelID", v.ByteDanceChannelID, file, problems);
  ReadInt(j, "DouyinQUBOChannelID", v.DouyinQUBOChannelID, file, problems);
  ReadInt(j, "WechatChannelID", v.WechatChannelID, file, problems);
  ReadInt(j, "WechatQUBOChannelID", v.WechatQUBOChannelID, file, problems);
  ReadInt(j, "WechatASCChannelID", v.WechatASCChannelID, file, problems);
  ReadInt(j, "OppoChannelID", v.OppoChannelID, file, problems);
  ReadInt(j, "OppoASCChannelID", v.OppoASCChannelID, file, problems);
  ReadInt(j, "OppoQUBOChannelID", v.OppoQUBOChannelID, file, problems);
  ReadInt(j, "VivoChannelID", v.VivoChannelID, file, problems);
  ReadInt(j, "VivoASCChannelID", v.VivoASCChannelID, file, problems);
  ReadInt(j, "VivoQUBOChannelID", v.VivoQUBOChannelID, file, problems);
  return v;
}

// Some channels share a field, such as the Android and iOS variants in the first two groups. A new
// AppChannel value falls to the default and gives -1 until it gets a case here.
int32_t VellChannels::ChannelIdFor(AppChannel channel) const {
  switch (channel) {
    case AppChannel::ByteDanceMiniGame:
    case AppChannel::ByteDanceMiniGameIOS: return ByteDanceChannelID;
    case AppChannel::Douyin_QUBO_Android:
    case AppChannel::Douyin_QUBO_IOS: return DouyinQUBOChannelID;
    case AppChannel::WeChat: return WechatChannelID;
    case AppChannel::WeChat_ASC: return WechatASCChannelID;
    case AppChannel::WeChat_QUBO: return WechatQUBOChannelID;
    case AppChannel::OppoMini: return OppoChannelID;
    case AppChannel::Oppo_ASC: return OppoASCChannelID;
    case AppChannel::Oppo_QUBO: return OppoQUBOChannelID;
    case AppChannel::VivoMini: return VivoChannelID;
    case AppChannel::Vivo_ASC: return VivoASCChannelID;
    case AppChannel::Vivo_QUBO: return VivoQUBOChannelID;
    default: return -1;
  }
}

int32_t VellChannels::GetChannelID() {
  std::optional<VellChannels> record;
  {
    std::lock_guard lock(gVellMutex);
    if (!gVellLoaded) {
      // Set before the load, so a failed attempt is remembered too: later calls return -1 without
      // reading the resource again.
      gVellLoaded = true;
      const std::string file = FileNameOf(kResourcePath);
      if (auto text = SdkPlatform::LoadResourceText(kResourcePath)) {
        std::string problems;
        gVell = Parse(*text, file, &problems);
        if (!problems.empty()) lb::Log::Write(lb::LogLevel::Error, problems);
      }
    }
    // Copied under the lock so that the lookup, which loads the app configuration, runs without
    // holding the mutex.
    record = gVell;
  }
  if (!record) return -1;
  // The channel is read afresh on each call, although the id table is kept.
  return record->ChannelIdFor(AppConfig::CHANNEL());
}

void VellChannels::ResetForTesting() {
  std::lock_guard lock(gVellMutex);
  // Both have to be reset: with the flag still set, the next lookup would find an empty record and
  // return -1 instead of loading.
  gVell.reset();
  gVellLoaded = false;
}

}  // namespace Tandri
