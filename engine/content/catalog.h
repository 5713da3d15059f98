#pragma once
// The addressable catalogue, <content>/aa/catalog.json:
//   {"entries":[{"address":"Sound/click","file":"sound/click.ogg","type":"audio","labels":["Sound"]}]}
// `file` is relative to <content>/aa/; `type` is text, bytes, texture or audio.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lb {

struct CatalogEntry {
  std::string address;
  std::string file;
  std::string type;
  std::vector<std::string> labels;
};

class Catalog {
public:
  // Entries in file order; a bad entry is skipped with a log line naming `source` and its
  // index, a text that is not a catalogue gives an empty one. Never throws.
  static Catalog Parse(std::string_view text, std::string_view source);

  const std::vector<CatalogEntry>& entries() const { return entries_; }
  const CatalogEntry* Find(std::string_view address) const;
  // In catalogue order.
  std::vector<const CatalogEntry*> WithLabel(std::string_view label) const;

private:
  std::vector<CatalogEntry> entries_;
  std::unordered_map<std::string, size_t> byAddress_;
};

bool IsAssetType(std::string_view type);

}  // namespace lb
