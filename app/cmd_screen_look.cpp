// The settings screen opened alone over the home screen, on its settings or language page.
#include "app/cmd_screen.h"
#include "game/look/setting.h"
#include "game/look/skin.h"

namespace {

// Steps that open the settings and the skin screen over the home screen. Each reads its fixture
// field when the opener runs, waits for home, and opens its screen once, guarded by a flag kept in
// the step. A page name other than "language" or "about" stays on the settings page.
ScreenStep Settings(ScreenRun& run) {
  const std::string page = run.fixture.value("page", std::string("settings"));
  return [page, opened = false](ScreenRun&) mutable {
    if (!screen_steps::AtHome()) return false;
    if (!opened) {
      Setting* s = OpenSetting();
      if (page == "language") s->ClickLanguage();
      if (page == "about") s->ClickAbout();
      opened = true;
    }
    return true;
  };
}

// {"preview": "Soccer"} touches that card after the screen opens.
ScreenStep Skins(ScreenRun& run) {
  const std::string preview = run.fixture.value("preview", std::string());
  return [preview, opened = false](ScreenRun&) mutable {
    if (!screen_steps::AtHome()) return false;
    if (!opened) {
      OpenSkin();
      opened = true;
      // Gives the skin screen later frames to set itself up; the cards are touched only once
      // afterInit holds.
      return false;
    }
    Skin* s = Skin::Instance;
    if (!s || !s->afterInit) return false;
    for (auto& c : s->SkinUIItems)
      if (c && SkinTypeName(c->skinName) == preview) c->OnTouch();
    return true;
  };
}

}  // namespace

LB_SCREEN("skins", "the skin screen; {\"preview\": \"Soccer\"} previews a card", R"({"settle": 30})", Skins);
LB_SCREEN("settings", "the settings screen; {\"page\": \"language\"} or \"about\" opens that page",
          R"({"page": "settings", "settle": 60})", Settings);
