/*
 * Builds and runs a language picker: a caption box that toggles a list with one button per option.
 * Picking an option closes the list and hands the language to the LanguageManager; the caption is
 * rewritten separately, by the callback that Awake registers there and OnDestroy removes.
 */
#include "game/look/language_dropdown.h"

#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/flow/flow_ui.h"
#include "game/look/language_manager.h"

namespace {
const lb::Color kBox = lb::Color::Hex(0x3b2a7a), kOpen = lb::Color::Hex(0x24164f);
constexpr float kW = 420, kH = 100;
}  // namespace

void LanguageDropdown::Awake() {
  lb::Ref<LanguageDropdown> self(this);
  if (LanguageManager* lm = LanguageManager::Instance()) lm->Add([self] { if (self) self->RefreshCaption(); }, this);
}

// Awake registered the callback with this component as its owner, and the same pointer takes it
// off again.
void LanguageDropdown::OnDestroy() {
  if (LanguageManager* lm = LanguageManager::live) lm->Remove(this);
}

void LanguageDropdown::Show() {
  LanguageManager* lm = LanguageManager::Instance();
  // Colours are set anew on each opening, so the highlight matches the language current at that
  // moment. `l` is compared only after the name lookup has succeeded and filled it.
  for (size_t i = 0; i < items.size() && i < options.size(); ++i) {
    LanguageManager::EnumLanguageType l;
    const bool current = lm && LanguageManager::LanguageOfShowName(options[i], &l) && l == lm->LanguageType();
    if (items[i]) items[i]->color = current ? lb::Color::Hex(0xff4fa3, 0.55f) : lb::Color{1, 1, 1, 0.06f};
  }
  if (list) list->SetActive(true);
}
void LanguageDropdown::Hide() {
  if (list) list->SetActive(false);
}

void LanguageDropdown::OnValueChanged(const std::string& label) {
  // Closes first, so a label that matches no language still shuts the list but leaves the language
  // alone. The labels must match the option texts exactly; a new option needs its own branch here.
  Hide();
  using L = LanguageManager::EnumLanguageType;
  L lang;
  if (label == "English") lang = L::English;
  else if (label == "简体中文") lang = L::Chinese;
  else return;
  if (LanguageManager* lm = LanguageManager::Instance()) lm->SetLanguageType(lang);
}

void LanguageDropdown::RefreshCaption() {
  if (LanguageManager* lm = LanguageManager::Instance(); lm && captionText)
    captionText->SetText(LanguageManager::ShowName(lm->LanguageType()) + "  ▾");
}

LanguageDropdown* BuildLanguageDropdown(lb::Transform* parent, lb::Vector2 pos) {
  using namespace flow_ui;
  lb::GameObject* box = Panel("LanguageDropdown", parent, pos, {kW, kH}, kBox, kPanelArt, 30);
  auto* d = box->AddComponent<LanguageDropdown>();
  lb::Ref<LanguageDropdown> self(d);
  box->AddComponent<lb::Button>()->onClick.AddListener([self] {
    if (!self || !self->list) return;
    if (self->list->activeSelf()) self->Hide();
    else self->Show();
  });
  d->captionText = Label("Label", box->transform(), {0, 0}, "", 46, lb::Color::White(), {kW - 30, kH - 10});
  // The options open below the caption, over whatever is there.
  lb::GameObject* list = Panel("Template", box->transform(), {0, -(kH + 10) / 2 - kH * d->options.size() / 2.f},
                               {kW, kH * static_cast<float>(d->options.size()) + 10}, kOpen);
  for (size_t i = 0; i < d->options.size(); ++i) {
    // Each button's callback keeps its own copy of the label for use long after this loop has
    // ended.
    const std::string label = d->options[i];
    // Rows are kH apart and centred on the list: two options sit at y = 50 and y = -50, the first
    // on top.
    lb::GameObject* item = Panel("Item", list->transform(), {0, kH * (static_cast<float>(d->options.size()) - 1) / 2 - kH * i},
                                 {kW - 20, kH - 10}, {1, 1, 1, 0.06f});
    item->AddComponent<lb::Button>()->onClick.AddListener([self, label] { if (self) self->OnValueChanged(label); });
    Label("Label", item->transform(), {0, 0}, label, 44, lb::Color::White(), {kW - 40, kH - 20});
    // Added in option order, because Show pairs items[i] with options[i].
    d->items.emplace_back(item->GetComponent<lb::Image>());
  }
  d->list = list;
  list->SetActive(false);
  // The caption was created empty, so it is filled once here without waiting for a language
  // change.
  d->RefreshCaption();
  return d;
}
