// The profile screen and its two pickers opened alone over a returning player's home screen.
#include <memory>

#include "app/cmd_screen.h"
#include "game/look/profile_pickers.h"
#include "game/look/profile_screen.h"

namespace {

// Opens once the home screen is up, then lets the covers and the slide settle.
template <typename Open> ScreenStep OverHome(Open open) {
  InstallProfileScreens();
  auto opened = std::make_shared<bool>(false);
  return [opened, open](ScreenRun&) {
    if (!screen_steps::AtHome()) return false;
    if (!*opened) open();
    return std::exchange(*opened, true);
  };
}

ScreenStep Profile(ScreenRun&) { return OverHome([] { profile_screen::Open(); }); }
ScreenStep CountryPicker(ScreenRun&) { return OverHome([] { profile_pickers::OpenCountryPicker(); }); }
ScreenStep AvatarPicker(ScreenRun&) { return OverHome([] { profile_pickers::OpenAvatarPicker(); }); }

}  // namespace

// A returning player with a name, a country, a worn cover and some progress.
#define LB_PLAYER "\"stored\": {\"isNewPlayer\": false, \"userName\": \"Ada Lovelace\", \"rankingCountry\": \"BR\", " \
  "\"rankingAvatar\": \"EN003\", \"ConsumeMusicNum\": 7, \"RecalculateTotalPoint\": 1, " \
  "\"starNum\": 14, \"totalPoint\": 5200}"
LB_SCREEN("profile", "the player's profile: avatar, flag, name, all-time standing and progress counts",
          "{" LB_PLAYER ", \"settle\": 40}", Profile);
LB_SCREEN("country-picker", "the country picker: every country with a flag and a name, in letter groups",
          "{" LB_PLAYER ", \"settle\": 30}", CountryPicker);
LB_SCREEN("avatar-picker", "the avatar picker over the song covers, the one worn marked",
          "{" LB_PLAYER ", \"settle\": 40}", AvatarPicker);
#undef LB_PLAYER
