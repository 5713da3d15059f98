/*
 * Parses the billboard message in one go and copies its three lists into plain rows that no longer
 * depend on the message.
 */
#include "game/billboard/billboard_file.h"

#include "billboard.pb.h"

namespace {

RankingInfos Entries(const ViravOzarozavaRozeVoreru::BillboardInfo& info) {
  RankingInfos out;
  out.reserve(static_cast<size_t>(info.userrecordlist_size()));
  for (const auto& u : info.userrecordlist()) {
    RankingInfo e;
    e.userId = u.userid();
    e.userName = u.username();
    e.totalPoint = u.totalpoint();
    e.weekPoint = u.weekpoint();
    e.monthPoint = u.monthpoint();
    e.country = u.country();
    e.head = u.head();
    // ranking and selfranking keep their 0: the file gives points only, and a place is worked out
    // when a list is shown.
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

std::optional<std::array<RankingInfos, 3>> ParseBillboard(std::string_view bytes) {
  ViravOzarozavaRozeVoreru::BillboardData data;
  if (!data.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return std::nullopt;
  return std::array<RankingInfos, 3>{Entries(data.totalbillboard()), Entries(data.weekbillboard()),
                                     Entries(data.monthbillboard())};
}
