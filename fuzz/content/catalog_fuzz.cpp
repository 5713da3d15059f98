// The catalogue comes from the content folder, which a modder or a broken build can change:
// any text must give a catalogue (maybe empty) without crashing, and only safe file names.
#include "engine/content/catalog.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    lb::Log::SetStderr(false);
    return true;
  }();
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  lb::Catalog catalog = lb::Catalog::Parse(text, "fuzz");
  for (const lb::CatalogEntry& e : catalog.entries()) {
    if (!lb::IsSafeRelativePath(e.file) || !lb::IsAssetType(e.type) || catalog.Find(e.address) != &e) std::abort();
    for (const std::string& label : e.labels) {
      if (catalog.WithLabel(label).empty()) std::abort();
    }
  }
  return 0;
}
