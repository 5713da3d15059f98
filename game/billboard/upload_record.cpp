/*
 * Turns an upload record into JSON text and back, and a UTC time into its text form and back.
 * Writer and parser spell out the same eight member names separately, so renaming one means
 * changing both. ParseUploadRecord stops at the first bad member and reports it through the empty
 * result and the optional error text.
 */
#include "game/billboard/upload_record.h"

#include <cstdio>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

std::string WriteUploadRecord(const UploadRecord& r) {
  // ordered_json keeps the order of insertion; the plain json type would sort the members by name.
  nlohmann::ordered_json j;
  j["userId"] = r.userId;
  j["userName"] = r.userName;
  j["totalPoint"] = r.totalPoint;
  j["weekPoint"] = r.weekPoint;
  j["monthPoint"] = r.monthPoint;
  j["date"] = r.date;
  j["country"] = r.country;
  j["head"] = r.head;
  return j.dump() + "\n";
}

std::optional<UploadRecord> ParseUploadRecord(std::string_view text, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<UploadRecord> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // With exceptions turned off, malformed text yields a discarded value, which the is_object test
  // refuses as well.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return fail("not a JSON object");
  UploadRecord r;
  for (auto [name, into] : {std::pair{"userId", &r.userId}, {"userName", &r.userName}, {"date", &r.date},
                            {"country", &r.country}, {"head", &r.head}}) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_string()) return fail(fmt::format("\"{0}\" is not a string", name));
    *into = it->get<std::string>();
  }
  for (auto [name, into] : {std::pair{"totalPoint", &r.totalPoint}, {"weekPoint", &r.weekPoint}, {"monthPoint", &r.monthPoint}}) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_number_integer()) return fail(fmt::format("\"{0}\" is not a whole number", name));
    // Read at 64 bits first, so that 3000000000 is refused rather than wrapped into an int32_t.
    const auto v = it->get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return fail(fmt::format("\"{0}\" is out of range", name));
    *into = static_cast<int32_t>(v);
  }
  if (r.userId.empty()) return fail("no \"userId\"");
  return r;
}

std::string InvariantGeneralTime(std::chrono::system_clock::time_point t) {
  // Floor, not truncation, keeps the time of day from going negative before 1970: half a second
  // before the epoch becomes 12/31/1969 23:59:59.
  const auto secs = std::chrono::floor<std::chrono::seconds>(t);
  const auto day = std::chrono::floor<std::chrono::days>(secs);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss hms{secs - day};
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     static_cast<int>(ymd.year()), hms.hours().count(), hms.minutes().count(), hms.seconds().count());
}

std::optional<std::chrono::system_clock::time_point> ParseInvariantGeneralTime(std::string_view text) {
  unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
  int y = 0, used = 0;
  const std::string t(text);
  // The widths are upper limits, so "1/2/2024 3:04:05" is read too. %n stores how many characters
  // were used, which makes any trailing text fail.
  if (std::sscanf(t.c_str(), "%2u/%2u/%4d %2u:%2u:%2u%n", &mo, &d, &y, &h, &mi, &s, &used) != 6 || used != static_cast<int>(t.size()))
    return std::nullopt;
  // The clock holds about 1678 to 2262: a year past that would overflow it.
  if (y < 1900 || y > 2200) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{mo}, std::chrono::day{d}};
  // ok() refuses days the month lacks, such as 02/30.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return std::chrono::sys_days{ymd} + std::chrono::hours{h} + std::chrono::minutes{mi} + std::chrono::seconds{s};
}
