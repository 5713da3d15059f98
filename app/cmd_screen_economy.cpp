// The daily bonus, the missions and the rating prompt opened alone.
#include <memory>

#include "app/cmd_screen.h"
#include "game/economy/bonus_manager.h"
#include "game/economy/challenge_page.h"
#include "game/economy/economy_screens.h"
#include "game/economy/rating_popup.h"
#include "game/flow/level_outcome.h"

namespace {

// Openers for the economy screens; each installs those screens before the game starts and answers
// a step. The bonus and the missions share OverHome, which waits for the home screen and then runs
// the given open action once. The rating prompt instead goes through the results scene, so its
// step first supplies a level outcome for that scene to show.
template <typename Open> ScreenStep OverHome(Open open) {
  auto opened = std::make_shared<bool>(false);
  return [opened, open](ScreenRun&) {
    if (!screen_steps::AtHome()) return false;
    if (!*opened) {
      open();
      *opened = true;
    }
    return true;
  };
}

ScreenStep Bonus(ScreenRun&) {
  InstallEconomyScreens();
  return OverHome([] { economy_screens::OpenBonus(); });
}
ScreenStep Missions(ScreenRun&) {
  InstallEconomyScreens();
  return OverHome([] { economy_screens::OpenChallenges(); });
}

ScreenStep Rating(ScreenRun&) {
  InstallEconomyScreens();
  ScreenStep open = screen_steps::OpenFromHome("Settlement", [] { return RatingPopup::Instance && RatingPopup::Instance->IsOpen(); });
  return [open, set = false](ScreenRun& r) mutable {
    // The outcome must be in place before open(r) runs, because open requests the Settlement scene
    // on this same first frame at home.
    if (!set && screen_steps::AtHome()) {
      LevelOutcome::last = {};
      LevelOutcome::last.if_success = true;
      LevelOutcome::last.point = 420;
      LevelOutcome::last.starcount = 2;
      set = true;
    }
    return open(r);
  };
}

}  // namespace

LB_SCREEN("bonus", "the daily bonus: seven reward cards, today's in the centre with its claim button",
          R"({"stored": {"loginDays": "3"}, "settle": 30})", Bonus);
LB_SCREEN("missions", "the missions: two daily and one weekly mission with progress, claim and countdowns",
          R"({"stored": {"DayPlayedMusic": 1, "WeekPlayedMusic": 4}, "settle": 10})", Missions);
LB_SCREEN("rating", "the rating prompt over the fourth results screen", R"({"stored": {"SettlementShowTime": 3}, "settle": 10})",
          Rating);
