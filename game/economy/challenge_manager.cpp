/*
 * Keeps the active missions and the song counts behind them in step with the stored settings. Init
 * fills Infos with the daily missions first and the weekly one after them, restoring each stored
 * set or drawing a new one if that fails. A stored set is a comma-separated list of codes, where a
 * trailing "f" marks a claimed mission: FinishChallenge writes that mark and Restore reads it
 * back. The counts go through Count and SetCount, which pair a cache field with its stored key.
 */
#include "game/economy/challenge_manager.h"

#include <algorithm>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/player/stored_keys.h"
#include "game/tables/all_tables.h"

namespace {
const auto& Rows() { return Tessel::TableTool::TableHelper::AllTables().Challenge; }
bool HasRow(const std::string& code) { return Rows().Has("name", code); }
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, ',');) parts.push_back(p);
  return parts;
}
}  // namespace

ChallengeInfo::ChallengeInfo(const TableChallenge& row)
    : Code(row.Name), MissionName(row.MissionName), Needed(row.CountNeeded), Type(row.MissionType), AwardCoin(row.AwardNum) {}

// A cache of -1 means not read yet. Once filled, it answers from memory for as long as the key
// exists.
int32_t ChallengeManager::Count(const char* key, int32_t& cache) {
  // The rollover deletes the stored count behind the cache's back: a missing key is 0.
  if (!Stored::HasKey(key)) cache = 0;
  else if (cache == -1) cache = Stored::GetInt(key, 0);
  return cache;
}

void ChallengeManager::SetCount(const char* key, int32_t& cache, int32_t v) {
  cache = v;
  Stored::SetInt(key, v);
}

void ChallengeManager::CountCompletedSong() {
  SetDayPlayedMusic(DayPlayedMusic() + 1);
  SetWeekPlayedMusic(WeekPlayedMusic() + 1);
}

ChallengeInfo ChallengeManager::GetMission(const std::string& code) const {
  return ChallengeInfo(Rows().GetValue("name", code));
}

bool ChallengeManager::GetMissionWithType(int32_t id, const std::string& prefix, ChallengeInfo* out) const {
  if (!Rows().Has("id", id)) return false;
  const TableChallenge& row = Rows().GetValue("id", id);
  // Searching backwards from position 0 can match only at the start, so this is a begins-with
  // test.
  if (row.Name.rfind(prefix, 0) != 0) return false;
  *out = ChallengeInfo(row);
  return true;
}

bool ChallengeManager::Restore(const std::string& stored) {
  // Collected apart from Infos, so a bad code halfway through adds nothing.
  std::vector<ChallengeInfo> got;
  for (std::string part : Split(stored)) {
    const bool claimed = part.find('f') != std::string::npos;
    while (!part.empty() && part.back() == 'f') part.pop_back();
    if (!HasRow(part)) {
      lb::Log::Error("stored mission \"{0}\" has no row; a new set is drawn", part);
      return false;
    }
    // Now stays 0 here; ChallengeItem::UpdateNow brings it up to date.
    ChallengeInfo info = GetMission(part);
    info.finished = claimed;
    got.push_back(info);
  }
  Infos.insert(Infos.end(), got.begin(), got.end());
  return true;
}

void ChallengeManager::DrawDaily() {
  std::string stored;
  for (int32_t id = 0; id < 2; ++id) {
    ChallengeInfo info;
    if (!GetMissionWithType(id, "d", &info)) {
      lb::Log::Error("mission row {0} is not a daily mission", id);
      continue;
    }
    if (info.Type == "Song") info.Now = DayPlayedMusic();
    stored += (stored.empty() ? "" : ",") + info.Code;
    Infos.push_back(info);
  }
  Stored::SetString("DayMission", stored);
}

void ChallengeManager::DrawWeekly() {
  const int n = static_cast<int>(Rows().Data.size());
  const bool any = std::any_of(Rows().Data.begin(), Rows().Data.end(), [&](const TableChallenge& r) {
    // The bound mirrors the range passed to Random::Range below: with 10 rows, ids up to 8 count.
    return r.Name.rfind('w', 0) == 0 && r.Id < n - 1;
  });
  // Without a drawable weekly row the draw would never end.
  if (!any) {
    lb::Log::Error("the mission table has no weekly mission to draw");
    return;
  }
  for (bool first = true;; first = false) {
    ChallengeInfo info;
    // The first try starts past ids 0 and 1, which DrawDaily uses; after a miss the draw starts
    // from 0.
    const int id = lb::Random::Range(first ? 2 : 0, n - 1);
    if (!GetMissionWithType(id, "w", &info)) continue;
    if (std::any_of(Infos.begin(), Infos.end(), [&](const ChallengeInfo& i) { return i.Code == info.Code; })) continue;
    if (info.Type == "Song") info.Now = WeekPlayedMusic();
    Infos.push_back(info);
    Stored::SetString("WeekMission", info.Code);
    return;
  }
}

void ChallengeManager::Init() {
  // Pointers into Infos die here, which is why cards keep an index instead.
  Infos.clear();
  if (!Stored::HasKey("DayMission") || !Restore(Stored::GetString("DayMission", ""))) {
    Infos.clear();
    DrawDaily();
  }
  // Marks where the daily entries end, so the weekly fallback can cut back to them.
  const size_t daily = Infos.size();
  if (!Stored::HasKey("WeekMission") || !Restore(Stored::GetString("WeekMission", ""))) {
    Infos.resize(daily);
    DrawWeekly();
  }
}

int ChallengeManager::Find(const std::string& missionName) const {
  for (size_t i = 0; i < Infos.size(); ++i)
    if (Infos[i].MissionName == missionName) return static_cast<int>(i);
  return -1;
}

void ChallengeManager::FinishChallenge(const std::string& missionName) {
  const int i = Find(missionName);
  if (i < 0) return;
  ChallengeInfo& info = Infos[static_cast<size_t>(i)];
  // A "d" anywhere in the code selects the daily set, so weekly codes must not contain one.
  const char* key = info.Code.find('d') != std::string::npos ? "DayMission" : "WeekMission";
  // Finishing "d1" in "d1,d2" copies "d1f", finds no further match and appends ",d2", giving
  // "d1f,d2".
  std::string text = Stored::GetString(key, "");
  std::string out;
  // Marks every occurrence; a code already marked keeps one "f".
  for (size_t pos = 0;;) {
    const size_t at = text.find(info.Code, pos);
    if (at == std::string::npos) {
      out += text.substr(pos);
      break;
    }
    out += text.substr(pos, at - pos) + info.Code + "f";
    pos = at + info.Code.size();
    if (pos < text.size() && text[pos] == 'f') ++pos;
  }
  Stored::SetString(key, out);
  // Keeps memory in line with the stored mark without another Init.
  info.finished = true;
}
