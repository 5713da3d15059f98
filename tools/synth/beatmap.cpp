/*
 * Merges notes and drum hits into one candidate per step, then walks the steps once in rising
 * order and decides which become tiles. A candidate keeps the highest strength found on its step;
 * the level's rule sets how strong it must be and how far apart landings stay. The walk carries
 * the next free step and the current section, so markers and tiles come out in playing order.
 * Indexes are given last, when the list is complete.
 */
#include "tools/synth/beatmap.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace lb::synth {
namespace {

struct Candidate {
  double strength = 0;
  int leadHold = 0;  // length in steps of a held lead note starting here
  int padHold = 0;   // length of a held chord with no melody over it
  bool accent = false;  // kick or crash on a downbeat
};

struct LevelRule {
  int grid;          // tiles only on multiples of this many sixteenths
  double minGapSec;  // no two landings closer than this
  double minStrength;
};

LevelRule RuleOf(Level level) {
  switch (level) {
    case Level::Easy: return {4, 0.45, 2.0};
    case Level::Normal: return {2, 0.28, 1.5};
    case Level::Hard: return {2, 0.2, 1.0};
    case Level::Crazy: return {1, 0.13, 0.9};
  }
  return {2, 0.28, 1.5};
}

// A step in no section gets the last one, so there must be at least one section. The reference
// points into a.sections, which lets the caller compare addresses to notice a change of section.
const SectionSpan& SectionAt(const Arrangement& a, int step) {
  for (const auto& s : a.sections)
    if (step >= s.startStep && step < s.endStep) return s;
  return a.sections.back();
}

}  // namespace

std::vector<BeatEntry> MakeBeatMap(const Recipe& recipe, const Arrangement& a) {
  const LevelRule rule = RuleOf(recipe.level);
  // The gap becomes whole steps, rounded up to the grid. Normal with 0.125 s steps: 0.28 / 0.125 =
  // 2.24, so 3 steps, then 4 on the grid of 2. The 1e-9 stops an exact quotient from being pushed
  // up by rounding error.
  int gap = static_cast<int>(std::ceil(rule.minGapSec / a.stepSeconds - 1e-9));
  gap = std::max(rule.grid, (gap + rule.grid - 1) / rule.grid * rule.grid);

  std::map<int, Candidate> cands;
  // The binary search below needs these in rising order, so a.lead must be sorted by step.
  std::vector<int> leadOnsets;
  for (const auto& n : a.lead) {
    leadOnsets.push_back(n.step);
    auto& c = cands[n.step];
    c.strength = std::max(c.strength, 3.0 + n.vel);
    if (n.held) c.leadHold = std::max(c.leadHold, n.length);
  }
  for (const auto& h : a.drums) {
    auto& c = cands[h.step];
    switch (h.drum) {
      case Drum::Kick: c.strength = std::max(c.strength, 2.0 + (h.step % 16 == 0 ? 0.5 : 0.0)); break;
      case Drum::Snare:
      case Drum::Clap: c.strength = std::max(c.strength, 1.2 + h.vel); break;
      case Drum::Crash: c.strength = std::max(c.strength, 2.8); break;
      // Hats leave the strength as it was, but the entry now exists and can still trigger the
      // section change below.
      default: break;
    }
    if ((h.drum == Drum::Kick || h.drum == Drum::Crash) && h.step % 16 == 0 && h.vel >= 0.6f) c.accent = true;
  }
  for (const auto& n : a.bass) {
    auto& c = cands[n.step];
    c.strength = std::max(c.strength, 1.1);
  }
  for (const auto& n : a.arp) {
    if (SectionAt(a, n.step).kind != SectionKind::Chorus) continue;
    auto& c = cands[n.step];
    c.strength = std::max(c.strength, 0.95);
  }
  for (const auto& n : a.pad) {
    auto k = SectionAt(a, n.step).kind;
    if (k != SectionKind::Intro && k != SectionKind::Break && k != SectionKind::Outro) continue;
    auto& c = cands[n.step];
    c.padHold = std::max(c.padHold, n.length);
    c.strength = std::max(c.strength, 2.2);
  }

  std::vector<BeatEntry> out;
  auto timeOf = [&](int step) { return std::round(a.StepTime(step) * 10000.0) / 10.0; };
  int nextFree = 0;  // first step at which a landing may come
  const SectionSpan* lastSection = nullptr;
  bool sectionOpen = false;
  for (const auto& [step, c] : cands) {
    const SectionSpan& sec = SectionAt(a, step);
    if (&sec != lastSection) {
      if (lastSection && lastSection->kind == SectionKind::Chorus) out.push_back({timeOf(lastSection->endStep), "endHigh"});
      if (sec.kind == SectionKind::Chorus) out.push_back({timeOf(sec.startStep), "startHigh"});
      lastSection = &sec;
      sectionOpen = sec.startStep > 0;
    }
    if (step % rule.grid != 0 || step < nextFree || c.strength < rule.minStrength) continue;
    // The last bar rings out: nothing to land on while the final chord fades.
    if (step >= a.totalSteps - 4) continue;
    BeatEntry e{timeOf(step), "light"};
    // The level builds a long tile only when it is held for more than 2.5 tightest gaps.
    const double minHoldSec = std::max(0.75, 2.8 * gap * a.stepSeconds);
    int hold = 0;
    std::string startKey, endKey;
    if (c.leadHold > 0) {
      hold = std::min(c.leadHold, sec.endStep - step - gap);
      startKey = "tag01";
      endKey = "tag02";
    } else if (c.padHold > 0) {
      // The release comes one gap before the chord ends: 16 steps with a gap of 4 hold for 12.
      hold = std::min(c.padHold - gap, sec.endStep - step - gap);
      // A chord is held only where no melody moves over it.
      auto it = std::lower_bound(leadOnsets.begin(), leadOnsets.end(), step);
      if (it != leadOnsets.end() && *it < step + hold + gap) hold = 0;
      startKey = "tag03";
      endKey = "tag04";
    }
    // With 0.125 s steps and a gap of 4 the threshold is 1.4 s, so 12 steps pass and 11 become an
    // ordinary tile. Close to a section's end the hold can be zero or negative and falls through
    // as well.
    if (hold > 0 && hold * a.stepSeconds >= minHoldSec) {
      e.pressKey = startKey;
      out.push_back(e);
      out.push_back({timeOf(step + hold), endKey});
      nextFree = step + hold + gap;
      sectionOpen = false;
      continue;
    }
    if (sectionOpen) {
      e.pressKey = "SPheavy";
      // The style is the position in the SectionKind enum, 3 for a chorus, so reordering that enum
      // changes the output.
      e.style = static_cast<int>(sec.kind);
      sectionOpen = false;
    } else if (c.accent) {
      e.pressKey = "heavy";
    }
    out.push_back(e);
    nextFree = step + gap;
  }
  // The loop closes a chorus on entering the next section, so one that ends the song is closed
  // here.
  if (lastSection && lastSection->kind == SectionKind::Chorus) out.push_back({timeOf(lastSection->endStep), "endHigh"});
  for (size_t i = 0; i < out.size(); ++i) out[i].index = static_cast<int>(i);
  return out;
}

nlohmann::ordered_json BeatMapJson(const std::vector<BeatEntry>& entries) {
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const auto& e : entries) {
    nlohmann::ordered_json o;
    o["time"] = e.timeMs;
    o["pressKey"] = e.pressKey;
    o["index"] = e.index;
    if (e.style >= 0) o["style"] = e.style;
    arr.push_back(std::move(o));
  }
  return arr;
}

}  // namespace lb::synth
