/*
 * Turns catalogue JSON into an in-memory list of assets that can be looked up by address or by
 * label. Parse checks the entries one at a time and stores the good ones in two structures that
 * must stay in step: a vector in file order and a map from address to position in that vector.
 * Find goes through the map, while WithLabel scans the vector. The pointers they return lead into
 * the catalogue itself, so they must not outlive it.
 */
#include "engine/content/catalog.h"

#include "engine/content/resources.h"
#include "engine/core/log.h"

#include <nlohmann/json.hpp>

namespace lb {

bool IsAssetType(std::string_view type) {
  return type == "text" || type == "bytes" || type == "texture" || type == "audio";
}

Catalog Catalog::Parse(std::string_view text, std::string_view source) {
  Catalog catalog;
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(WithoutBom(text));
  } catch (const nlohmann::json::parse_error& e) {
    Log::Error("addressable catalogue {0} is not valid JSON (at byte {1}); no addressable assets", source, e.byte);
    return catalog;
  } catch (const nlohmann::json::exception& e) {
    // A number too large for any type is refused with out_of_range, not parse_error.
    Log::Error("addressable catalogue {0} cannot be read ({1}); no addressable assets", source, e.what());
    return catalog;
  }
  // contains comes before the [] lookups because [] on a non-const object would insert a missing
  // key as null.
  if (!root.is_object() || !root.contains("entries") || !root["entries"].is_array()) {
    Log::Error("addressable catalogue {0} has no \"entries\" array; no addressable assets", source);
    return catalog;
  }
  const nlohmann::json& entries = root["entries"];
  for (size_t i = 0; i < entries.size(); ++i) {
    const nlohmann::json& e = entries[i];
    auto text_of = [&](const char* name) -> const std::string* {
      if (!e.is_object()) return nullptr;
      auto it = e.find(name);
      return it != e.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    const std::string* address = text_of("address");
    const std::string* file = text_of("file");
    const std::string* type = text_of("type");
    std::string problem;
    // The first failing check names the problem, and later ones rely on it: *address is read for
    // the duplicate test after the null check has passed.
    if (!e.is_object()) {
      problem = "not an object";
    } else if (!address || address->empty()) {
      problem = "no address";
    } else if (!file || !IsSafeRelativePath(*file)) {
      problem = "no file inside the catalogue folder";
    } else if (!type || !IsAssetType(*type)) {
      problem = "a type other than text, bytes, texture or audio";
    } else if (catalog.byAddress_.contains(*address)) {
      // The earlier entry keeps the address; this later one is dropped.
      problem = "an address already listed";
    }
    CatalogEntry entry;
    if (problem.empty() && e.contains("labels")) {
      const nlohmann::json& labels = e["labels"];
      if (!labels.is_array()) problem = "labels that are not a list";
      // One bad label rejects the whole entry, including labels already collected. An entry
      // without "labels" is fine and has none.
      for (size_t j = 0; problem.empty() && j < labels.size(); ++j) {
        if (!labels[j].is_string()) {
          problem = "a label that is not text";
        } else {
          entry.labels.push_back(labels[j].get<std::string>());
        }
      }
    }
    if (!problem.empty()) {
      Log::Error("addressable catalogue {0}: entry {1} skipped: {2}", source, i, problem);
      continue;
    }
    entry.address = *address;
    entry.file = *file;
    entry.type = *type;
    // The size before push_back is the index this entry is about to take. Skipped entries leave no
    // gap: if entry 0 is bad, entry 1 gets index 0.
    catalog.byAddress_.emplace(entry.address, catalog.entries_.size());
    catalog.entries_.push_back(std::move(entry));
  }
  return catalog;
}

const CatalogEntry* Catalog::Find(std::string_view address) const {
  auto it = byAddress_.find(std::string(address));
  return it == byAddress_.end() ? nullptr : &entries_[it->second];
}

std::vector<const CatalogEntry*> Catalog::WithLabel(std::string_view label) const {
  std::vector<const CatalogEntry*> found;
  for (const CatalogEntry& e : entries_) {
    for (const std::string& l : e.labels) {
      if (l == label) {
        // Stopping at the first match keeps an asset that repeats a label from being listed twice.
        found.push_back(&e);
        break;
      }
    }
  }
  return found;
}

}  // namespace lb
