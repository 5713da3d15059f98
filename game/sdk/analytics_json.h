#pragma once
// The JSON texts the native analytics service receives for events and user properties.
#include "game/sdk/kv_items.h"
#include "game/sdk/sdk_enums.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Tandri {

// Parameters as the native side reads them: keys as text, nothing as the number 1, numbers
// as numbers, everything else (texts, flags) as its text form.
nlohmann::ordered_json EncodeItems(const KVItems& items);
// {"eventName":...,"data":{...},"level":N}, compact.
std::string EncodeEventJson(const std::string& eventName, const KVItems& items, EventLevel level);
// {...} of the properties, compact.
std::string EncodeUserPropertyJson(const KVItems& items);

// For log lines only: the items or a flat list as plain JSON (nothing stays null).
std::string ItemsToLogJson(const KVItems& items);
std::string ValuesToLogJson(const std::vector<SdkValue>& values);
std::string TextsToLogJson(const std::vector<std::string>& texts);

}  // namespace Tandri
