#pragma once
// Reading the billboard file: one protocol-buffers BillboardData message, nothing around it.
#include <array>
#include <optional>
#include <string_view>

#include "game/billboard/ranking_info.h"

// The list names in the order the kept lists are held.
inline constexpr std::array<const char*, 3> kRankingListTypes = {"All", "Week", "Month"};

// The "All", "Week" and "Month" lists in file order; nullopt when the bytes are no billboard.
std::optional<std::array<RankingInfos, 3>> ParseBillboard(std::string_view bytes);
