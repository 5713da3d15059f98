// lanebeat-covers: draws the cover of every song of the song table.
#include <CLI/CLI.hpp>
#include <cairo.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/covers/cover_art.h"

// The first unreadable, incomplete or rejected record ends the run with exit code 1; covers drawn
// before it stay on disk.
int main(int argc, char** argv) {
  CLI::App app{"Draws song covers with cairo"};
  std::string songs, outDir;
  int size = 512;
  app.add_option("--songs", songs, "song table (JSON array of song records)")->required();
  app.add_option("--out-dir", outDir)->required();
  app.add_option("--size", size);
  CLI11_PARSE(app, argc, argv);
  try {
    std::ifstream in(songs);
    if (!in) throw std::runtime_error(songs + ": cannot open");
    auto table = nlohmann::json::parse(in);
    for (const auto& s : table) {
      std::string cover = s.at("coverFile").get<std::string>();
      // Keeps only the part after the last slash: "a/b/c.png" gives "c.png". With no slash the
      // search returns npos, and npos + 1 wraps to 0, so the whole string is kept.
      std::string file = cover.substr(cover.find_last_of('/') + 1);
      // A coverFile that ends in a slash leaves an empty name, which would point at the output
      // directory itself.
      if (file.empty() || file.find("..") != std::string::npos) throw std::runtime_error(songs + ": bad coverFile " + cover);
      lb::tools::DrawCover({s.at("musicId").get<std::string>(), size}, (std::filesystem::path(outDir) / file).string());
    }
  } catch (const std::exception& e) {
    std::cerr << "lanebeat-covers: " << e.what() << "\n";
    return 1;
  }
  // Hands cairo's caches back, so leak checkers (asan builds) see a clean exit.
  cairo_debug_reset_static_data();
  return 0;
}
