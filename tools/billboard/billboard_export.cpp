/*
 * Turns the dated upload records in an object store into three ranking lists, by total, week and
 * month points, and prints one such list as JSON. BuildBillboard goes through the keys page by
 * page, fetches each page on several threads, then merges the records into one entry per user id
 * on the calling thread. After the last page, FillList ranks the same players once per list. The
 * time helpers convert between ISO text and UTC, OpenStore picks a folder or a remote store, and
 * ShowBillboard reads finished billboard bytes, optionally placing one more player.
 */
#include "tools/billboard/billboard_export.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_map>
#include <vector>

#include "billboard.pb.h"
#include "game/billboard/billboard_file.h"
#include "game/billboard/ranking_placement.h"
#include "game/billboard/upload_record.h"

namespace lb::tools {

namespace {

using namespace std::chrono;
namespace pb = ViravOzarozavaRozeVoreru;

// What is kept of one player: the latest record's profile and total, and the points of the
// latest record inside the export's week and month.
struct Player {
  // INT_MIN means no record yet, and any real day compares greater. FillList leaves out players
  // whose day for its list still has this mark, so zero points and no record are different things.
  int32_t day = INT_MIN;
  std::string name, country, head;
  int32_t total = 0;
  int32_t weekDay = INT_MIN, week = 0;
  int32_t monthDay = INT_MIN, month = 0;
};
using Players = std::unordered_map<std::string, Player>;

// A decimal without leading zeros, as the game writes the dated folders.
bool PlainNumber(std::string_view s, int* out) {
  // Four digits at most keep v below 10000, so it cannot overflow. Refusing "07" gives each day a
  // single spelling, and so a single key per user.
  if (s.empty() || s.size() > 4 || (s.size() > 1 && s[0] == '0')) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // A lone "0" gets past the leading-zero test and is refused here.
  if (v == 0) return false;
  *out = v;
  return true;
}

// "Y/M/D/<user id>.json" after the prefix: the day and the user id.
bool ParseRecordKey(std::string_view rest, sys_days* day, std::string* user) {
  std::string_view parts[4];
  // Takes the year, month and day off the front; what is left should be the file name.
  // "2024/3/7/u1.json" gives that day and the user "u1".
  for (int i = 0; i < 3; ++i) {
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    parts[i] = rest.substr(0, slash);
    rest.remove_prefix(slash + 1);
  }
  parts[3] = rest;
  int y, m, d;
  if (!PlainNumber(parts[0], &y) || !PlainNumber(parts[1], &m) || !PlainNumber(parts[2], &d)) return false;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, std::chrono::day{static_cast<unsigned>(d)}};
  // Refuses dates that do not exist, such as 2023/2/30.
  if (!ymd.ok()) return false;
  constexpr std::string_view kExt = ".json";
  // The name must be longer than the extension, so the user id is not empty, and may hold no
  // further slash. The outputs are written after all checks have passed.
  if (parts[3].size() <= kExt.size() || parts[3].substr(parts[3].size() - kExt.size()) != kExt ||
      parts[3].find('/') != std::string_view::npos)
    return false;
  *day = sys_days{ymd};
  *user = std::string(parts[3].substr(0, parts[3].size() - kExt.size()));
  return true;
}

std::string DayText(int32_t day) { return InvariantGeneralTime(sys_days{days{day}}); }

// The member pointers choose which points to rank by and which day field says that a player
// belongs in the list, so one function serves all three.
void FillList(const Players& players, int32_t Player::*points, int32_t Player::*dayOf, size_t top, pb::BillboardInfo* out) {
  // Points at the map's own entries to avoid copying players; the map must not change while this
  // is in use.
  std::vector<const Players::value_type*> ranked;
  ranked.reserve(players.size());
  for (const auto& p : players)
    if (p.second.*dayOf != INT_MIN) ranked.push_back(&p);
  // Highest points first. Equal points are ordered by user id, so the result does not depend on
  // the hash map's order.
  std::sort(ranked.begin(), ranked.end(), [points](const auto* a, const auto* b) {
    if (a->second.*points != b->second.*points) return a->second.*points > b->second.*points;
    return a->first < b->first;
  });
  // With nobody ranked there is no place to read a band's points from.
  if (!ranked.empty()) {
    for (int percent : kBandPercents) {
      // The share is rounded up to a whole place: 5 percent of 250 players is 12.5, and (1250 +
      // 99) / 100 gives place 13. Percentages must not exceed 100, or the index would pass the
      // end.
      const size_t place = std::max<size_t>(1, (ranked.size() * static_cast<size_t>(percent) + 99) / 100);
      pb::BillboardRange* r = out->add_rangelist();
      r->set_percent(percent);
      r->set_point(ranked[place - 1]->second.*points);
    }
  }
  // The list is cut at top, while the bands above are taken from all ranked players.
  for (size_t i = 0; i < ranked.size() && i < top; ++i) {
    const auto& [id, p] = *ranked[i];
    pb::UserInfo* u = out->add_userrecordlist();
    u->set_userid(id);
    u->set_username(p.name);
    u->set_totalpoint(p.total);
    // A player in the total list may have no record in this week or month, and then shows 0.
    u->set_weekpoint(p.weekDay != INT_MIN ? p.week : 0);
    u->set_monthpoint(p.monthDay != INT_MIN ? p.month : 0);
    u->set_datetime(DayText(p.day));
    u->set_country(p.country);
    u->set_head(p.head);
  }
}

}  // namespace

// Returns false when the listing fails. A record that cannot be read or parsed is counted,
// reported and passed over. The store must allow GetBytes from several threads while List is still
// inside its callback.
bool BuildBillboard(ObjectStore& store, const ExportOptions& o, pb::BillboardData* out, ExportStats* stats, std::string* error) {
  const sys_days today = floor<days>(o.now);
  // Weeks start on Monday in UTC. The ISO number of Wednesday is 3, so two days are taken off; for
  // Sunday it is six.
  const sys_days weekStart = today - days{weekday{today}.iso_encoding() - 1};
  const year_month_day todayYmd{today};
  const sys_days monthStart = sys_days{todayYmd.year() / todayYmd.month() / 1};
  const std::string prefix = kRecordPrefix;
  const std::string exportFolder = prefix + "export/";

  Players players;
  ExportStats s;
  // Called from the listing callback's own thread, not from the fetch threads, so the counter
  // needs no lock.
  auto skip = [&](const std::string& key, const std::string& why) {
    ++s.skipped;
    if (o.warn) o.warn(fmt::format("skipped {0}: {1}", key, why));
  };
  struct Fetched {
    sys_days day;
    std::string user, bytes;
    ObjectResult got;
    bool wanted = false;
  };
  std::vector<Fetched> batch;
  std::string why;
  ObjectResult listed = store.List(prefix, [&](std::span<const ObjectEntry> page) {
    // Gives every key of the page a fresh slot at the same index, with wanted false, so nothing
    // carries over from the last page.
    batch.assign(page.size(), {});
    for (size_t i = 0; i < page.size(); ++i) {
      const ObjectEntry& e = page[i];
      Fetched& f = batch[i];
      // These keys share the records' prefix but are not records, so they are passed over without
      // a warning or a count.
      if (e.key.compare(0, exportFolder.size(), exportFolder) == 0) continue;
      if (!ParseRecordKey(std::string_view(e.key).substr(prefix.size()), &f.day, &f.user)) {
        skip(e.key, "not a dated record key");
        continue;
      }
      // Records after the export's day are counted apart, so an export for an earlier time leaves
      // them out of the ranking.
      if (f.day > today) {
        ++s.later;
        continue;
      }
      f.wanted = true;
    }
    // The page's records are read on a few threads; the ranking below stays in key order.
    const unsigned threads = std::max(1u, std::min<unsigned>(o.fetchThreads, static_cast<unsigned>(page.size())));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        // Thread t takes every threads-th slot: of four, thread 1 reads 1, 5, 9 and so on. No two
        // threads write to the same slot, so no lock is needed.
        for (size_t i = t; i < page.size(); i += threads)
          if (batch[i].wanted) batch[i].got = store.GetBytes(page[i].key, &batch[i].bytes);
      });
    // All reads must be finished before the loop below looks at the results.
    for (std::thread& th : pool) th.join();
    for (size_t i = 0; i < page.size(); ++i) {
      Fetched& f = batch[i];
      const std::string& key = page[i].key;
      if (!f.wanted) continue;
      if (!f.got.ok()) {
        skip(key, f.got.message);
        continue;
      }
      auto record = ParseUploadRecord(f.bytes, &why);
      if (!record) {
        skip(key, why);
        continue;
      }
      // Points are stored under the key's user id, so a record that names another user is left
      // out.
      if (record->userId != f.user) {
        skip(key, "its user id is not the one in its key");
        continue;
      }
      ++s.records;
      if (o.progress && s.records % 10000 == 0) o.progress(s.records);
      const int32_t d = static_cast<int32_t>(f.day.time_since_epoch().count());
      Player& p = players[f.user];
      // The day is compared because keys need not come in date order: as text, "2024/10/1" sorts
      // before "2024/9/1".
      if (d > p.day) {
        p.day = d;
        p.name = std::move(record->userName);
        p.country = std::move(record->country);
        p.head = std::move(record->head);
        p.total = record->totalPoint;
      }
      // Week points from before this Monday belong to another week and are ignored. Week and month
      // are tested apart, since a week can begin in the previous month.
      if (f.day >= weekStart && d > p.weekDay) p.weekDay = d, p.week = record->weekPoint;
      if (f.day >= monthStart && d > p.monthDay) p.monthDay = d, p.month = record->monthPoint;
    }
    return true;
  });
  // A partial listing would give wrong places, so out and stats are left untouched.
  if (!listed.ok()) {
    if (error) *error = listed.message;
    return false;
  }
  s.users = players.size();
  FillList(players, &Player::total, &Player::day, o.top, out->mutable_totalbillboard());
  FillList(players, &Player::week, &Player::weekDay, o.top, out->mutable_weekbillboard());
  FillList(players, &Player::month, &Player::monthDay, o.top, out->mutable_monthbillboard());
  out->set_updatetime(FormatIsoTime(o.now));
  if (stats) *stats = s;
  return true;
}

// Takes a date alone, meaning midnight, or a date with a time and an optional fraction and zone.
// Without a zone the time is UTC.
std::optional<system_clock::time_point> ParseIsoTime(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
  // %n reports how many characters were read. Requiring 10 refuses short forms such as "2024-3-7",
  // and makes the substr below start right after the date.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return std::nullopt;
  std::string rest = text.substr(10);
  minutes offset{0};
  if (!rest.empty()) {
    int n = 0;
    if (std::sscanf(rest.c_str(), "T%2d:%2d:%2d%n", &h, &mi, &sec, &n) != 3 || n != 9) return std::nullopt;
    rest = rest.substr(9);
    if (!rest.empty() && rest[0] == '.') {  // fractions of a second are dropped
      size_t i = 1;
      while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i;
      rest = rest.substr(i);
    }
    if (rest == "Z" || rest.empty()) {
    } else if ((rest[0] == '+' || rest[0] == '-') && rest.size() == 6 && rest[3] == ':') {
      int oh = 0, om = 0;
      if (std::sscanf(rest.c_str() + 1, "%2d:%2d", &oh, &om) != 2) return std::nullopt;
      offset = hours{oh} + minutes{om};
      if (rest[0] == '-') offset = -offset;
    } else {
      return std::nullopt;
    }
  }
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Second 60 is let through for leap seconds; the sum below turns it into the start of the next
  // minute.
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 60) return std::nullopt;
  // The offset is how far local time is ahead of UTC, so it is subtracted: 08:00 at +08:00 becomes
  // 00:00 UTC.
  return sys_days{ymd} + hours{h} + minutes{mi} + seconds{sec} - offset;
}

std::string FormatIsoTime(system_clock::time_point t) {
  // floor rounds down before 1970 as well, so the time left after taking off the day is not
  // negative.
  const auto secs = floor<seconds>(t);
  const auto day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss hms{secs - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()), hms.hours().count(), hms.minutes().count(), hms.seconds().count());
}

std::unique_ptr<ObjectStore> OpenStore(const std::string& where, std::string* error) {
  // Anything that does not start with a web scheme is taken as a folder path.
  if (where.rfind("http://", 0) != 0 && where.rfind("https://", 0) != 0) return MakeFolderStore(where);
  const size_t hostStart = where.find("//") + 2;
  const size_t slash = where.find('/', hostStart);
  ObjectStoreSettings s;
  // Everything before the first slash after the host is the endpoint, and the rest names the
  // bucket. With no slash, substr takes the whole text and the bucket stays empty.
  s.endpoint = where.substr(0, slash);
  if (slash != std::string::npos) s.bucket = where.substr(slash + 1);
  while (!s.bucket.empty() && s.bucket.back() == '/') s.bucket.pop_back();
  auto env = [](const char* name) {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  // A bucket given in the address wins over the environment.
  if (s.bucket.empty()) s.bucket = env("LANEBEAT_COS_BUCKET");
  s.region = env("LANEBEAT_COS_REGION");
  s.secretId = env("LANEBEAT_COS_SECRET_ID");
  s.secretKey = env("LANEBEAT_COS_SECRET_KEY");
  s.caFile = env("LANEBEAT_COS_CA_FILE");
  return MakeS3Store(std::move(s), error);
}

std::optional<std::string> ShowBillboard(const std::string& bytes, const std::string& list, const std::optional<ShowPlayer>& player,
                                         std::string* error) {
  const RankingListRule* rule = FindRankingListRule(list);
  if (!rule) {
    if (error) *error = "no list \"" + list + "\" (All, Week or Month)";
    return std::nullopt;
  }
  auto lists = ParseBillboard(bytes);
  if (!lists) {
    if (error) *error = "not a billboard";
    return std::nullopt;
  }
  // The scan has no end check. It relies on every name accepted by FindRankingListRule being in
  // kRankingListTypes, whose order must match the parsed lists.
  size_t index = 0;
  while (kRankingListTypes[index] != list) ++index;
  RankingInfos rows = (*lists)[index];
  RankingInfo self;
  if (player) {
    self.userId = player->userId;
    self.userName = DefaultPlayerName(player->userId);
    // The placed player can push others down, so rows is replaced by the result. The rank fields
    // of self are read for the output below.
    rows = PlaceInRankingList(rows, *rule, player->points, self);
  }
  // The ordered kind keeps keys in the order they are added, so the printed text has a fixed
  // layout.
  nlohmann::ordered_json out;
  out["rows"] = nlohmann::ordered_json::array();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The row's shown number, as the ranking screen sets it.
    nlohmann::ordered_json row;
    // The number is the position in the list counted from 1, not a value stored in the row.
    row["ranking"] = i + 1;
    row["userId"] = rows[i].userId;
    row["userName"] = rows[i].userName;
    // The rule's member pointer picks the points that belong to the chosen list.
    row["points"] = rows[i].*rule->field;
    out["rows"].push_back(std::move(row));
  }
  if (player) {
    out["self"] = {{"ranking", self.ranking}, {"selfranking", self.selfranking}};
  } else {
    out["self"] = nullptr;
  }
  return out.dump();
}

}  // namespace lb::tools
