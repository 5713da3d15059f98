/*
 * Points the static content setting at a new temporary folder and clears it again on destruction,
 * reloading the addressable catalogue both times so that no entries from another folder linger.
 */
#pragma once
// A throwaway content folder for one test, set as the game's content folder while alive.
#include "engine/content/addressables.h"
#include "engine/content/resources.h"
#include "engine/storage/file_io.h"
#include "tests/storage/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lb::test {

class ContentFolder {
public:
  ContentFolder() {
    Resources::SetContentDir(root_);
    Addressables::ReloadCatalog();
  }
  ~ContentFolder() {
    Resources::SetContentDir({});
    Addressables::ReloadCatalog();
  }
  // A copy's destructor would clear the setting while the original is still in use.
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;

  void Add(const std::string& relative, std::string_view bytes) const { WriteFileAtomic(root_ / relative, bytes); }
  const std::filesystem::path& root() const { return root_; }

private:
  TempFolder folder_{"content"};
  // Refers into folder_, which therefore has to be declared first.
  const std::filesystem::path& root_ = folder_.path();
};

}  // namespace lb::test
