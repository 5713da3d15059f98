/*
 * Turns a remote configuration text into a song order in two independent steps. Read takes one
 * key's value out of the JSON, and Parse splits such a value into a mark and a cleaned list.
 * Neither keeps state, and bad JSON is reported through the Answer instead of an exception.
 */
#include "game/flow/remote_music_list.h"

#include <cctype>
#include <vector>

#include <nlohmann/json.hpp>

namespace RemoteMusicList {
namespace {

// Bytes are cast to unsigned char because isspace is undefined for negative values, which UTF-8
// text can produce.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Keeps empty pieces and ends by adding the last one, so the result has at least one piece and
// Parse may call front() even for an empty text.
std::vector<std::string> SplitOrder(const std::string& str) {
  static const std::string wide = "\xEF\xBC\x8C";
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < str.size();) {
    if (str[i] == ',' || str[i] == '.') {
      out.push_back(cur);
      cur.clear();
      ++i;
    } else if (str.compare(i, wide.size(), wide) == 0) {
      out.push_back(cur);
      cur.clear();
      // The full-width comma takes several bytes, so the whole sequence is skipped.
      i += wide.size();
    } else {
      cur += str[i++];
    }
  }
  out.push_back(cur);
  return out;
}

}  // namespace

Answer Read(const std::string& text, const std::string& key, std::string& value) {
  if (Trim(text).empty()) return Answer::Empty;
  // With exceptions turned off, broken JSON gives a discarded value, which is not an object and so
  // ends as NotAnObject. value is left untouched unless the answer is Value.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return Answer::NotAnObject;
  const auto it = j.find(key);
  if (it == j.end()) return Answer::Missing;
  // Any valid JSON dumps: invalid UTF-8 in a text is replaced rather than thrown on.
  value = it->is_string() ? it->get<std::string>() : it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return Answer::Value;
}

Order Parse(const std::string& str) {
  const std::vector<std::string> pieces = SplitOrder(str);
  Order order;
  order.mark = pieces.front();
  // "US,12345abc,99.67890" gives the mark "US" and the list "12345,67890". The first piece goes
  // through this loop too, so one of five or more characters is both the mark and a list entry.
  for (const std::string& p : pieces) {
    const std::string t = Trim(p);
    if (t.size() <= 4) continue;
    if (!order.list.empty()) order.list += ",";
    order.list += t.substr(0, 5);
  }
  return order;
}

}  // namespace RemoteMusicList
