// The sensitivity slider: where the knob starts, what a drag reads, and what a release
// stores (near the middle snaps to 30; never below 1).
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/look/sensitive_manager.h"
#include "game/look/setting.h"
#include "game/player/stored_keys.h"
#include "tests/look/look_fixture.h"

namespace {

class SensitiveTest : public LookTest {
protected:
  SensitiveTest() { GameManager::Instance()->configCenter = std::make_unique<ConfigCenter>(); }
  SensitiveManager* Open() {
    Setting* s = BuildSettingScreen(flow_ui::Canvas("SettingCanvas", 20));
    engine_->RunFrames(2);
    s->ClickSensitive();
    engine_->RunFrames(1);
    return SensitiveManager::Instance.get();
  }
  // A drag of the knob through its event source, then its release.
  static void DragKnob(SensitiveManager* m, float dx) {
    lb::PointerEventData e;
    e.delta = {dx / m->CanvasUnitsPerPixel(), 0};
    ASSERT_EQ(m->Trigger->triggers.size(), 2u);
    m->Trigger->triggers[0].callback.Invoke(e);
    m->Trigger->triggers[1].callback.Invoke(e);
  }
  static float Stored() { return Stored::GetEncryptedFloat("SensitiveValue", -1); }
};

TEST_F(SensitiveTest, ReleaseSnapsNearTheMiddleAndStoresAtLeastOne) {
  SensitiveManager* m = Open();
  ASSERT_TRUE(m);
  EXPECT_FLOAT_EQ(m->width, 400);
  EXPECT_FLOAT_EQ(m->posx, 0);  // the default 30 is the middle
  struct Case { float from, dx, reads, stored, knob; };
  const Case cases[] = {
      {0, 20, 31.5f, 30, 0},                      // within 3 of 30: snaps, knob back in the middle
      {0, -40, 27, 30, 0},                        // exactly 3 below still snaps
      {0, 60, 34.5f, 34.5f, 60},                  // beyond: kept as read
      {0, -400 + 0.4f / 60 * 800, 0.4f, 1, -400 + 0.4f / 60 * 800},  // stored at least 1
      {0, -900, 0, 1, -400},                      // the knob stops at the track's end
      {0, 900, 60, 60, 400},
  };
  for (const Case& c : cases) {
    m->gameObject()->SetActive(false);
    Stored::SetEncryptedFloat("SensitiveValue", 30);
    m->gameObject()->SetActive(true);
    DragKnob(m, c.dx);
    EXPECT_FLOAT_EQ(m->sensitive, c.stored == 30 ? 30 : c.reads) << c.dx;
    EXPECT_FLOAT_EQ(Stored(), c.stored) << c.dx;
    EXPECT_NEAR(m->posx, c.knob, 1e-3) << c.dx;
  }
}

TEST_F(SensitiveTest, TheKnobStartsAtTheStoredValueEachTimeItIsShown) {
  Stored::SetEncryptedFloat("SensitiveValue", 45);
  SensitiveManager* m = Open();
  EXPECT_FLOAT_EQ(m->posx, 45.f / 60 * 800 - 400);
  EXPECT_EQ(m->valueText->text(), "45.0");
  m->gameObject()->SetActive(false);
  Stored::SetEncryptedFloat("SensitiveValue", 6);
  m->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(m->posx, 6.f / 60 * 800 - 400);
}

}  // namespace
