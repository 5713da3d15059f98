#pragma once
// Numbers of the packaged tables go through here: a value that does not fit its field (a
// float far out of an int's range) is a broken table, refused like a text where a number
// belongs, instead of a conversion whose result is undefined.
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace Tessel::Excel2Json::Export {

template <typename T>
T CheckedNumber(const nlohmann::json& v, const std::string& what) {
  static_assert(std::is_arithmetic_v<T>);
  if constexpr (!std::is_same_v<T, bool>) {
    if (v.is_number_float()) {
      const double d = v.get<double>();
      using L = std::numeric_limits<T>;
      // A fraction is cut as the plain conversion cuts it; only the range is checked.
      const bool fits = std::is_integral_v<T>
                            ? d > static_cast<double>(L::lowest()) - 1.0 && d < static_cast<double>(L::max()) + 1.0
                            : !std::isfinite(d) || std::fabs(d) <= static_cast<double>(L::max());
      if (!fits) throw std::out_of_range(what + ": " + v.dump() + " does not fit the field");
      return static_cast<T>(d);
    }
  }
  return v.get<T>();
}

}  // namespace Tessel::Excel2Json::Export
