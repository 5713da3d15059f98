/*
 * Builds the tile list in passes: candidates on beats and their subdivisions, thinning by priority
 * to the minimum gap, a tile kind for each survivor, then markers around the loudest stretch.
 * Short holds are turned into plain tiles after that, which can erase entries, so landings are
 * numbered last. Times are seconds until an entry is made, then milliseconds.
 */
#include "tools/mysongs/song_beatmap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "game/gameplay/beat_map.h"

namespace lb::mysongs {
namespace {

// Priority decides which notes survive the thinning, strength which survivors are heavy. Beats
// score 1 to 2.5 and off-beat points at most 1.
struct Candidate {
  double sec = 0;
  double priority = 0;
  double strength = 0;  // of the onset heard there, 0 when none
  bool downbeat = false;
};

// Needs onsets sorted by time. Both window ends count, a tie keeps the earlier onset, and null
// means none; the pointer refers into a.onsets.
const Onset* StrongestNear(const Analysis& a, double t, double reach) {
  auto it = std::lower_bound(a.onsets.begin(), a.onsets.end(), t - reach,
                             [](const Onset& o, double x) { return o.sec < x; });
  const Onset* best = nullptr;
  for (; it != a.onsets.end() && it->sec <= t + reach; ++it)
    if (!best || it->strength > best->strength) best = &*it;
  return best;
}

// Tries each of the four offsets and sums, over every fourth beat, the level above the silence
// floor plus up to 20 for an onset within 50 ms. The highest sum wins, the lower offset on a tie.
int DownbeatPhase(const Analysis& a) {
  double best = -1e18;
  int phase = 0;
  for (int p = 0; p < 4; ++p) {
    double score = 0;
    for (size_t i = size_t(p); i < a.beats.size(); i += 4) {
      const Onset* o = StrongestNear(a, a.beats[i], 0.05);
      score += (a.EnergyAt(a.beats[i]) - a.silenceDb) + (o ? 20.0 * o->strength : 0.0);
    }
    if (score > best) best = score, phase = p;
  }
  return phase;
}

// The range includes from but not to, and an empty or reversed one gives false.
bool OnsetBetween(const Analysis& a, double from, double to, double minStrength) {
  auto it = std::lower_bound(a.onsets.begin(), a.onsets.end(), from,
                             [](const Onset& o, double x) { return o.sec < x; });
  for (; it != a.onsets.end() && it->sec < to; ++it)
    if (it->strength >= minStrength) return true;
  return false;
}

// Held: the sound stays up over the gap instead of dying away into silence.
bool Sustained(const Analysis& a, double from, double to) {
  // Samples once per hop, so hopSec must be above zero for t to advance. The nine tenths are
  // whole-number arithmetic: of 15 samples, 13 must be up.
  int total = 0, up = 0;
  for (double t = from; t < to; t += a.hopSec, ++total)
    if (a.EnergyAt(t) > a.silenceDb + 10.f) ++up;
  return total > 0 && up >= total * 9 / 10;
}

// Rounds to a tenth of a millisecond: 1.23456 s becomes 1234.6.
double RoundMs(double sec) { return std::round(sec * 10000.0) / 10.0; }

bool IsLanding(const std::string& k) { return k != "tag02" && k != "startHigh" && k != "endHigh"; }

float TightestGap(const std::vector<lb::synth::BeatEntry>& entries) {
  RhythmList list;
  for (const auto& e : entries)
    list.push_back(std::make_shared<const Rhythm>(float(e.timeMs + BeatMap::LeadInMs), e.pressKey, e.index, 0,
                                                  lb::Vector3{}));
  return BeatMap::MinTimeCount(list);
}

// The level builds a hold shorter than 2.5 tightest gaps as a plain tile; say so in the map
// instead. Dropping a hold can only widen the tightest gap, so this settles in a few rounds.
void HoldsTheLevelCanRide(std::vector<lb::synth::BeatEntry>& out) {
  for (int round = 0; round < 8; ++round) {
    const double mintime = TightestGap(out);
    bool changed = false;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
      if (out[i].pressKey != "tag01") continue;
      // The end need not be the next entry, since startHigh or endHigh may lie between.
      size_t end = i + 1;
      while (end < out.size() && out[end].pressKey != "tag02") ++end;
      // Slightly stricter than the level's 2.5: with a tightest gap of 200 ms, a hold must last
      // more than 520 ms to stay.
      if (end < out.size() && out[end].timeMs - out[i].timeMs > 2.6 * mintime) continue;
      out[i].pressKey = "light";
      if (end < out.size()) out.erase(out.begin() + long(end));
      changed = true;
    }
    if (!changed) return;
  }
}

}  // namespace

// Matches exact lower-case names; on failure out is left untouched.
bool ParseLevel(const std::string& text, Level& out) {
  static const std::pair<const char*, Level> names[] = {
      {"easy", Level::Easy}, {"normal", Level::Normal}, {"hard", Level::Hard}, {"crazy", Level::Crazy}};
  for (auto& [n, l] : names)
    if (text == n) return out = l, true;
  return false;
}

LevelRule RuleOf(Level level) {
  switch (level) {
    // One subdivision means the off-beat loop never runs, and no rank reaches 2.0 anyway.
    case Level::Easy: return {1, 450, 2.0};  // beats only
    case Level::Normal: return {2, 300, 0.5};
    case Level::Hard: return {4, 200, 0.3};
    case Level::Crazy: return {4, 140, 0.15};
  }
  return {2, 300, 0.6};
}

std::vector<lb::synth::BeatEntry> MakeImportedBeatMap(const Analysis& a, Level level) {
  const LevelRule rule = RuleOf(level);
  const double floorSec = rule.floorMs / 1000.0;
  // This also guarantees the last beat a predecessor, which the spacing below reads.
  if (a.beats.size() < 4) return {};
  const int phase = DownbeatPhase(a);

  std::vector<Candidate> cands;
  for (size_t i = 0; i < a.beats.size(); ++i) {
    const double t = a.beats[i];
    // The last beat has no successor, so it repeats the previous interval: after 10.0 and 10.5,
    // next is 11.0.
    const double next = i + 1 < a.beats.size() ? a.beats[i + 1] : t + (t - a.beats[i - 1]);
    const double spacing = (next - t) / rule.subdivisions;
    // A beat with nothing struck on it is a held or quiet moment, not a tile.
    if (const Onset* o = StrongestNear(a, t, std::min(0.06, spacing * 0.35)); o && a.Audible(t)) {
      const bool down = int(i) % 4 == phase;
      cands.push_back({t, 1.0 + o->strength + (down ? 0.5 : 0), o->strength, down});
    }
    for (int k = 1; k < rule.subdivisions; ++k) {
      double g = t + spacing * k;
      // The reach stays below half the spacing, so one onset cannot serve two neighbouring points:
      // at 0.125 s spacing it is about 0.044 s.
      const Onset* o = StrongestNear(a, g, std::min(0.06, spacing * 0.35));
      if (!o || o->strength < rule.onsetRank || g >= a.lengthSec) continue;
      // The grid point, unless the onset confirms it closely: then where it is heard.
      if (std::abs(o->sec - g) <= 0.03) g = o->sec;
      cands.push_back({g, o->strength, o->strength, false});
    }
  }

  // Strongest first, so the floor thins out the weak notes, never the beat.
  std::sort(cands.begin(), cands.end(), [](const Candidate& x, const Candidate& y) {
    return x.priority != y.priority ? x.priority > y.priority : x.sec < y.sec;
  });
  std::vector<Candidate> kept;
  std::set<double> times;
  for (const auto& c : cands) {
    // The times are sorted, so the first one past the lower edge settles whether any lies too
    // close. The 1e-9 margins let notes exactly one floor apart both stay.
    auto it = times.lower_bound(c.sec - floorSec + 1e-9);
    if (it != times.end() && *it < c.sec + floorSec - 1e-9) continue;
    times.insert(c.sec);
    kept.push_back(c);
  }
  std::sort(kept.begin(), kept.end(), [](const Candidate& x, const Candidate& y) { return x.sec < y.sec; });
  if (kept.size() < 2) return {};

  // The lower bound keeps a bpm of 0 from dividing by zero.
  const double period = 60.0 / std::max(1.0, a.bpm);
  std::vector<lb::synth::BeatEntry> out;
  for (size_t j = 0; j < kept.size(); ++j) {
    const auto& c = kept[j];
    const bool heavy = (c.downbeat && c.strength >= 0.5) || c.strength >= 0.9;
    lb::synth::BeatEntry e{RoundMs(c.sec), heavy ? "heavy" : "light", 0, -1};
    if (j + 1 < kept.size()) {
      const double gap = kept[j + 1].sec - c.sec;
      const double release = std::max(floorSec, period);
      const double hold = gap - release;
      // A hold ends at least a beat and a floor before the next tile. With a period of 0.5 s and a
      // floor of 0.3 s, a 2 s gap leaves a 1.5 s hold, above the required 1 s. The first tile is
      // never a hold, and the last has no gap to fill.
      if (j > 0 && hold >= std::max(3 * floorSec, 2 * period) &&
          !OnsetBetween(a, c.sec + 0.1 * period, kept[j + 1].sec - 0.1 * period, 0.2) &&
          Sustained(a, c.sec, c.sec + hold)) {
        e.pressKey = "tag01";
        out.push_back(e);
        out.push_back({RoundMs(c.sec + hold), "tag02", 0, -1});
        continue;
      }
    }
    out.push_back(e);
  }

  // The colour change and the climax mark the loudest stretch of the song.
  const size_t n = a.beats.size();
  if (n >= 16) {
    // A quarter of the song, within 8 to 32 beats: 100 beats give a window of 25. As n is at least
    // 16, the window always fits.
    const size_t w = std::clamp<size_t>(n / 4, 8, 32);
    std::vector<double> beatDb(n);
    for (size_t i = 0; i < n; ++i) beatDb[i] = a.EnergyAt(a.beats[i] + 0.5 * period * 0.5);
    double best = -1e18;
    size_t start = 0;
    for (size_t s = 0; s + w <= n; ++s) {
      double sum = 0;
      for (size_t i = s; i < s + w; ++i) sum += beatDb[i];
      if (sum > best) best = sum, start = s;
    }
    const double from = a.beats[start], to = start + w < n ? a.beats[start + w] : a.lengthSec;
    size_t first = out.size(), last = out.size();
    for (size_t i = 2; i < out.size(); ++i) {  // never the opening pair: the level reads its gap first
      const double t = out[i].timeMs / 1000.0;
      if (t < from || t >= to) continue;
      // Only a plain tile may open the climax: its key is overwritten below, and a tag01 would
      // leave its tag02 without a start.
      if (first == out.size() && (out[i].pressKey == "light" || out[i].pressKey == "heavy")) first = i;
      if (first != out.size()) last = i;
    }
    if (last + 1 < out.size() && out[last].pressKey == "tag01") ++last;  // keep the hold inside the climax
    if (first != out.size()) {
      out[first].pressKey = "SPheavy";
      // The end marker goes in first, because inserting at the front would shift the position held
      // in last.
      out.insert(out.begin() + long(last) + 1, {out[last].timeMs, "endHigh", 0, -1});
      out.insert(out.begin() + long(first), {out[first].timeMs, "startHigh", 0, -1});
    }
  }
  HoldsTheLevelCanRide(out);
  // Landings count up from 0 without gaps; tag02, startHigh and endHigh keep -1.
  int index = 0;
  for (auto& e : out)
    if (IsLanding(e.pressKey)) e.index = index++;
  return out;
}

}  // namespace lb::mysongs
