#pragma once
// Every song's highest possible score, in the form of the packaged "Json/AllPoint" (song id
// to score). The content build and the settings screen's export both fill it here, so the
// shipped file and a file exported on a device come from one rule. No engine objects.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

class AllPointTable {
public:
  // The highest score of a whole beat map, by the level's own scoring (a trial cut plays
  // less, never more); throws BeatMapError.
  static int32_t MaxPointOf(std::string_view beatMapJson);

  // Records the song's maximum under its id (in the order added) and adds it to the total.
  int32_t Add(const std::string& id, std::string_view beatMapJson);

  const nlohmann::ordered_json& dic() const { return dic_; }
  long long total() const { return total_; }
  // The file's text: the object, then a line end.
  std::string Text() const { return dic_.dump() + "\n"; }

private:
  nlohmann::ordered_json dic_ = nlohmann::ordered_json::object();
  long long total_ = 0;
};
