#pragma once
// The built-in toast: a line of text on a dark strip in the middle of the screen, above
// everything else, gone after its duration of real time (it keeps counting while the game
// is paused).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <string>

namespace lb {
class Image;
class Text;
}  // namespace lb

namespace Tandri {

class ToastGUI : public lb::Component {
public:
  static constexpr const char* kObjectName = "TANDRI_TOAST_GUI";
  static constexpr const char* kBackgroundPath = "TandriForge/TANDRI_FORGE_TOAST_BACKGROUND";
  static constexpr int kFontSizes[8] = {118, 102, 96, 80, 64, 48, 32, 24};
  static constexpr int kDrawDepth = 30000;

  // The toast of the run, made on first use.
  static ToastGUI* Instance();
  // Shows `text` for `duration` seconds; returns the new PopUpID.
  static int32_t ShowToast(const std::string& text, float duration);

  int32_t PopUpID = 0;
  bool IsPlaying = false;
  float PlayingTime = 0;
  float Duration = 0;
  std::string Text;
  lb::Rect BackgroundRect;
  lb::Rect LabelRect;
  int FontSize = 0;

  void Awake() override;
  void Update() override;
  int32_t Show(const std::string& text, float duration);

private:
  lb::Ref<lb::Image> background_;
  lb::Ref<lb::Text> label_;
};

}  // namespace Tandri
