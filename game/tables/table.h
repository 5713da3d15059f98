#pragma once
// One design table: its rows in file order and the exporter's precomputed indexes, looked up
// by (column, key). Nothing is searched and no index is built at load time.
#include <nlohmann/json.hpp>

#include "game/tables/checked_number.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tessel::Excel2Json::Export {

// Marker base of every row class.
struct ITableValue {
  virtual ~ITableValue() = default;
};

// A column without an index, or a key the index does not hold.
class KeyNotFoundException : public std::out_of_range {
public:
  using std::out_of_range::out_of_range;
};

class ITable {
public:
  virtual ~ITable() = default;
  virtual bool Has(const std::string& column, const std::string& key) const = 0;
  virtual const ITableValue& Get(const std::string& column, const std::string& key) const = 0;
  virtual const ITableValue& Get(const std::string& column, int32_t key) const = 0;
  virtual bool Has(const std::string& column, int32_t key) const = 0;
};

template <typename T>
class ITableOf {
public:
  virtual ~ITableOf() = default;
  virtual const T& GetValue(const std::string& column, const std::string& key) const = 0;
  virtual const T& GetValue(const std::string& column, int32_t key) const = 0;
};

template <typename T>
class Table : public ITable, public ITableOf<T> {
public:
  std::vector<T> Data;
  std::unordered_map<std::string, std::unordered_map<int32_t, int32_t>> IntKeys;
  std::unordered_map<std::string, std::unordered_map<std::string, int32_t>> StringKeys;

  bool Has(const std::string& column, const std::string& key) const override {
    auto c = StringKeys.find(column);
    return c != StringKeys.end() && c->second.count(key) > 0;
  }
  bool Has(const std::string& column, int32_t key) const override {
    auto c = IntKeys.find(column);
    return c != IntKeys.end() && c->second.count(key) > 0;
  }
  const T& GetValue(const std::string& column, const std::string& key) const override {
    auto c = StringKeys.find(column);
    if (c == StringKeys.end()) throw KeyNotFoundException("no index \"" + column + "\"");
    auto k = c->second.find(key);
    if (k == c->second.end()) throw KeyNotFoundException("key \"" + key + "\" not in index \"" + column + "\"");
    return Data[static_cast<size_t>(k->second)];
  }
  const T& GetValue(const std::string& column, int32_t key) const override {
    auto c = IntKeys.find(column);
    if (c == IntKeys.end()) throw KeyNotFoundException("no index \"" + column + "\"");
    auto k = c->second.find(key);
    if (k == c->second.end()) throw KeyNotFoundException("key " + std::to_string(key) + " not in index \"" + column + "\"");
    return Data[static_cast<size_t>(k->second)];
  }
  const ITableValue& Get(const std::string& column, const std::string& key) const override { return GetValue(column, key); }
  const ITableValue& Get(const std::string& column, int32_t key) const override { return GetValue(column, key); }

  // Reads {"Data": [...], "IntKeys": {...}, "StringKeys": {...}}. An index entry that points
  // outside Data is refused here, so a look-up can never read past the rows.
  void Read(const nlohmann::json& j) {
    Data.clear();
    for (const auto& row : j.at("Data")) Data.push_back(row.get<T>());
    IntKeys.clear();
    StringKeys.clear();
    if (j.contains("IntKeys"))
      for (const auto& [column, index] : j["IntKeys"].items())
        for (const auto& [key, row] : index.items()) {
          size_t used = 0;
          const long long k = std::stoll(key, &used);
          if (used != key.size() || k < INT32_MIN || k > INT32_MAX) throw std::invalid_argument("IntKeys." + column + ": bad key \"" + key + "\"");
          IntKeys[column][static_cast<int32_t>(k)] = CheckedRow(row, column);
        }
    if (j.contains("StringKeys"))
      for (const auto& [column, index] : j["StringKeys"].items())
        for (const auto& [key, row] : index.items()) StringKeys[column][key] = CheckedRow(row, column);
  }

private:
  int32_t CheckedRow(const nlohmann::json& row, const std::string& column) const {
    const int64_t r = CheckedNumber<int64_t>(row, "index \"" + column + "\"");
    if (r < 0 || r >= static_cast<int64_t>(Data.size()))
      throw std::out_of_range("index \"" + column + "\" points at row " + std::to_string(r) + " of " + std::to_string(Data.size()));
    return static_cast<int32_t>(r);
  }
};

// The typed list of one table: indexed access by (column, key) answers the row class.
template <typename T>
class TableList : public Table<T> {
public:
  const T& operator()(const std::string& column, const std::string& key) const { return this->GetValue(column, key); }
  const T& operator()(const std::string& column, int32_t key) const { return this->GetValue(column, key); }
};

}  // namespace Tessel::Excel2Json::Export
