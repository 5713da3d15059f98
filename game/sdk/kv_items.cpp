/*
 * Turns loosely typed values into text and keeps an ordered list of key/value pairs, searched
 * linearly by both Add and Find.
 */
#include "game/sdk/kv_items.h"

#include <fmt/format.h>

namespace Tandri {

std::string SdkValue::ToText() const {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, std::string>) {
          return x;
        } else if constexpr (std::is_same_v<T, bool>) {
          return x ? "True" : "False";
        } else {
          // fmt's shortest round-trip form: 12.5 stays 12.5, 0.1f stays 0.1.
          return fmt::format("{}", x);
        }
      },
      v_);
}

void KVItems::Add(const SdkValue& key, const SdkValue& value) {
  for (auto& it : items_) {
    // Equality includes the stored type, so int32_t 1, int64_t 1 and the text "1" are three
    // different keys.
    if (it.first == key) {
      it.second = value;
      return;
    }
  }
  items_.emplace_back(key, value);
}

// The pointer refers into the vector and may dangle after a later Add or Clear.
const SdkValue* KVItems::Find(const SdkValue& key) const {
  for (const auto& it : items_)
    if (it.first == key) return &it.second;
  return nullptr;
}

}  // namespace Tandri
