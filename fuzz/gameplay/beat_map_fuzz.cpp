// Beat maps come from content files and remote hosts: any text must parse or be refused
// with a BeatMapError, and the fast and the streaming readers must agree on what is kept.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "game/gameplay/beat_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const RhythmList list = BeatMap::Parse(text);
    const RhythmList ref = BeatMap::ParseReference(text);
    if (ref.size() != list.size()) std::abort();
    for (size_t i = 0; i < list.size(); ++i) {
      const Rhythm &a = *list[i], &b = *ref[i];
      // Times may differ by the last bit: the fast path reads numbers through a double.
      if (a.pressKey != b.pressKey || a.index != b.index || a.style != b.style ||
          std::fabs(a.time - b.time) > std::fabs(b.time) * 2e-7f)
        std::abort();
    }
    for (size_t i = 1; i < list.size(); ++i)
      if (!(list[i]->time == list[i]->time)) std::abort();  // never NaN
    const RhythmList cut = BeatMap::TrialCut(list, 0);
    if (!cut.empty()) {
      const BeatMap::Timing t = BeatMap::TimingOf(cut);
      if (!(t.mintime > 0)) std::abort();
    }
    BeatMap::MinTimeCount(list);
    try {
      BeatMap::HandleRhythms(list);
    } catch (const BeatMapError&) {
    }
  } catch (const BeatMapError&) {
  }
  return 0;
}
