/*
 * Inspects a player's data folder and compares two such inspections. Inspect walks the folder for
 * stray files, reads both score files raw, then opens the store, adds up the parts of the stored
 * totals and notes where they disagree. The values it gathers are what Lost takes as its before
 * and now. The store is shared by the whole process and Inspect closes it on both ways out, so do
 * not call it where the store must stay open.
 */
#include "game/player/data_check.h"

#include <fmt/format.h>

#include <set>

#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/file_io.h"
#include "engine/storage/player_prefs.h"
#include "game/player/period_scores.h"
#include "game/player/player_center.h"
#include "game/player/stored_keys.h"

namespace DataCheck {
namespace {

// A missing file gives nothing and is no problem in itself; a damaged one gives nothing and adds a
// problem.
std::optional<nlohmann::ordered_json> ReadScores(const std::filesystem::path& file, Report& r) {
  std::optional<std::string> text = lb::ReadFile(file);
  if (!text) return std::nullopt;
  auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
  // PeriodScores::Save ends the text with a newline, so a file without one was cut short or
  // written by something else, even if its JSON parses.
  if (!json.is_object() || text->empty() || text->back() != '\n') {
    r.problems.push_back(fmt::format("{0} is not a whole scores file", file.filename().string()));
    return std::nullopt;
  }
  return json;
}

// Adds in 64 bits so that many int32 scores cannot overflow; values that are not integers count as
// nothing.
int64_t Sum(const nlohmann::ordered_json& scores) {
  int64_t sum = 0;
  for (const auto& [id, v] : scores.items())
    if (v.is_number_integer()) sum += v.get<int64_t>();
  return sum;
}

}  // namespace

Report Inspect(const std::filesystem::path& dir) {
  Report r;
  std::error_code ec;
  // The error code form ends the walk on a folder that cannot be read instead of throwing.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (lb::IsTemporaryFileName(name)) r.problems.push_back("left-over temporary file " + it->path().string());
    if (name.find(".corrupt-") != std::string::npos) r.problems.push_back("a file was set aside: " + it->path().string());
  }
  // The files as the game's last start left them: opening the store may put committed bytes back.
  const auto week = ReadScores(dir / PlayerCenter::kWeekFile, r);
  const auto month = ReadScores(dir / PlayerCenter::kMonthFile, r);

  lb::EncryptedPrefs::ForgetKey();
  // A store held in memory would not show what the folder contains, so it counts as a failure. The
  // report then goes back with null values, which Lost treats as nothing to compare.
  if (!lb::PlayerPrefs::Open(dir) || lb::PlayerPrefs::InMemory()) {
    r.problems.push_back("the stored settings do not open");
    lb::PlayerPrefs::Close();
    return r;
  }
  // Rebuilds the text Save would have written from the entries read before the open and compares
  // it with the file as it is now. The comparison is by bytes, so other spacing counts as a
  // difference too. With no readable week file before the open, nothing is reported here.
  if (lb::ReadFile(dir / PlayerCenter::kWeekFile) != (week ? std::optional(week->dump() + "\n") : std::nullopt) &&
      week)
    r.problems.push_back("weekscore.json differed from the committed one after the game's start");

  // The songs are the ones named in either score file; the set makes a song that is in both count
  // once.
  std::set<std::string> ids;
  for (const auto* scores : {&week, &month})
    if (*scores)
      for (const auto& [id, v] : (*scores)->items()) ids.insert(id);
  int64_t records = 0, stars = 0;
  int played = 0;
  nlohmann::ordered_json songs = nlohmann::ordered_json::object();
  for (const std::string& id : ids) {
    // A song without a record reads as -1, which must not lower the sum. Records of -1, 0 and 500
    // add 500 to the total and 1 to the played count.
    const int record = Stored::SongRecord(id, -1);
    const int star = Stored::GetEncryptedInt(id + SongKeys::starNum, 0);
    records += std::max(0, record);
    stars += star;
    played += record > 0;
    songs[id] = {{"record", record}, {"stars", star}, {"plays", Stored::GetEncryptedInt(id + SongKeys::playNum, 0)}};
  }
  auto& v = r.values;
  v["totalPoint"] = Stored::GetEncryptedInt("totalPoint", 0);
  v["weekTotalPoint"] = Stored::GetEncryptedInt("weekTotalPoint", 0);
  v["monthTotalPoint"] = Stored::GetEncryptedInt("monthTotalPoint", 0);
  v["starNum"] = Stored::GetEncryptedInt("starNum", 0);
  v["coinNum"] = Stored::GetEncryptedInt("coinNum", 200);
  v["DayPlayedMusic"] = Stored::GetInt("DayPlayedMusic", 0);
  v["date_last_played"] = Stored::GetString("date_last_played", "");
  v["played"] = played;
  v["songs"] = songs;

  auto expect = [&r](const char* what, int64_t stored, int64_t sum) {
    if (stored != sum) r.problems.push_back(fmt::format("{0} is {1} but its parts sum to {2}", what, stored, sum));
  };
  expect("totalPoint", v["totalPoint"].get<int64_t>(), records);
  expect("starNum", v["starNum"].get<int64_t>(), stars);
  // Without a readable file the parts sum to 0, so the stored week total must be 0 as well; the
  // month works the same way.
  expect("weekTotalPoint", v["weekTotalPoint"].get<int64_t>(), week ? Sum(*week) : 0);
  expect("monthTotalPoint", v["monthTotalPoint"].get<int64_t>(), month ? Sum(*month) : 0);
  lb::PlayerPrefs::Close();
  lb::EncryptedPrefs::ForgetKey();
  return r;
}

std::vector<std::string> Lost(const nlohmann::ordered_json& before, const nlohmann::ordered_json& now) {
  std::vector<std::string> lost;
  if (!before.is_object() || !now.is_object()) return lost;
  // Only a fall between two integers is reported: 500 and then 480 adds a line, while an equal or
  // higher value passes.
  auto fell = [&lost](const std::string& what, const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
    if (a.is_number_integer() && b.is_number_integer() && b.get<int64_t>() < a.get<int64_t>())
      lost.push_back(fmt::format("{0} went down from {1} to {2}", what, a.get<int64_t>(), b.get<int64_t>()));
  };
  for (const char* key : {"totalPoint", "starNum", "played"}) fell(key, before.value(key, nlohmann::ordered_json()), now.value(key, nlohmann::ordered_json()));
  // The same stored date on both sides means no rollover to a later day came between, so these
  // counters may not have fallen. Under another date a reset is normal and they are left out.
  if (before.value("date_last_played", "") == now.value("date_last_played", "")) {
    for (const char* key : {"weekTotalPoint", "monthTotalPoint", "DayPlayedMusic"})
      fell(key, before.value(key, nlohmann::ordered_json()), now.value(key, nlohmann::ordered_json()));
  }
  if (before.contains("songs") && now.contains("songs")) {
    for (const auto& [id, song] : before["songs"].items()) {
      if (!now["songs"].contains(id)) continue;
      for (const char* key : {"record", "stars", "plays"}) fell(id + " " + key, song.value(key, nlohmann::ordered_json()), now["songs"][id].value(key, nlohmann::ordered_json()));
    }
  }
  return lost;
}

}  // namespace DataCheck
