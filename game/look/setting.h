#pragma once
// The settings screen: vibration and sound switches, the language page, about, the privacy
// entry, the speaker calibration entry and the version label.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "engine/core/rect_transform.h"
#include "engine/core/static_reset.h"
#include "game/gameplay/view_slots.h"
#include "game/look/language_manager.h"

class Setting : public lb::Component {
public:
  static inline lb::InstancePtr<Setting> Instance;
  // What the speaker calibration entry opens (the calibration pages plug in here).
  static inline std::function<void()> OpenCalibrate;

  lb::Ref<lb::GameObject> settinglist, language, about;
  // The sensitivity slider's page, and the screen's backdrop (hidden with it: the ball
  // behind is what the slider is felt on).
  lb::Ref<lb::GameObject> sensitive, backdrop;
  lb::Ref<TextSlot> nowLanguage, version;
  lb::Ref<lb::RectTransform> vibBtn, seBtn;
  lb::Ref<lb::GameObject> showPrivacy;
  std::vector<lb::Ref<lb::RectTransform>> settingItems;
  float animTime = 0.5f;
  float delayTime = 0.03f;
  // The maximum-score export: each song's highest score in catalogue order, their sum, and
  // the song being loaded; exporting is true until the file is written.
  nlohmann::ordered_json dic = nlohmann::ordered_json::object();
  long long total = 0;
  std::string musicId;
  bool exporting = false;

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  // The version label and the current language's name, in the current language.
  void ShowLanguage();
  void ClickLanguage();
  void ClickAbout();
  void ClickReturn();
  void ClickSensitive();
  void MoveSetting();
  void MoveBack();
  // Writes every song's maximum score to "/AllPoint.json" in the data folder, in the form of
  // the packaged "Json/AllPoint".
  void CalculateAllTotalPoint();
  void ClickVibration();
  void ClickSound();
  // Draws a switch on or off over 0.1 s (at once with instant).
  static void DrawSwitch(lb::RectTransform* sw, bool on, bool instant = false);

private:
  lb::Routine ExportAllPoint(std::vector<std::string> ids);
  std::vector<lb::Tween> slides_;
};

// One entry of the language picker.
class LanguageUIItem : public lb::Component {
public:
  int idx = 0;
  std::string str;
  lb::Ref<TextSlot> label;
  void Init(int index, const std::string& showName, const std::string& current);
  void OnChangeLanguage();
};

// Builds the settings screen (hidden pages included) under the parent; the screen starts shown.
Setting* BuildSettingScreen(lb::Transform* parent);
// Shows the settings screen on its own canvas (built on first use) with its rows sliding in.
Setting* OpenSetting();
// Slides the rows out and hides the screen.
void CloseSetting();
// The effects player follows the stored sound switch.
void ApplyEffectSwitch();
