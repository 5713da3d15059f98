#pragma once
// The ranking screen's objects: the three tabs, the title, the recycling list of rows, the
// player's own row "PersonalInfoUnit" with its editors, the waiting indicator and the effect.
#include "game/billboard/ranking_list.h"

namespace ranking_screen {

// Builds the screen (hidden) under `parent`, or on a canvas of its own when parent is null.
RankingList* Build(lb::Transform* parent = nullptr);
// The screen, built on first use, opened (the home tab panel's "ranking" tab calls this).
RankingList* Open();

}  // namespace ranking_screen
