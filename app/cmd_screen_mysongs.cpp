// The calibration pages opened alone over the home screen.
#include "app/cmd_screen.h"
#include "engine/core/game_object.h"
#include "game/calibration/audio_calibration.h"

namespace {

ScreenStep Calibrate(ScreenRun& run) {
  // Any page value other than "fine", or none at all, leaves the page as it opens.
  const bool fine = run.fixture.value("page", std::string("tap")) == "fine";
  // Held behind a shared pointer so that copies of the step agree on whether the page is open:
  // null means not yet, and once it is set a later call opens nothing more.
  auto opened = std::make_shared<lb::GameObject*>(nullptr);
  return [opened, fine](ScreenRun&) {
    if (!screen_steps::AtHome()) return false;
    if (!*opened) {
      *opened = OpenCalibration();
      if (fine) {
        (*opened)->transform()->Find("CalibrationTap")->gameObject()->SetActive(false);
        (*opened)->transform()->Find("CalibrationFine")->gameObject()->SetActive(true);
      }
    }
    return true;
  };
}

}  // namespace

LB_SCREEN("calibrate", "tuning to the speakers: the tap-along page, or the nudge page with {\"page\": \"fine\"}",
          R"({"page": "tap", "settle": 150})", Calibrate);
