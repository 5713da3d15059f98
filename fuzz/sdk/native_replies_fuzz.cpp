// The native side's replies and the archive snapshot come from outside the program (another
// process on a phone, a file on desktop). Any bytes must parse into a record or be refused,
// and an archive that parses must write back to the same entries.
#include "engine/core/log.h"
#include "game/sdk/cloud_archive.h"
#include "game/sdk/http_client.h"
#include "game/sdk/lumo_results.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    lb::Log::SetStderr(false);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);

  (void)Tandri::ParseLoginResult(text, true);
  (void)Tandri::ParseAdResult(text);
  std::string error;
  if (!Tandri::ParseGameResult(text, &error) && error.empty()) std::abort();  // a refusal says why
  (void)Tandri::ParsePadResult(text);

  if (auto archive = Tandri::LumoGoogleCloudArchiveData::Parse(text)) {
    auto again = Tandri::LumoGoogleCloudArchiveData::Parse(archive->ToJson());
    if (!again || again->items.size() != archive->items.size()) std::abort();
    for (size_t i = 0; i < archive->items.size(); ++i) {
      const auto& a = archive->items[i];
      const auto& b = again->items[i];
      if (a.key != b.key || a.version != b.version) std::abort();
    }
  }

  std::string why;
  if (auto info = Tandri::HttpApi::ParseLegacyInfo(text, &why)) {
    if (info->serverTimeSeconds < 0 || info->serverTimeMillis / 1000 != info->serverTimeSeconds) std::abort();
  }
  (void)Tandri::HttpApi::ParseMiniInfo(text, &why);
  (void)Tandri::HttpApi::ParseAppInfo(text, &why);
  (void)Tandri::HttpApi::ParseHttpDate(text);
  return 0;
}
