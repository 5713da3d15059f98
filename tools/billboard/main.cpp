// lanebeat-billboard: builds the leaderboards from the uploaded records, and shows a
// billboard as a player would see it.
#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>

#include "billboard.pb.h"
#include "engine/storage/file_io.h"
#include "tools/billboard/billboard_export.h"

// Runs one of two commands. The export branch opens a store, builds the billboard in memory with
// BuildBillboard and puts the result back into the same store; the show branch reads a billboard
// from a local file and prints one list of it as text. Exit code 2 means the input could not be
// used (a bad time, a store that does not open, an unreadable file), 1 means the work itself
// failed, and 0 means success.
int main(int argc, char** argv) {
  CLI::App app{"Leaderboard exporter"};
  // Exactly one subcommand must be given, so when the export branch below is not taken, the
  // command can only be show.
  app.require_subcommand(1);

  std::string store, now, file, list = "All", user;
  size_t top = 100;
  int32_t points = 0;
  bool json = false;
  CLI::App* exp = app.add_subcommand("export", "rank every record of the store and write its billboard");
  exp->add_option("--store", store, "a folder, or http(s)://host[:port]/bucket")->required();
  exp->add_option("--now", now, "the export's time, ISO-8601 (default: now)");
  exp->add_option("--top", top, "rows per list")->check(CLI::PositiveNumber);
  CLI::App* show = app.add_subcommand("show", "print a billboard's list as a player would see it");
  show->add_option("FILE", file, "a billboard file")->required();
  show->add_option("--list", list, "All, Week or Month")->check(CLI::IsMember({"All", "Week", "Month"}));
  CLI::Option* userOpt = show->add_option("--user", user, "place this player ...");
  // CLI11 rejects --points without --user. The reverse is allowed: --user alone places the player
  // with 0 points.
  show->add_option("--points", points, "... with these points")->needs(userOpt);
  show->add_flag("--json", json, "one JSON object (the only output form)");
  CLI11_PARSE(app, argc, argv);

  if (*exp) {
    lb::tools::ExportOptions o;
    o.now = std::chrono::system_clock::now();
    if (!now.empty()) {
      auto t = lb::tools::ParseIsoTime(now);
      if (!t) {
        std::cerr << "lanebeat-billboard: --now \"" << now << "\" is not an ISO-8601 time\n";
        return 2;
      }
      o.now = *t;
    }
    o.top = top;
    // Warnings and progress go to stderr, which keeps stdout down to the result line.
    o.warn = [](const std::string& line) { std::cerr << line << "\n"; };
    o.progress = [](uint64_t n) { std::cerr << "read " << n << " records\n"; };
    std::string error;
    auto s = lb::tools::OpenStore(store, &error);
    if (!s) {
      std::cerr << "lanebeat-billboard: " << error << "\n";
      return 2;
    }
    ViravOzarozavaRozeVoreru::BillboardData data;
    lb::tools::ExportStats stats;
    if (!lb::tools::BuildBillboard(*s, o, &data, &stats, &error)) {
      std::cerr << "lanebeat-billboard: listing failed: " << error << "\n";
      return 1;
    }
    // Reached only after a successful build, so a failed listing leaves the stored billboard
    // untouched.
    lb::ObjectResult put = s->PutBytes(lb::tools::kBillboardKey, data.SerializeAsString());
    if (!put.ok()) {
      std::cerr << "lanebeat-billboard: cannot write the billboard: " << put.message << "\n";
      return 1;
    }
    std::cout << "exported " << lb::tools::kBillboardKey << ": " << stats.records << " records of " << stats.users << " players, "
              << stats.skipped << " skipped, " << stats.later << " dated after " << lb::tools::FormatIsoTime(o.now) << "\n";
    return 0;
  }

  auto bytes = lb::ReadFile(file);
  if (!bytes) {
    std::cerr << "lanebeat-billboard: cannot read " << file << "\n";
    return 2;
  }
  std::optional<lb::tools::ShowPlayer> player;
  // An empty --user counts as no player, and "self" in the output is then null.
  if (!user.empty()) player = lb::tools::ShowPlayer{user, points};
  std::string error;
  auto text = lb::tools::ShowBillboard(*bytes, list, player, &error);
  if (!text) {
    std::cerr << "lanebeat-billboard: " << file << ": " << error << "\n";
    return 1;
  }
  std::cout << *text << "\n";
  return 0;
}
