/*
 * Registers the home screen builder with the level flow, and repeated calls add it once.
 */
#include "game/ui/song_browsing.h"

#include <algorithm>

#include "game/flow/level_flow.h"
#include "game/ui/tab_panel.h"

namespace {
void BuildHome(lb::Transform* home, LevelFlow* flow) { TabPanel::Build(home, flow); }
}  // namespace

void InstallSongBrowsing() {
  auto& screens = LevelFlow::HomeScreens;
  using Fn = void (*)(lb::Transform*, LevelFlow*);
  // std::function objects cannot be compared with each other, so the stored function pointer is
  // taken out and compared.
  const bool there = std::any_of(screens.begin(), screens.end(), [](const auto& f) {
    const Fn* p = f.template target<Fn>();
    return p && *p == &BuildHome;
  });
  if (!there) screens.push_back(&BuildHome);
}
