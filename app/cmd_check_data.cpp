// `lanebeat check-data --data-dir DIR [--since FILE]`: checks a data folder after a crash or a
// kill (totals agree with their parts, no half-written or set-aside file, the store opens) and,
// with --since, that nothing recorded in FILE by an earlier check was lost; FILE then takes
// this check's values. Prints one problem a line; exit 1 when there is any.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/commands.h"
#include "engine/core/log.h"
#include "engine/storage/file_io.h"
#include "game/player/data_check.h"

namespace {

int CheckData(int argc, char** argv) {
  CLI::App app{"Checks a data folder after a crash or a kill", "check-data"};
  std::string dataDir, since;
  app.add_option("--data-dir", dataDir, "the data folder")->required();
  app.add_option("--since", since, "values of an earlier check, compared and then replaced");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  lb::Log::SetStderr(false);
  DataCheck::Report report = DataCheck::Inspect(dataDir);
  if (!since.empty() && report.problems.empty()) {
    if (auto text = lb::ReadFile(since)) {
      auto before = nlohmann::ordered_json::parse(*text, nullptr, false);
      for (std::string& lost : DataCheck::Lost(before, report.values)) report.problems.push_back(std::move(lost));
    }
    if (report.problems.empty()) lb::WriteFileAtomic(since, report.values.dump() + "\n");
  }
  for (const std::string& p : report.problems) std::printf("%s\n", p.c_str());
  return report.problems.empty() ? 0 : 1;
}

}  // namespace

LB_COMMAND("check-data", CheckData);
