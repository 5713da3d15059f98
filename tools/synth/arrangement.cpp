/*
 * Turns a recipe into lists of timed notes and drum hits on a grid of sixteenth steps. Arrange
 * walks the sections in order, and for each bar the drum, bass and chord writers append their
 * events at absolute steps, choosing patterns by section kind and, for drums and bass, also by
 * groove. The lead is written once per section, after its bars, since its phrases span several of
 * them. Random choices come from generators seeded by the recipe, so the order of the draws is
 * part of the result: adding or moving one changes the melodies.
 */
#include "tools/synth/arrangement.h"

#include <algorithm>
#include <cmath>

namespace lb::synth {
namespace {

// Steps in a bar, four to the beat; the patterns below are written for exactly this number.
constexpr int kBar = 16;

// Turns a scale degree, counted from 0 at base, into a note number. Degrees may be negative, so
// the octave is rounded down by hand where plain division would round towards zero: -1 gives
// octave -1 and index 6, in major base - 12 + 11. Degree 9 in major is base + 12 + 4.
int ScaleNote(const Recipe& r, int degree, int base) {
  static const int major[] = {0, 2, 4, 5, 7, 9, 11};
  static const int minor[] = {0, 2, 3, 5, 7, 8, 10};
  const int* scale = r.minor ? minor : major;
  int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int idx = degree - octave * 7;
  return base + octave * 12 + scale[idx];
}

void AddDrum(Arrangement& a, int step, Drum d, float vel) { a.drums.push_back({step, d, vel}); }

void Drums(const Recipe& r, Arrangement& a, const SectionSpan& s, int barInSec, int bars, int bar0) {
  const bool last = barInSec == bars - 1;
  const int b = bar0;
  // Any groove other than "four" or "half" gets the syncopated pattern, with its hits off the half
  // bars softened to 0.75.
  auto kickPattern = [&](float vel) {
    if (r.groove == "four") {
      for (int k = 0; k < kBar; k += 4) AddDrum(a, b + k, Drum::Kick, vel);
    } else if (r.groove == "half") {
      AddDrum(a, b, Drum::Kick, vel);
      AddDrum(a, b + 10, Drum::Kick, vel * 0.8f);
    } else {
      for (int k : {0, 6, 8, 11}) AddDrum(a, b + k, Drum::Kick, k == 0 || k == 8 ? vel : vel * 0.75f);
    }
  };
  auto backbeat = [&](Drum d, float vel) {
    if (r.groove == "half") {
      AddDrum(a, b + 8, d, vel);
    } else {
      AddDrum(a, b + 4, d, vel);
      AddDrum(a, b + 12, d, vel);
    }
  };
  switch (s.kind) {
    case SectionKind::Intro:
      for (int k = 0; k < kBar; k += 2) AddDrum(a, b + k, Drum::HatClosed, k % 4 ? 0.25f : 0.35f);
      if (barInSec >= bars / 2) AddDrum(a, b, Drum::Kick, 0.7f);
      break;
    case SectionKind::Verse:
      if (barInSec == 0) AddDrum(a, b, Drum::Crash, 0.6f);
      kickPattern(0.9f);
      backbeat(Drum::Snare, 0.8f);
      for (int k = 0; k < kBar; k += 2) AddDrum(a, b + k, Drum::HatClosed, k % 4 ? 0.3f : 0.45f);
      break;
    case SectionKind::Build: {
      for (int k = 0; k < kBar; k += 4) AddDrum(a, b + k, Drum::Kick, 0.85f);
      // The roll speeds up towards the drop: quarters, eighths, then sixteenths.
      double f = static_cast<double>(barInSec) / bars;
      // In a build of 8 bars, bars 0 to 3 roll in quarters, 4 and 5 in eighths, 6 and 7 in
      // sixteenths.
      int every = f < 0.5 ? 4 : (f < 0.75 ? 2 : 1);
      // The roll leaves out the last beat before the next section, and Bass stops at step 12 of
      // that bar too.
      int end = last ? 12 : kBar;
      for (int k = 0; k < end; k += every) {
        // Climbs evenly over the whole section from 0.35 to just under 0.95, without starting
        // again at each bar.
        float ramp = static_cast<float>(0.35 + 0.6 * (barInSec * kBar + k) / (bars * kBar));
        AddDrum(a, b + k, Drum::Snare, ramp);
      }
      break;
    }
    case SectionKind::Chorus:
      if (barInSec == 0 || barInSec == bars / 2) AddDrum(a, b, Drum::Crash, 0.9f);
      for (int k = 0; k < kBar; k += 4) AddDrum(a, b + k, Drum::Kick, 1.0f);
      backbeat(Drum::Clap, 0.9f);
      backbeat(Drum::Snare, 0.5f);
      for (int k = 0; k < kBar; ++k) {
        if (k % 4 == 2) AddDrum(a, b + k, Drum::HatOpen, 0.4f);
        else AddDrum(a, b + k, Drum::HatClosed, k % 2 ? 0.2f : 0.35f);
      }
      break;
    case SectionKind::Break:
      if (barInSec >= bars / 2)
        for (int k = 0; k < kBar; k += 4) AddDrum(a, b + k, Drum::HatClosed, 0.25f);
      break;
    case SectionKind::Outro: {
      // The fade takes off up to 70% over the section: 1, 0.825 and 0.65 for the first three of
      // four bars. The last bar ignores it and closes on one kick and crash.
      float fade = 1.0f - static_cast<float>(barInSec) / bars * 0.7f;
      if (barInSec == 0) AddDrum(a, b, Drum::Crash, 0.6f);
      if (!last) {
        AddDrum(a, b, Drum::Kick, 0.8f * fade);
        AddDrum(a, b + 8, Drum::Kick, 0.7f * fade);
        for (int k = 0; k < kBar; k += 2) AddDrum(a, b + k, Drum::HatClosed, 0.25f * fade);
      } else {
        AddDrum(a, b, Drum::Kick, 0.8f);
        AddDrum(a, b, Drum::Crash, 0.7f);
      }
      break;
    }
  }
}

void Bass(const Recipe& r, Arrangement& a, const SectionSpan& s, int barInSec, int bars, int bar0, int degree) {
  // Roots sit an octave below the key root.
  const int root = ScaleNote(r, degree, r.keyRoot - 12);
  auto add = [&](int k, int len, int midi, float vel) { a.bass.push_back({bar0 + k, len, midi, vel, false}); };
  switch (s.kind) {
    case SectionKind::Intro:
      if (barInSec >= bars / 2) add(0, 16, root, 0.6f);
      break;
    case SectionKind::Verse:
      if (r.groove == "four") {
        add(0, 2, root, 0.9f);
        for (int k = 2; k < kBar; k += 4) add(k, 2, root, 0.75f);
      } else if (r.groove == "half") {
        add(0, 8, root, 0.9f);
        add(10, 6, root, 0.7f);
      } else {
        // Each length runs up to the next entry, which is why the note at 8 lasts 3 steps and the
        // others 2.
        for (int k : {0, 3, 6, 8, 11, 14}) add(k, k == 8 ? 3 : 2, k == 11 ? root + 12 : root, k % 8 ? 0.7f : 0.9f);
      }
      break;
    case SectionKind::Build:
      // Notes come every second step, then on every step from the middle of the section, rising in
      // volume bar by bar.
      for (int k = 0; k < (barInSec == bars - 1 ? 12 : kBar); k += (barInSec * 2 >= bars ? 1 : 2))
        add(k, 1, root, 0.55f + 0.3f * barInSec / bars);
      break;
    case SectionKind::Chorus:
      for (int k = 0; k < kBar; k += 2) add(k, 2, (k % 4 == 2) ? root + 12 : root, k % 4 ? 0.7f : 0.95f);
      break;
    case SectionKind::Break:
      add(0, 16, root, 0.5f);
      break;
    case SectionKind::Outro:
      add(0, barInSec == bars - 1 ? 16 : 8, root, 0.7f);
      break;
  }
}

void Chords(const Recipe& r, Arrangement& a, const SectionSpan& s, int barInSec, int bars, int bar0, int degree) {
  float vel = 0.5f;
  switch (s.kind) {
    case SectionKind::Intro: vel = 0.4f + 0.2f * barInSec / bars; break;
    case SectionKind::Verse: vel = 0.4f; break;
    case SectionKind::Build: vel = 0.35f; break;
    case SectionKind::Chorus: vel = 0.6f; break;
    case SectionKind::Break: vel = 0.55f; break;
    case SectionKind::Outro: vel = 0.5f * (1.0f - 0.5f * barInSec / bars); break;
  }
  // Degrees 0, 2 and 4 above the chord root are stacked thirds, so the scale itself decides
  // whether the triad is major or minor.
  for (int t : {0, 2, 4}) a.pad.push_back({bar0, 16, ScaleNote(r, degree + t, r.keyRoot + 12), vel, false});
  if (s.kind == SectionKind::Chorus || s.kind == SectionKind::Build) {
    // Arpeggio over two octaves of the chord: the motion of the climax.
    const int tones[] = {0, 2, 4, 7, 9, 11, 14, 11, 9, 7, 4, 2};
    int every = s.kind == SectionKind::Chorus ? 1 : 2;
    // i starts again with each bar. A chorus bar plays 16 notes, all 12 tones and then the first
    // four again; a build bar plays 8, the climb and one step down.
    for (int k = 0, i = 0; k < kBar; k += every, ++i)
      a.arp.push_back({bar0 + k, every, ScaleNote(r, degree + tones[i % 12], r.keyRoot + 12),
                       k % 4 ? 0.35f : 0.5f, false});
  }
}

// One melody over a section, in four-bar phrases: a two-bar motif, its answer over the next
// chords, and a cadence that ends on a held chord tone.
void Lead(const Recipe& r, Arrangement& a, const SectionSpan& s, const std::vector<int>& prog, Rng& rng) {
  const int bars = (s.endStep - s.startStep) / kBar;
  int base = r.keyRoot + 12;
  int density = 1;  // 0 sparse, 1 medium, 2 dense
  switch (s.kind) {
    // A short intro has no lead at all.
    case SectionKind::Intro: if (bars < 4) return; density = 0; break;
    case SectionKind::Verse: density = 1; break;
    case SectionKind::Build: density = 1; break;
    case SectionKind::Chorus: density = 2; base += 12; break;
    case SectionKind::Break: density = 0; break;
    case SectionKind::Outro: density = 0; break;
  }
  // Easy songs get the medium rhythm in the chorus, but keep its higher octave.
  if (r.level == Level::Easy && density > 1) density = 1;
  static const int sparse[] = {4, 8, 8, 4, 12};
  static const int medium[] = {2, 4, 4, 2, 6, 4};
  static const int dense[] = {2, 2, 4, 2, 1, 1, 2, 4};
  // The motif: rhythm (lengths) and contour (scale steps), reused by every phrase.
  std::vector<int> lengths;
  // Runs until the motif covers at least 28 of the 32 steps in two bars. The last length may
  // overshoot; it is cut to the limit when played.
  for (int pos = 0; pos < 2 * kBar - 4;) {
    int len = density == 0 ? sparse[rng.Below(5)] : density == 1 ? medium[rng.Below(6)] : dense[rng.Below(8)];
    if (len == 1 && pos % 2 == 0) len = 2;  // sixteenths come in pairs off the beat
    lengths.push_back(len);
    pos += len;
  }
  std::vector<int> contour;
  for (size_t i = 0; i < lengths.size(); ++i) contour.push_back(rng.Below(5) - 2);
  for (int phrase = 0; phrase * 4 < bars; ++phrase) {
    int pbar0 = phrase * 4;
    int pbars = std::min(4, bars - pbar0);
    for (int half = 0; half < 2 && half * 2 < pbars; ++half) {
      // Intros and breaks leave their opening bars to the chords alone.
      if (half == 0 && (s.kind == SectionKind::Intro || s.kind == SectionKind::Break)) continue;
      int hb = pbar0 + half * 2;
      int degree = 0;
      int pos = 0;
      // The second half of a phrase closes it, and so does the first when the phrase has no more
      // than two bars.
      bool cadence = half == 1 || pbars <= 2;
      int limit = cadence ? kBar : 2 * kBar;  // the cadence leaves its last bar to the held note
      // With a single bar left, the motif gets its first 8 steps and the held note the other 8.
      if (pbars - half * 2 < 2) limit = kBar / 2;
      for (size_t i = 0; i < lengths.size() && pos < limit; ++i) {
        int len = std::min(lengths[i], limit - pos);
        int bar = hb + pos / kBar;
        int chord = prog[static_cast<size_t>(bar) % prog.size()];
        if (pos % 4 == 0) {
          // Strong steps land on a chord tone near the melody.
          int t = (degree - chord) % 7;
          if (t < 0) t += 7;
          int best = t <= 1 ? 0 : (t <= 3 ? 2 : (t <= 5 ? 4 : 7));
          degree = chord + best + (degree - chord - t);
        } else {
          // Weak steps follow the contour from the previous note. In a build the answer adds one
          // to each of them, so it tends to climb.
          degree += contour[i] + (half == 1 && s.kind == SectionKind::Build ? 1 : 0);
        }
        // Stops the contour from wandering out of range, since each degree carries over to the
        // next note.
        degree = std::clamp(degree, -2, 9);
        float vel = (pos % 4 == 0 ? 0.85f : 0.65f) + static_cast<float>(rng.Uniform() * 0.1);
        // Notes at the start of each half bar are kept; others may be dropped as rests. The draw
        // happens either way, so the sequence of random numbers stays the same.
        if (rng.Uniform() > 0.12 || pos % 8 == 0)
          a.lead.push_back({s.startStep + hb * kBar + pos, len, ScaleNote(r, degree, base), vel, false});
        pos += len;
      }
      if (cadence) {
        // The held note: a chord tone of the phrase's last chord, to the end of the phrase.
        int endBar = hb + std::min(2, pbars - half * 2);
        // With two bars left the note fills the second one, 16 steps; with one bar it starts
        // halfway and lasts 8.
        int start = pbars - half * 2 >= 2 ? (hb + 1) * kBar : hb * kBar + kBar / 2;
        int chord = prog[static_cast<size_t>(endBar - 1) % prog.size()];
        int len = endBar * kBar - start;
        if (len >= 4) a.lead.push_back({s.startStep + start, len, ScaleNote(r, chord + (phrase % 2 ? 2 : 0), base), 0.8f, true});
      }
    }
  }
}

}  // namespace

Arrangement Arrange(const Recipe& r) {
  Arrangement a;
  // A beat is four steps: at 120 bpm a step lasts 0.125 seconds and a bar 2.
  a.stepSeconds = 60.0 / r.bpm / 4.0;
  a.swing = r.swing;
  Rng rng(r.seed);
  int bar = 0;
  for (size_t si = 0; si < r.sections.size(); ++si) {
    const Section& sec = r.sections[si];
    // The end step is exclusive and equals the start of the next section.
    SectionSpan span{sec.kind, bar * kBar, (bar + sec.bars) * kBar};
    a.sections.push_back(span);
    // A section without its own progression uses the recipe's. The chosen one must hold at least
    // one chord, because its size is the divisor that repeats it over the bars.
    const auto& prog = sec.progression.empty() ? r.progression : sec.progression;
    for (int i = 0; i < sec.bars; ++i) {
      int degree = prog[static_cast<size_t>(i) % prog.size()];
      int b0 = (bar + i) * kBar;
      Drums(r, a, span, i, sec.bars, b0);
      Bass(r, a, span, i, sec.bars, b0, degree);
      Chords(r, a, span, i, sec.bars, b0, degree);
    }
    if (sec.kind == SectionKind::Build) a.risers.push_back(span);
    // The section index is part of the seed, so two verses get different melodies.
    Rng sectionRng(r.seed * 131 + si * 7 + static_cast<uint64_t>(sec.kind));
    // Choruses share one motif so the hook comes back; other sections get their own.
    if (sec.kind == SectionKind::Chorus) sectionRng = Rng(r.seed * 977 + 5);
    Lead(r, a, span, prog, sectionRng);
    bar += sec.bars;
  }
  a.totalSteps = bar * kBar;
  auto byStep = [](const auto& x, const auto& y) { return x.step < y.step; };
  // Drums are added layer by layer within a bar and need sorting; the stable sort keeps hits on
  // the same step in the order they were added. Bass, pad and arpeggio are already appended in
  // step order.
  std::stable_sort(a.drums.begin(), a.drums.end(), byStep);
  std::stable_sort(a.lead.begin(), a.lead.end(), byStep);
  (void)rng;
  return a;
}

}  // namespace lb::synth
