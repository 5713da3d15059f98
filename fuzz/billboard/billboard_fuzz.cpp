// The billboard comes from a download and the upload records from every player's device:
// any bytes must parse or be refused, never crash. A billboard that parses must place a
// player sanely in each list; an upload record that parses must survive a rewrite unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/billboard/billboard_file.h"
#include "game/billboard/ranking_placement.h"
#include "game/billboard/upload_record.h"

namespace {

void CheckPlacement(const RankingInfos& list, const char* type, int32_t points) {
  RankingInfo self;
  self.userId = list.empty() ? "me" : list.back().userId;  // sometimes the player's own record
  RankingInfos rows = PlaceInRankingList(list, *FindRankingListRule(type), points, self);
  if (rows.size() > kRankingRows) std::abort();
  int mine = 0;
  for (const RankingInfo& r : rows) mine += r.userId == self.userId;
  if (mine > 1) std::abort();
  if (mine == 1 && (self.ranking < 1 || static_cast<size_t>(self.ranking) > rows.size() || rows[self.ranking - 1].userId != self.userId))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (auto lists = ParseBillboard(bytes)) {
    const int32_t points = size >= 4 ? static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24) : 0;
    for (size_t i = 0; i < lists->size(); ++i) CheckPlacement((*lists)[i], kRankingListTypes[i], points);
  }
  if (auto record = ParseUploadRecord(bytes)) {
    const std::string text = WriteUploadRecord(*record);
    auto again = ParseUploadRecord(text);
    if (!again || WriteUploadRecord(*again) != text) std::abort();
  }
  ParseInvariantGeneralTime(bytes);
  return 0;
}
