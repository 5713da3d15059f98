// lanebeat-tables: exports the design tables into the packaged "TableTool/allInOne" text.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/tables/table_export.h"

int main(int argc, char** argv) {
  CLI::App app{"Exports the design tables into one JSON text with id and name indexes"};
  std::string manifest, out;
  bool base64 = false;
  app.add_option("--manifest", manifest, "tables.json listing the tables in order")->required();
  app.add_option("--out", out, "output file")->required();
  app.add_flag("--base64", base64, "write the Base64 form of the UTF-8 text");
  // This macro returns from main by itself on a bad command line or --help, so nothing below runs
  // then.
  CLI11_PARSE(app, argc, argv);
  try {
    // The whole text is built before the disk is touched, so a table error leaves the previous
    // output as it was.
    std::string text = lb::tools::ExportAllTables(manifest).dump();
    if (base64) text = lb::tools::ToBase64(text);
    std::filesystem::path target(out);
    std::filesystem::create_directories(target.parent_path());
    auto tmp = target;
    tmp += ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f << text;
      if (!f) throw lb::tools::TableExportError(tmp.string() + ": write failed");
    }
    // Renaming comes after the block has closed and flushed the stream. The temporary file sits
    // beside the target, so the rename stays within one directory and replaces the old output in
    // one step.
    std::filesystem::rename(tmp, target);
  } catch (const std::exception& e) {
    std::cerr << "lanebeat-tables: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
