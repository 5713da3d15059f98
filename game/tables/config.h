#pragma once
// Where the design tables come from. Set at build time; the game never changes them.
#include <string>

namespace Tessel::TableTool {

enum class LoadMode { Resource = 0, Addressable = 1 };
enum class JsonFileType { Json = 0, Base64 = 1 };

struct Config {
  static TableTool::LoadMode LoadMode;
  static TableTool::JsonFileType FileType;
  static std::string Address;
};

}  // namespace Tessel::TableTool
