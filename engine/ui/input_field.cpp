/*
 * Holds UTF-8 text that is edited at its end only. While focused, Update builds the next value
 * from the frame's input and hands it to SetText, so a burst of typed characters raises
 * onValueChanged once. Return, escape, deselection and disabling all finish through
 * DeactivateInputField, and Refresh alone writes to the label and placeholder.
 */
#include "engine/ui/input_field.h"

#include "engine/core/time.h"
#include "engine/input/input.h"

namespace lb {

namespace {
// Continuation bytes (10xxxxxx) are skipped: C3 A9 is two bytes but counts as 1.
size_t CountChars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
// Pops bytes up to and including the lead byte, so one backspace removes a whole character.
void PopChar(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}
}  // namespace

void InputField::SetTextWithoutNotify(const std::string& t) {
  text_ = t;
  Refresh();
}

void InputField::SetText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  blink_ = 0;
  Input::StartTextInput();
  EventSystem::current()->SetSelectedGameObject(gameObject());
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the calls below, so a nested deactivation returns at once and onEndEdit fires
  // once.
  focused_ = false;
  Input::StopTextInput();
  Refresh();
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }
void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  blink_ += Time::unscaledDeltaTime();
  std::string typed = Input::inputString();
  std::string next = text_;
  for (size_t i = 0; i < typed.size();) {
    // Whole characters only, so a limit never cuts a character in half.
    unsigned char b = static_cast<unsigned char>(typed[i]);
    // Length comes from the lead byte: 0xE2 >> 4 is 14, so 3. A stray byte counts as 1, which
    // keeps the loop advancing.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    std::string ch = typed.substr(i, len);
    i += len;
    if (ch == "\n" || ch == "\r") continue;
    if (characterLimit > 0 && CountChars(next) >= static_cast<size_t>(characterLimit)) break;
    next += ch;
  }
  if (Input::GetKeyDown("backspace") && !next.empty()) PopChar(next);
  if (next != text_) {
    blink_ = 0;
    SetText(next);
  }
  if (Input::GetKeyDown("return") || Input::GetKeyDown("keypad enter")) {
    onSubmit.Invoke(text_);
    DeactivateInputField();
    return;
  }
  if (Input::GetKeyDown("escape")) {
    DeactivateInputField();
    return;
  }
  Refresh();
}

void InputField::Refresh() {
  if (Text* t = textComponent.Get()) {
    // Visible in the first half of each second; resetting blink_ shows it at once.
    bool caret = focused_ && std::fmod(blink_, 1.f) < 0.5f;
    // Typed text is shown as typed: tags in it are not markup.
    t->supportRichText = false;
    t->text = text_ + (caret ? "|" : "");
  }
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty() && !focused_);
}

}  // namespace lb
