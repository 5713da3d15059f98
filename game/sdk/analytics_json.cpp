/*
 * Encodes SDK values and key-value items as compact JSON text, in two forms that differ per value.
 * The encoders for events and user properties go through EncodeValue, which turns an empty value
 * into 1 and flags into text; the log helpers go through PlainValue, which keeps the JSON types.
 * Both widen floats in the same way, and finished texts leave through Dump.
 */
#include "game/sdk/analytics_json.h"

#include <cstdlib>

namespace Tandri {
namespace {

using Json = nlohmann::ordered_json;

// A float goes out as the decimal a reader of the code would expect (0.1f as 0.1, not
// 0.10000000149011612): widen through its shortest text form.
double WidenFloat(float f) {
  std::string text = SdkValue(f).ToText();
  return std::strtod(text.c_str(), nullptr);
}

Json EncodeValue(const SdkValue& v) {
  return std::visit(
      [&](const auto& x) -> Json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 1;
        } else if constexpr (std::is_same_v<T, float>) {
          return WidenFloat(x);
        } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, int64_t> || std::is_same_v<T, int32_t> ||
                             std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t>) {
          return x;
        } else {
          return v.ToText();
        }
      },
      v.storage());
}

Json PlainValue(const SdkValue& v) {
  return std::visit(
      [&](const auto& x) -> Json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, float>) {
          return WidenFloat(x);
        } else {
          return x;
        }
      },
      v.storage());
}

// The indent of -1 keeps the output on one line, and the false leaves non-ASCII characters as
// UTF-8 instead of escaping them.
std::string Dump(const Json& j) {
  // Replace rather than throw on invalid UTF-8: a bad parameter must not cost the event.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

nlohmann::ordered_json EncodeItems(const KVItems& items) {
  Json data = Json::object();
  // Keys are matched by their text form, so two keys with the same text share one entry: the later
  // value replaces the earlier one and keeps its position.
  for (const auto& [key, value] : items) data[key.ToText()] = EncodeValue(value);
  return data;
}

std::string EncodeEventJson(const std::string& eventName, const KVItems& items, EventLevel level) {
  Json j = Json::object();
  j["eventName"] = eventName;
  j["data"] = EncodeItems(items);
  j["level"] = static_cast<int32_t>(level);
  return Dump(j);
}

std::string EncodeUserPropertyJson(const KVItems& items) { return Dump(EncodeItems(items)); }

std::string ItemsToLogJson(const KVItems& items) {
  Json j = Json::object();
  // Shares the key rule of EncodeItems; just the value encoding differs.
  for (const auto& [key, value] : items) j[key.ToText()] = PlainValue(value);
  return Dump(j);
}

std::string ValuesToLogJson(const std::vector<SdkValue>& values) {
  Json j = Json::array();
  for (const auto& v : values) j.push_back(PlainValue(v));
  return Dump(j);
}

std::string TextsToLogJson(const std::vector<std::string>& texts) {
  Json j = Json::array();
  for (const auto& t : texts) j.push_back(t);
  return Dump(j);
}

}  // namespace Tandri
