#pragma once
// A throwaway content folder for one test, set as the game's content folder while alive.
#include "engine/content/addressables.h"
#include "engine/content/resources.h"
#include "engine/storage/file_io.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lb::test {

class ContentFolder {
public:
  ContentFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lanebeat-content-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    Resources::SetContentDir(root_);
    Addressables::ReloadCatalog();
  }
  ~ContentFolder() {
    Resources::SetContentDir({});
    Addressables::ReloadCatalog();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;

  void Add(const std::string& relative, std::string_view bytes) const { WriteFileAtomic(root_ / relative, bytes); }
  const std::filesystem::path& root() const { return root_; }

private:
  std::filesystem::path root_;
};

}  // namespace lb::test
