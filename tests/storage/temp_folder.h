#pragma once
// A fresh folder per test ("lanebeat-TAG-XXXXXX" in the temporary folder), removed afterwards.
// Every test that needs a scratch folder uses this one.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace lb::test {

class TempFolder {
public:
  explicit TempFolder(const std::string& tag = "storage") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("lanebeat-" + tag + "-XXXXXX")).string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace lb::test
