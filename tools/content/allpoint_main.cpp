// lanebeat-allpoint: each song's highest possible score, from its beat map by the level's own
// rule, into the packaged "Json/AllPoint" (song id -> score).
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "game/look/all_point.h"
#include "tools/content/content_index.h"

// Goes through the song records, finds the beat map of each and hands its text to an
// AllPointTable, then writes the table in one go. A missing beat map or a malformed record throws
// before that write, so the existing AllPoint.json survives a failed run and the exit code is 1.
int main(int argc, char** argv) {
  CLI::App app{"Computes every song's maximum score into Json/AllPoint"};
  std::filesystem::path songs, out;
  app.add_option("--songs", songs)->required();
  app.add_option("--out", out, "the packaged content folder")->required();
  CLI11_PARSE(app, argc, argv);
  try {
    AllPointTable table;
    for (const auto& s : lb::tools::ReadJson(songs)) {
      const std::string id = s.at("musicId").get<std::string>();
      const std::string vusk = s.at("json_vusk").get<std::string>();
      std::string map = lb::tools::FileNameOf(vusk, songs.string());
      // The name is cut at its first dot and given .json: "maps/PT001.x.vusk" becomes
      // "PT001.json".
      map = map.substr(0, map.find('.')) + ".json";
      // The packaged map wins; otherwise the file is looked up under remote/ by the unchanged
      // json_vusk address.
      std::filesystem::path file = out / "aa" / "beatmaps" / map;
      if (!std::filesystem::exists(file)) file = out / "remote" / vusk;
      std::ifstream in(file, std::ios::binary);
      if (!in) throw lb::tools::ContentError(id + ": no beat map at " + file.string());
      std::stringstream text;
      text << in.rdbuf();
      table.Add(id, text.str());
    }
    lb::tools::WriteFileAtomic(out / "Resources" / "Json" / "AllPoint.json", table.Text());
    std::cout << "AllPoint: " << table.dic().size() << " songs, total " << table.total() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "lanebeat-allpoint: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
