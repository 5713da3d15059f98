// The settings screen opened alone over the home screen, on its settings or language page.
#include "app/cmd_screen.h"
#include "game/look/setting.h"

namespace {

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

}  // namespace

LB_SCREEN("settings", "the settings screen; {\"page\": \"language\"} or \"about\" opens that page",
          R"({"page": "settings", "settle": 60})", Settings);
