// lanebeat-content: checks the content sources against what was built and writes the
// addressable catalogue and the song library.
#include <CLI/CLI.hpp>

#include <iostream>

#include "tools/content/content_index.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the addressable catalogue and the song library of the packaged content"};
  lb::tools::ContentPaths p;
  app.add_option("--songs", p.songs)->required();
  app.add_option("--tables", p.tables)->required();
  app.add_option("--out", p.out, "the packaged content folder")->required();
  CLI11_PARSE(app, argc, argv);
  try {
    lb::tools::WriteIndex(p);
  } catch (const std::exception& e) {
    std::cerr << "lanebeat-content: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
