#pragma once
// A map that iterates in insertion order: the catalogue lists songs in catalogue order.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename V>
class OrderedMap {
public:
  using Entry = std::pair<std::string, V>;

  bool Contains(const std::string& key) const { return index_.count(key) > 0; }
  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  // Adds at the end, or replaces in place.
  void Set(const std::string& key, V value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      items_[it->second].second = std::move(value);
      return;
    }
    index_[key] = items_.size();
    items_.emplace_back(key, std::move(value));
  }
  const V* Find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  V* Find(const std::string& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  const V& At(const std::string& key) const { return items_.at(index_.at(key)).second; }
  bool Remove(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    const size_t pos = it->second;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
    index_.erase(it);
    for (auto& [k, i] : index_)
      if (i > pos) --i;
    return true;
  }
  void Clear() {
    items_.clear();
    index_.clear();
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }

private:
  std::vector<Entry> items_;
  std::unordered_map<std::string, size_t> index_;
};
