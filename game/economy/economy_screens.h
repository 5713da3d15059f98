#pragma once
// The home screen's bonus and missions entries, the screens they open, and the rating
// prompt of the results screen.
#include "engine/core/game_object.h"

class BonusManager;
class ChallengePage;
class RatingPopup;

// Adds the entries to the home screen and the rating prompt to the results screen.
void InstallEconomyScreens();

namespace economy_screens {
BonusManager* OpenBonus();
ChallengePage* OpenChallenges();
RatingPopup* BuildRatingPopup(lb::Transform* parent);
}  // namespace economy_screens
