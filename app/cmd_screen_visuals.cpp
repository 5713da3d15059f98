// The level's visuals opened alone: the bars and lines mid-song, and a new player's countdown.
#include "app/cmd_screen.h"

namespace {

ScreenStep Level(ScreenRun& run) { return screen_steps::PlayFromHome(run.fixture.at("bot"), run.fixture.at("seconds")); }

}  // namespace

LB_SCREEN("level-visuals", "a level mid-song: spectrum bars, the sun's stripes and the streaming lines behind the track",
          R"({"song": "EN001", "stored": {"isNewPlayer": false}, "bot": "perfect", "seconds": 9, "settle": 1})", Level);
LB_SCREEN("level-guide", "a new player's level as it starts, counting 3-2-1",
          R"({"song": "EN001", "bot": "perfect", "seconds": 1.4, "settle": 1})", Level);
