/*
 * Turns beat-map JSON into a list of shared, immutable entries and derives the level's numbers
 * from that list. Parse tries the simdjson pass first; when that declines the text, the streaming
 * Reader runs over it from the start and either accepts it or throws a BeatMapError. Both paths
 * add the lead-in to entry times, so the cuts and gaps further down work in level-clock
 * milliseconds. TimingOf needs the tightest gap first, because track speed and top score both
 * follow from it.
 */
#include "game/gameplay/beat_map.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

// The base class is built before the members, so the message reads reason before reason_ takes it
// over. Entry 3 with reason "x" gives what() "entry 3: x" and reason() "x".
BeatMapError::BeatMapError(int entry, std::string reason)
    : std::runtime_error(entry >= 0 ? fmt::format("entry {0}: {1}", entry, reason) : reason),
      entry_(entry),
      reason_(std::move(reason)) {}

namespace BeatMap {
namespace {

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The text of one scalar member, as the file wrote it; kind tells strings from numbers.
struct Member {
  // Absent is the state at the start of each entry; it lets a missing index or style default to 0
  // while a missing time or pressKey is an error.
  enum class Kind { Absent, Number, String, Other } kind = Kind::Absent;
  std::string text;
  void Set(Kind k, std::string t) { kind = k; text = std::move(t); }
};

// from_chars takes neither leading blanks nor a plus sign, so both go first. The end check refuses
// trailing text such as "12ms", and isfinite refuses "inf" and "nan", which from_chars accepts.
std::optional<float> ParseFloat(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Whole numbers only: "3.0" stops at the point and fails the end check, and a value beyond 32 bits
// fails through ec.
std::optional<int32_t> ParseInt(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Streams the text once (no document tree): beat maps run to tens of thousands of entries.
class Reader {
public:
  using json = nlohmann::json;
  RhythmList out;

  bool null() { return Scalar(Member::Kind::Other, "null"); }
  bool boolean(bool v) { return Scalar(Member::Kind::Other, v ? "true" : "false"); }
  bool number_integer(json::number_integer_t v) { return Scalar(Member::Kind::Number, std::to_string(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return Scalar(Member::Kind::Number, std::to_string(v)); }
  // Keeps the digits as written, so ParseFloat converts the source text and an error can quote it.
  bool number_float(json::number_float_t, const std::string& s) { return Scalar(Member::Kind::Number, s); }
  bool string(std::string& v) { return Scalar(Member::Kind::String, std::move(v)); }
  bool binary(json::binary_t&) { return Scalar(Member::Kind::Other, ""); }

  // depth_ is 0 outside the root, 1 between entries, 2 among an entry's members and higher inside
  // nested values. A nested value marks its member as Other; what it contains is then ignored.
  bool start_object(std::size_t) {
    if (depth_ == 0) throw BeatMapError(-1, "the root is not an array");
    if (depth_ == 1) {
      time_ = key_ = index_ = style_ = Member{};
    } else if (depth_ == 2) {
      Scalar(Member::Kind::Other, "");
    }
    ++depth_;
    return true;
  }
  bool end_object() {
    --depth_;
    if (depth_ == 1) FinishEntry();
    return true;
  }
  bool start_array(std::size_t) {
    if (depth_ == 1) throw BeatMapError(element_, "the entry is not an object");
    if (depth_ == 2) Scalar(Member::Kind::Other, "");
    ++depth_;
    return true;
  }
  bool end_array() {
    --depth_;
    if (depth_ == 1) ++element_;
    return true;
  }
  bool key(std::string& k) {
    // Unknown names select no slot, so their values are dropped. A repeated name selects the same
    // slot again and the last value wins, as in ParseFast.
    if (depth_ == 2) current_ = k == "time" ? &time_ : k == "pressKey" ? &key_ : k == "index" ? &index_ : k == "style" ? &style_ : nullptr;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // Throwing here, rather than returning false, is what lets ParseReference ignore the result of
    // sax_parse.
    throw BeatMapError(depth_ >= 2 ? element_ : -1, fmt::format("not JSON: {0}", ex.what()));
  }

private:
  bool Scalar(Member::Kind kind, std::string text) {
    if (depth_ == 0) throw BeatMapError(-1, "the root is not an array");
    if (depth_ == 1) throw BeatMapError(element_, "the entry is not an object");
    if (depth_ == 2 && current_) current_->Set(kind, std::move(text));
    if (depth_ == 2) current_ = nullptr;
    return true;
  }

  // Quoted integers count as integers, so 3 and "3" read alike; 2.5 is refused.
  int32_t IntMember(const Member& m, const char* name) const {
    if (m.kind == Member::Kind::Absent) return 0;
    std::optional<int32_t> v;
    if (m.kind == Member::Kind::Number || m.kind == Member::Kind::String) v = ParseInt(m.text);
    if (!v) throw BeatMapError(element_, fmt::format("\"{0}\" is not an integer: {1}", name, m.text));
    return *v;
  }

  // Runs when an entry's closing brace brings the depth back to 1, so members may come in whatever
  // order the text has them. A time of 1500 is stored as 3500 with the lead-in.
  void FinishEntry() {
    if (time_.kind == Member::Kind::Absent) throw BeatMapError(element_, "\"time\" is missing");
    if (key_.kind == Member::Kind::Absent) throw BeatMapError(element_, "\"pressKey\" is missing");
    std::optional<float> t;
    if (time_.kind == Member::Kind::Number || time_.kind == Member::Kind::String) t = ParseFloat(time_.text);
    if (!t) throw BeatMapError(element_, fmt::format("\"time\" is not a number: {0}", time_.text));
    if (key_.kind != Member::Kind::String) throw BeatMapError(element_, fmt::format("\"pressKey\" is not a string: {0}", key_.text));
    const float time = *t + LeadInMs;
    if (previous_ && time == previous_->time && key_.text == PressKey::Light && previous_->pressKey == PressKey::Heavy) {
      // A dropped entry still counts, which keeps error numbers equal to positions in the file's
      // array. previous_ stays on the heavy, so a second light at that time is dropped too.
      ++element_;
      return;
    }
    auto entry = std::make_shared<const Rhythm>(time, std::move(key_.text), IntMember(index_, "index"),
                                                IntMember(style_, "style"), lb::Vector3{});
    previous_ = entry.get();
    out.push_back(std::move(entry));
    ++element_;
  }

  int depth_ = 0;
  int element_ = 0;
  Member time_, key_, index_, style_;
  Member* current_ = nullptr;
  // Points at an entry owned by out; growth of the list moves the shared pointers, not the
  // entries.
  const Rhythm* previous_ = nullptr;
};

// The fast path: simdjson validates and indexes the whole text in one pass. Anything it
// does not accept as a good beat map goes to the streaming Reader above, which is the
// reference for what is accepted and words the error.
std::optional<RhythmList> ParseFast(std::string_view json) {
  namespace dom = simdjson::dom;
  // Reused by later calls on the same thread. The document lives in the parser's memory until its
  // next parse, so entries copy their strings out of it.
  thread_local dom::parser parser;
  dom::element doc;
  // simdjson reads past the end of its input; the true lets it copy the text into a padded buffer
  // first.
  if (parser.parse(json.data(), json.size(), true).get(doc)) return std::nullopt;
  dom::array array;
  if (doc.get_array().get(array)) return std::nullopt;
  RhythmList out;
  out.reserve(array.size());
  const Rhythm* previous = nullptr;
  for (dom::element element : array) {
    dom::object object;
    if (element.get_object().get(object)) return std::nullopt;
    dom::element time, key, index, style;
    // An element that was never assigned must not be read, so these flags decide whether each one
    // may be touched.
    bool hasTime = false, hasKey = false, hasIndex = false, hasStyle = false;
    for (dom::key_value_pair field : object) {
      if (field.key == "time") { time = field.value; hasTime = true; }
      else if (field.key == "pressKey") { key = field.value; hasKey = true; }
      else if (field.key == "index") { index = field.value; hasIndex = true; }
      else if (field.key == "style") { style = field.value; hasStyle = true; }
    }
    if (!hasTime || !hasKey || !key.is_string()) return std::nullopt;
    std::optional<float> t;
    // Types not listed, such as integers too large for int64, leave t empty and send the text to
    // the Reader.
    switch (time.type()) {
      case dom::element_type::INT64: t = static_cast<float>(int64_t(time)); break;
      case dom::element_type::DOUBLE: t = static_cast<float>(double(time)); break;
      case dom::element_type::STRING: t = ParseFloat(std::string_view(time)); break;
      default: break;
    }
    if (!t || !std::isfinite(*t)) return std::nullopt;
    const float levelTime = *t + LeadInMs;
    const std::string_view kind(key);
    if (previous && levelTime == previous->time && kind == PressKey::Light && previous->pressKey == PressKey::Heavy) continue;
    auto intOf = [](bool has, dom::element e) -> std::optional<int32_t> {
      if (!has) return 0;
      if (e.type() == dom::element_type::INT64) {
        const int64_t v = int64_t(e);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
        return static_cast<int32_t>(v);
      }
      if (e.type() == dom::element_type::STRING) return ParseInt(std::string_view(e));
      return std::nullopt;
    };
    const auto idx = intOf(hasIndex, index), se = intOf(hasStyle, style);
    if (!idx || !se) return std::nullopt;
    auto entry = std::make_shared<const Rhythm>(levelTime, std::string(kind), *idx, *se, lb::Vector3{});
    previous = entry.get();
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace

// Holds come in pairs: "tag01" closes with "tag02" and "tag03" with "tag04".
bool IsLongStart(const std::string& k) { return k == PressKey::Tag01 || k == PressKey::Tag03; }
bool IsLongEnd(const std::string& k) { return k == PressKey::Tag02 || k == PressKey::Tag04; }
bool IsMarker(const std::string& k) { return k == PressKey::StartHigh || k == PressKey::EndHigh; }
bool IsKnownKind(const std::string& k) {
  return k == PressKey::Light || k == PressKey::Heavy || k == PressKey::SPheavy || IsLongStart(k) || IsLongEnd(k) || IsMarker(k);
}

bool IsLandingKind(const std::string& k) {
  return k == PressKey::Light || k == PressKey::Heavy || k == PressKey::SPheavy || IsLongStart(k);
}

RhythmList Parse(std::string_view json) {
  if (auto fast = ParseFast(json)) return std::move(*fast);
  return ParseReference(json);
}

RhythmList ParseReference(std::string_view json) {
  Reader reader;
  nlohmann::json::sax_parse(json.begin(), json.end(), &reader);
  return std::move(reader.out);
}

// The limit is inclusive and compared with lead-in times: order 0 stops at 30000, which is 28 s as
// written in the file; order 2 stops at 60000.
RhythmList TrialCut(const RhythmList& rhythms, int orderNumber) {
  if (orderNumber >= 3) return rhythms;
  const float limit = static_cast<float>(orderNumber * 15000 + 30000);
  RhythmList kept;
  kept.reserve(rhythms.size());
  for (const auto& r : rhythms)
    if (r->time <= limit) kept.push_back(r);
  return kept;
}

// Entries are shared with the input list, but positions shift after each removed hold end, so an
// index into one list does not fit the other.
RhythmList JumpRhythms(const RhythmList& rhythms) {
  RhythmList jumps;
  jumps.reserve(rhythms.size());
  for (const auto& r : rhythms)
    if (!IsLongEnd(r->pressKey)) jumps.push_back(r);
  return jumps;
}

// Stops at the first entry past the limit, so it relies on entries being in time order.
RhythmList HandleRhythms(const RhythmList& rhythms) {
  RhythmList kept;
  for (const auto& r : rhythms) {
    if (r->time > 31000.f) break;
    kept.push_back(r);
  }
  if (!kept.empty() && IsLongStart(kept.back()->pressKey)) kept.pop_back();
  if (kept.empty()) throw BeatMapError(-1, "no entry in the first 31 seconds");
  return kept;
}

// k stands on the point being left and i on the next entry that is neither marker nor hold end.
// With "tag01" at 1000, "tag02" at 1800 and a light at 2200, the start pair gives 800, then the
// walk moves k to the "tag02" and finds 400. A "tag03" hold is measured from its start.
float MinTimeCount(const RhythmList& r) {
  const size_t n = r.size();
  // A map of one entry has no gap; the start pair is taken whatever its kinds.
  float best = 100000.f;
  if (n >= 2 && r[1]->time - r[0]->time >= 1.f) best = r[1]->time - r[0]->time;
  size_t k = 0;
  while (n > 0 && k < n - 1) {
    // A "tag01" hold is left at its "tag02", so its gap is measured from there.
    while (k < n && r[k]->pressKey == PressKey::Tag01) ++k;
    if (k >= n) break;
    size_t i = k + 1;
    while (i < n && (IsMarker(r[i]->pressKey) || IsLongEnd(r[i]->pressKey))) ++i;
    if (i < n) {
      const float d = r[i]->time - r[k]->time;
      if (std::fabs(d) > 0.001f && d > 1.f && d <= best) best = d;
    }
    k = i;
  }
  return best;
}

// Plain kinds give 10 and holds score by length. With mintime 0.4, speed 30 and height 6, a 0.8 s
// hold gives (24 - 9) / 6 - 2 = 0.5, so 10 points; a 2 s hold gives 6.5, then x = 5 - 1.8 = 3.2,
// so 3 * 10 + 10 = 40.
int32_t MaxTotalPoint(const RhythmList& rhythms, float min_speed, float mintime, float sliderHeight) {
  int64_t sum = 0;
  const size_t n = rhythms.size();
  for (size_t k = 0; k < n; ++k) {
    const std::string& key = rhythms[k]->pressKey;
    if (key == PressKey::Light || key == PressKey::Heavy || key == PressKey::SPheavy) {
      sum += 10;
    } else if (IsLongStart(key)) {
      const char* endKey = key == PressKey::Tag01 ? PressKey::Tag02 : PressKey::Tag04;
      // A hold with no matching end keeps its own start as the end; its length is then 0 and it
      // scores as a short one.
      float end = rhythms[k]->time;
      for (size_t j = k; j < n; ++j)
        if (rhythms[j]->pressKey == endKey) { end = rhythms[j]->time; break; }
      const float dur = (end - rhythms[k]->time) / 1000.f;
      if ((min_speed * dur - 1.5f * sliderHeight) / 6.f - 2.f <= 1.5f) {
        sum += 10;
      } else {
        const float x = dur / mintime - 1.8f;
        sum += x < 1.f ? 20 : static_cast<int64_t>(std::trunc(x)) * 10 + 10;
      }
    }
    // The 64-bit sum is capped before it could be narrowed out of range.
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(sum);
}

// The track covers two slider widths in the tightest gap: 400 ms and width 6 give 2 * 6 / 0.4 = 30
// units/s. With no usable gap mintime is 100 s and the speed falls to 0.12.
Timing TimingOf(const RhythmList& rhythms, float sliderWidth, float sliderHeight) {
  if (rhythms.empty()) throw BeatMapError(-1, "no entry to play");
  Timing t;
  t.mintime = MinTimeCount(rhythms) / 1000.f;
  t.newPlayerBacktime = sliderWidth / (sliderWidth / t.mintime);
  t.min_speed = 2.f * sliderWidth / t.mintime;
  t.max_total_point = MaxTotalPoint(rhythms, t.min_speed, t.mintime, sliderHeight);
  t.time = rhythms.back()->time / 1000.f;
  return t;
}

// The cut comes before the timing, so gap, speed and score reflect only the entries a trial plays.
Timing TimingOfText(std::string_view json, int orderNumber) {
  return TimingOf(TrialCut(Parse(json), orderNumber));
}

}  // namespace BeatMap
