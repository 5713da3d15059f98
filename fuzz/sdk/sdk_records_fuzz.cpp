// The app configuration records come from the content folder, which a broken build or a
// modder can change; event parameters carry player-visible texts. Any bytes must give a
// record (or a clear refusal) and an event text that is valid JSON, never a crash.
#include "engine/core/log.h"
#include "game/sdk/analytics_json.h"
#include "game/sdk/app_config.h"

#include <nlohmann/json.hpp>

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
  std::string text(reinterpret_cast<const char*>(data), size);

  std::string problems;
  if (auto a = Tandri::AppConfigAsset::Parse(text, "fuzz", &problems)) {
    auto bt = static_cast<int32_t>(a->BUILD_TYPE);
    if (bt < 0 || bt > 4) std::abort();
    // Credentials never come from the package.
    if (!a->KUAISHOU_GE_ACCESS_TOKEN.empty() || !a->BYTE_DANCE_GE_ACCESS_TOKEN.empty() ||
        !a->BYTE_DANCE_GE_AES_KEY.empty())
      std::abort();
  } else if (problems.empty()) {
    std::abort();  // a refusal always says why
  }
  (void)Tandri::VellChannels::Parse(text, "fuzz", nullptr);

  Tandri::KVItems items{{text, text}, {"n", static_cast<int32_t>(size)}, {"x", Tandri::SdkValue()}};
  std::string event = Tandri::EncodeEventJson(text, items, Tandri::EventLevel::Level_10);
  auto parsed = nlohmann::json::parse(event, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || parsed.size() != 3) std::abort();
  return 0;
}
