#pragma once
// Event parameters and user properties: loosely typed values in the order the caller gave them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Tandri {

// One loosely typed value as callers pass it (a text, a number, a flag or nothing).
class SdkValue {
public:
  using Storage = std::variant<std::monostate, std::string, bool, int32_t, int64_t, uint16_t, uint32_t, float, double>;

  SdkValue() = default;
  SdkValue(std::nullptr_t) {}                                    // NOLINT: implicit like a loose object
  SdkValue(const char* s) { if (s) v_ = std::string(s); }        // NOLINT
  SdkValue(std::string s) : v_(std::move(s)) {}                  // NOLINT
  SdkValue(std::string_view s) : v_(std::string(s)) {}           // NOLINT
  SdkValue(bool b) : v_(b) {}                                    // NOLINT
  SdkValue(int32_t i) : v_(i) {}                                 // NOLINT
  SdkValue(int64_t i) : v_(i) {}                                 // NOLINT
  SdkValue(uint16_t i) : v_(i) {}                                // NOLINT
  SdkValue(uint32_t i) : v_(i) {}                                // NOLINT
  SdkValue(float f) : v_(f) {}                                   // NOLINT
  SdkValue(double d) : v_(d) {}                                  // NOLINT

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsText() const { return std::holds_alternative<std::string>(v_); }
  // Numbers that stay numbers in the analytics encoding.
  bool IsNumber() const { return !IsNull() && !IsText() && !std::holds_alternative<bool>(v_); }
  const Storage& storage() const { return v_; }

  // The value's text form: texts as they are, flags as True/False, numbers in their shortest
  // form, nothing as an empty text.
  std::string ToText() const;

  bool operator==(const SdkValue& o) const { return v_ == o.v_; }

private:
  Storage v_;
};

// Insertion-ordered key/value bag. A key given twice keeps its first place and takes the
// later value, so a repeated key never sends two members of one name.
class KVItems {
public:
  using Item = std::pair<SdkValue, SdkValue>;

  KVItems() = default;
  KVItems(std::initializer_list<Item> items) {
    for (const auto& it : items) Add(it.first, it.second);
  }

  void Add(const SdkValue& key, const SdkValue& value);
  const SdkValue* Find(const SdkValue& key) const;
  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  void Clear() { items_.clear(); }

  std::vector<Item>::const_iterator begin() const { return items_.begin(); }
  std::vector<Item>::const_iterator end() const { return items_.end(); }

  bool operator==(const KVItems& o) const { return items_ == o.items_; }

private:
  std::vector<Item> items_;
};

}  // namespace Tandri
