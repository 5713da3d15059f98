/*
 * Feeds small in-memory sources to the table exporter and checks the indexes it builds and the
 * errors it raises for bad input.
 */
#include <gtest/gtest.h>

#include "tools/tables/table_export.h"

using J = nlohmann::ordered_json;

TEST(TableExporter, WritesRowsWithIdAndNameIndexes) {
  J out = lb::tools::ExportTable(J{{"rows", {{{"Id", 4}, {"Name", "b"}}, {{"Id", -2}, {"Name", "a"}}}}}, "t.json");
  EXPECT_EQ(out["Data"].size(), 2u);
  // An index maps a key to the row's position, not to its Id: Id 4 is in the first row and gives
  // 0, Id -2 gives 1.
  EXPECT_EQ(out["IntKeys"]["id"]["4"], 0);
  EXPECT_EQ(out["IntKeys"]["id"]["-2"], 1);
  EXPECT_EQ(out["StringKeys"]["name"]["a"], 1);
}

TEST(TableExporter, RefusesSourcesTheLoaderCouldNotTrust) {
  struct Case { const char* what; J source; const char* message; };
  const Case cases[] = {
      {"duplicate id", J{{"rows", {{{"Id", 1}, {"Name", "a"}}, {{"Id", 1}, {"Name", "b"}}}}}, "row 1: duplicate Id 1"},
      {"duplicate name", J{{"rows", {{{"Id", 1}, {"Name", "a"}}, {{"Id", 2}, {"Name", "a"}}}}}, "duplicate Name \"a\""},
      {"no name", J{{"rows", {{{"Id", 1}}}}}, "row 0: \"Name\" must be a string"},
      {"text id", J{{"rows", {{{"Id", "1"}, {"Name", "a"}}}}}, "row 0: \"Id\" must be an integer"},
      {"no rows", J{{"data", J::array()}}, "expected an object with a \"rows\" array"},
      {"wrapped column missing", J{{"wrap", {{"StringValue", {"Thai"}}}}, {"rows", {{{"Id", 1}, {"Name", "a"}}}}}, "missing column \"Thai\""},
  };
  // Each source must throw an error naming both the source file and the cause. ADD_FAILURE is
  // reached only if the export returned normally, and it lets the remaining cases run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      lb::tools::ExportTable(c.source, "src/t.json");
      ADD_FAILURE() << "accepted";
    } catch (const lb::tools::TableExportError& e) {
      EXPECT_NE(std::string(e.what()).find("src/t.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}
