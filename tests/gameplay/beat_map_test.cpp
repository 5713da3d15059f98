// Beat-map parsing and the timing rules the level derives from it.
#include <gtest/gtest.h>

#include "game/gameplay/beat_map.h"

namespace {

// Checks how beat-map JSON becomes a list of timed entries, and which cuts, lists and timing
// figures follow from it. The parse tests feed text through BeatMap::Parse, which adds a 2000 ms
// lead to each time. The others build lists directly with Map, so their times already contain that
// lead. Kinds reduces a list to its pressKey values in order, which lets a test compare filtering
// and ordering at once.
std::vector<std::string> Kinds(const RhythmList& list) {
  std::vector<std::string> out;
  for (const auto& r : list) out.push_back(r->pressKey);
  return out;
}

// Times are stored as given, in milliseconds, with no lead added; index, style and the vector stay
// zero.
RhythmList Map(std::initializer_list<std::pair<float, const char*>> entries) {
  RhythmList list;
  for (auto [t, k] : entries) list.push_back(std::make_shared<const Rhythm>(t, k, 0, 0, lb::Vector3{}));
  return list;
}

TEST(GameplayBeatMapParse, ReadsNumbersAndNumericTextAlike) {
  auto list = BeatMap::Parse(R"([
    {"time": 0, "pressKey": "light"},
    {"time": "250.5", "pressKey": "heavy", "index": "12", "style": 3},
    {"time": 1e3, "pressKey": "tag02", "index": 12, "other": {"x": [1, 2]}}])");
  // Fatal on a wrong count, since the lines below index the list.
  ASSERT_EQ(list.size(), 3u);
  // File time 0 becomes 2000 because of the lead; 250.5 becomes 2250.5 and 1e3 becomes 3000.
  EXPECT_FLOAT_EQ(list[0]->time, 2000.f);
  EXPECT_FLOAT_EQ(list[1]->time, 2250.5f);
  EXPECT_EQ(list[1]->index, 12);
  EXPECT_EQ(list[1]->style, 3);
  EXPECT_EQ(list[2]->index, 12);
  // A missing style reads as 0, and the unknown nested member "other" is passed over.
  EXPECT_EQ(list[2]->style, 0);
  EXPECT_FLOAT_EQ(list[2]->time, 3000.f);
}

TEST(GameplayBeatMapParse, DropsOnlyALightAtTheTimeOfTheHeavyBeforeIt) {
  struct Case { const char* json; std::vector<std::string> kinds; };
  // In the second case both lights go, so a dropped light does not shield the next one from the
  // heavy. Order matters, "SPheavy" does not count as a heavy, and an unknown kind is kept.
  const Case cases[] = {
      {R"([{"time":5,"pressKey":"heavy"},{"time":5,"pressKey":"light"}])", {"heavy"}},
      {R"([{"time":5,"pressKey":"heavy"},{"time":5,"pressKey":"light"},{"time":5,"pressKey":"light"}])", {"heavy"}},
      {R"([{"time":5,"pressKey":"SPheavy"},{"time":5,"pressKey":"light"}])", {"SPheavy", "light"}},
      {R"([{"time":5,"pressKey":"light"},{"time":5,"pressKey":"heavy"}])", {"light", "heavy"}},
      {R"([{"time":5,"pressKey":"heavy"},{"time":6,"pressKey":"light"}])", {"heavy", "light"}},
      // A dropped entry's index is never read, so a bad one there is no fault.
      {R"([{"time":5,"pressKey":"heavy"},{"time":5,"pressKey":"light","index":"x"}])", {"heavy"}},
      {R"([{"time":5,"pressKey":"wobble"}])", {"wobble"}},
      {R"([])", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Kinds(BeatMap::Parse(c.json)), c.kinds) << c.json;
}

TEST(GameplayBeatMapParse, NamesTheEntryAndTheFault) {
  // entry is the zero-based position of the faulty element, or -1 when the fault concerns the
  // whole text. Only a fragment of the message is compared.
  struct Case { const char* json; int entry; const char* fragment; };
  // Numeric text must be a plain finite number, so a decimal comma and "NaN" are refused.
  // "9999999999" exceeds a 32-bit int and is reported as no integer. Text that breaks off inside
  // the second element still names entry 1.
  const Case cases[] = {
      {R"({"time":1})", -1, "root is not an array"},
      {R"("x")", -1, "root is not an array"},
      {R"([{"time":1,"pressKey":"light"}, 7])", 1, "not an object"},
      {R"([{"time":1,"pressKey":"light"}, []])", 1, "not an object"},
      {R"([{"pressKey":"light"}])", 0, "\"time\" is missing"},
      {R"([{"time":1,"pressKey":"light"},{"time":2}])", 1, "\"pressKey\" is missing"},
      {R"([{"time":"1,5","pressKey":"light"}])", 0, "\"time\" is not a number"},
      {R"([{"time":"NaN","pressKey":"light"}])", 0, "\"time\" is not a number"},
      {R"([{"time":true,"pressKey":"light"}])", 0, "\"time\" is not a number"},
      {R"([{"time":1,"pressKey":"light","index":1.5}])", 0, "\"index\" is not an integer"},
      {R"([{"time":1,"pressKey":"light","style":"9999999999"}])", 0, "\"style\" is not an integer"},
      {R"([{"time":1,"pressKey":3}])", 0, "\"pressKey\" is not a string"},
      {R"([{"time":1,"pressKey":"light"},{"time":2,"pressKey":)", 1, "not JSON"},
      {"", -1, "not JSON"},
  };
  for (const auto& c : cases) {
    try {
      BeatMap::Parse(c.json);
      // Reached only when Parse accepts the text; it is non-fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "parsed: " << c.json;
    } catch (const BeatMapError& e) {
      EXPECT_EQ(e.entry(), c.entry) << c.json;
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

TEST(GameplayBeatMapTrialCut, KeepsOrderTimesFifteenPlusThirtySeconds) {
  // The limit is inclusive and applies to times with the lead: order 0 ends at 30000, so 30001 is
  // dropped. Order 1 ends at 45000 and order 2 at 60000.
  auto list = Map({{30000, "light"}, {30001, "light"}, {45000, "light"}, {60000, "light"}, {90000, "light"}});
  EXPECT_EQ(BeatMap::TrialCut(list, 0).size(), 1u);  // file time 28000 stays, 28001 goes
  EXPECT_EQ(BeatMap::TrialCut(list, 1).size(), 3u);
  EXPECT_EQ(BeatMap::TrialCut(list, 2).size(), 4u);
  // The formula would give 75 s here, yet the entry at 90 s stays: order 3 is not cut.
  EXPECT_EQ(BeatMap::TrialCut(list, 3).size(), 5u);
}

TEST(GameplayBeatMapLists, JumpRhythmsLeaveOutLongEndsOnly) {
  auto list = Map({{2000, "light"}, {2100, "tag01"}, {2200, "tag02"}, {2300, "startHigh"}, {2400, "tag03"},
                   {2500, "tag04"}, {2600, "endHigh"}, {2700, "odd"}});
  // "tag02" and "tag04" close a hold and have no landing of their own; "startHigh", "endHigh" and
  // an unknown kind remain.
  EXPECT_EQ(Kinds(BeatMap::JumpRhythms(list)),
            (std::vector<std::string>{"light", "tag01", "startHigh", "tag03", "endHigh", "odd"}));
  EXPECT_EQ(BeatMap::JumpRhythms(list)[0], list[0]);  // shared, not copied
}

TEST(GameplayBeatMapLists, HandleRhythmsCutsAt31SecondsAndADanglingLongStart) {
  auto list = Map({{30000, "light"}, {30500, "tag01"}, {31500, "tag02"}});
  auto kept = BeatMap::HandleRhythms(list);
  // 31500 lies past the cut, which leaves "tag01" without its end, so that goes as well. The input
  // list keeps its three entries.
  EXPECT_EQ(Kinds(kept), (std::vector<std::string>{"light"}));
  EXPECT_EQ(list.size(), 3u);
  // Here nothing is left after the cut, and an empty result is an error.
  EXPECT_THROW(BeatMap::HandleRhythms(Map({{30500, "tag01"}})), BeatMapError);
  EXPECT_THROW(BeatMap::HandleRhythms(Map({{40000, "light"}})), BeatMapError);
}

TEST(GameplayBeatMapTiming, TightestLandingGap) {
  struct Case { RhythmList map; float gap; };
  // After "tag01" the gap is measured from the hold's end, 4300 - 4000 = 300. The 300 after a
  // "tag04" does not count, which leaves 400. 100000 is the result when no gap qualifies. In the
  // marker case 2700 - 2000.5 = 699.5.
  const Case cases[] = {
      {Map({{2000, "light"}, {2500, "light"}, {3500, "light"}}), 500},
      {Map({{2000, "light"}, {2400, "tag01"}, {4000, "tag02"}, {4300, "light"}}), 300},
      {Map({{2000, "light"}, {2400, "tag03"}, {4000, "tag04"}, {4300, "light"}}), 400},
      {Map({{2000, "light"}, {2000, "light"}}), 100000},
      {Map({{2000, "light"}}), 100000},
      {Map({}), 100000},
      // Gaps of 1 ms or less never count, markers are stepped over.
      {Map({{2000, "light"}, {2000.5f, "light"}, {2600, "startHigh"}, {2700, "light"}}), 699.5f},
      // Trailing long starts must not run past the end.
      {Map({{2000, "light"}, {2800, "tag01"}, {2900, "tag01"}}), 800},
  };
  // The index is printed because a case has no text of its own to name it.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_FLOAT_EQ(BeatMap::MinTimeCount(cases[i].map), cases[i].gap) << i;
}

TEST(GameplayBeatMapTiming, SpeedAndMaxPoint) {
  auto t = BeatMap::TimingOf(Map({{2000, "light"}, {2500, "light"}, {3500, "light"}}));
  // The figures are in seconds: the smallest gap of 500 ms gives 0.5, and the last entry at 3500
  // ms gives 3.5.
  EXPECT_FLOAT_EQ(t.mintime, 0.5f);
  EXPECT_FLOAT_EQ(t.min_speed, 24.f);
  EXPECT_FLOAT_EQ(t.newPlayerBacktime, 0.5f);
  EXPECT_FLOAT_EQ(t.time, 3.5f);
  // Three plain landings at 10 points each.
  EXPECT_EQ(t.max_total_point, 30);
  // With no usable gap the 100000 ms default comes through as 100 s.
  EXPECT_FLOAT_EQ(BeatMap::TimingOf(Map({{2000, "light"}, {2000, "light"}})).mintime, 100.f);
}

TEST(GameplayBeatMapTiming, MaxPointOfLongTiles) {
  // min_speed 24, mintime 0.5: a hold of 2.15 s gives x = 2.5 -> 30 points.
  RhythmList map;
  // Ten plain tiles are worth 100, so whatever a total below has above 100 belongs to the long
  // tile.
  for (int i = 0; i < 10; ++i) map.push_back(std::make_shared<const Rhythm>(2000.f + i * 500.f, "light", 0, 0, lb::Vector3{}));
  // Works on a copy of the ten tiles, so the calls do not add up. The long tile starts at 8000,
  // after the last plain one at 6500.
  auto withLong = [&](float holdMs, const char* start, const char* end) {
    RhythmList m = map;
    m.push_back(std::make_shared<const Rhythm>(8000.f, start, 0, 0, lb::Vector3{}));
    m.push_back(std::make_shared<const Rhythm>(8000.f + holdMs, end, 0, 0, lb::Vector3{}));
    return BeatMap::MaxTotalPoint(m, 24.f, 0.5f);
  };
  EXPECT_EQ(withLong(2150, "tag01", "tag02"), 130);
  EXPECT_EQ(withLong(2150, "tag03", "tag04"), 130);
  EXPECT_EQ(withLong(1300, "tag01", "tag02"), 120);  // x = 0.8 < 1
  EXPECT_EQ(withLong(1200, "tag01", "tag02"), 110);  // too short: a plain tile
  EXPECT_EQ(withLong(2150, "tag01", "tag04"), 110);  // no matching end: a plain tile
  // Height markers, unknown kinds and an end without its start earn nothing.
  EXPECT_EQ(BeatMap::MaxTotalPoint(Map({{2000, "startHigh"}, {2000, "odd"}, {2000, "tag02"}}), 24.f, 0.5f), 0);
}

TEST(GameplayBeatMapTiming, ComparerOrdersByTimeOnly) {
  Rhythm a(1, "light", 0, 0, {}), b(2, "heavy", 0, 0, {}), c(1, "heavy", 5, 5, {});
  EXPECT_LT(RhythmComparer::Compare(a, b), 0);
  EXPECT_GT(RhythmComparer::Compare(b, a), 0);
  // Kind, index and style differ here, yet equal times compare as equal.
  EXPECT_EQ(RhythmComparer::Compare(a, c), 0);
}

}  // namespace
