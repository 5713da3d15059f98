#include "game/look/all_point.h"

#include "game/gameplay/beat_map.h"

int32_t AllPointTable::MaxPointOf(std::string_view beatMapJson) {
  // Order 3 and above plays the whole map: the maximum must hold for the full song.
  return BeatMap::TimingOfText(beatMapJson, 3).max_total_point;
}

int32_t AllPointTable::Add(const std::string& id, std::string_view beatMapJson) {
  const int32_t points = MaxPointOf(beatMapJson);
  if (dic_.contains(id)) total_ -= dic_[id].get<int64_t>();
  dic_[id] = points;
  total_ += points;
  return points;
}
