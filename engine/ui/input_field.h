#pragma once
// A one-line text box: a press focuses it and starts the platform's text entry; typed text
// arrives through the input queue, backspace deletes, return submits.
#include <string>

#include "engine/core/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace lb {

class InputField : public Selectable, public IPointerClickHandler {
public:
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the text is empty
  int characterLimit = 0;    // in characters; 0: none
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;
  UIEvent<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void OnDeselect() override;
  void Update() override;
  void OnDisable() override;

private:
  void Refresh();
  std::string text_;
  bool focused_ = false;
  float blink_ = 0;
};

}  // namespace lb
