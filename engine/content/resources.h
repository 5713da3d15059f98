#pragma once
// Packaged resources: files under <content>/Resources/, looked up by a path without its
// extension ("TableTool/allInOne" finds TableTool/allInOne.json). The content folder is
// --content-dir (the app calls SetContentDir), else $LANEBEAT_CONTENT_DIR, else
// <folder of the executable>/../content.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lb {

class Resources {
public:
  // Tried after the file itself, in this order; the first that exists wins.
  static const std::vector<std::string_view>& TextExtensions();     // .json .txt .bytes
  static const std::vector<std::string_view>& TextureExtensions();  // .png .jpg
  static const std::vector<std::string_view>& ClipExtensions();     // .ogg .wav .mp3 .flac
  static const std::vector<std::string_view>& AllExtensions();      // all of the above

  // Empty goes back to the environment / executable rule.
  static void SetContentDir(const std::filesystem::path& dir);
  static std::filesystem::path ContentDir();
  static std::filesystem::path ResourcesDir();

  // The file for `path`: the file itself, else with each extension in turn. Paths that are
  // absolute or climb out with ".." find nothing.
  static std::optional<std::filesystem::path> ResolvePath(std::string_view path,
                                                          std::span<const std::string_view> extensions = AllExtensions());
  static bool Exists(std::string_view path);

  // Missing or unreadable resources give nullopt and a log line naming the path. Text has a
  // leading UTF-8 byte-order mark removed.
  static std::optional<std::string> LoadText(std::string_view path);
  static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path);
  // A JSON text resource; a parse error is logged with the file and the byte offset.
  static std::optional<nlohmann::json> LoadJson(std::string_view path);
  // The same, keeping the members in file order.
  static std::optional<nlohmann::ordered_json> LoadOrderedJson(std::string_view path);
};

// True when `relative` is a plain relative path that stays inside its folder.
bool IsSafeRelativePath(std::string_view relative);

// Removes a leading UTF-8 byte-order mark.
std::string_view WithoutBom(std::string_view text);

}  // namespace lb
