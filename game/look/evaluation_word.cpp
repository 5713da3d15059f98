/*
 * Polls the grade picture in LateUpdate and rewrites the word only when the sprite name has
 * changed. The name's ending picks the word and its path picks the colour; another ending, or no
 * picture, blanks the text.
 */
#include "game/look/evaluation_word.h"

#include "engine/core/game_object.h"
#include "engine/ui/shadow.h"
#include "engine/ui/text.h"
#include "game/look/set_text_str.h"

namespace {
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
// The background variant's colour ("03.皮肤/<variant>/..."), as the grade pictures are drawn.
lb::Color VariantColour(const std::string& sprite) {
  const size_t slash = sprite.find('/');
  // Only the character after the first slash counts; a name without one takes '1' and so the
  // default purple.
  const char v = slash != std::string::npos && slash + 1 < sprite.size() ? sprite[slash + 1] : '1';
  if (v == '2') return {0.353f, 0.549f, 1.f, 1};
  if (v == '3') return {1.f, 0.45f, 0.7f, 1};
  return {0.725f, 0.431f, 1.f, 1};
}
}  // namespace

void EvaluationWord::Awake() {
  auto* outline = gameObject()->AddComponent<lb::Outline>();
  outline->effectColor = {0.05f, 0.02f, 0.15f, 0.85f};
  outline->effectDistance = {3, -3};
}

void EvaluationWord::LateUpdate() {
  const std::string sprite = picture ? picture->sprite() : std::string();
  // The "(none)" that shownFor_ starts with differs from an empty name, so the first pass clears
  // the text even without a picture.
  if (sprite == shownFor_) return;
  shownFor_ = sprite;
  const bool perfect = EndsWith(sprite, "/perfect");
  const bool great = EndsWith(sprite, "/great");
  auto* text = gameObject()->GetComponent<lb::Text>();
  if (!perfect && !great) {
    if (auto* slot = gameObject()->GetComponent<TextSlot>()) slot->SetText("");
    return;
  }
  SetKeyedText(gameObject(), perfect ? "PERFECT" : "GREAT");
  if (text) {
    // Lifted towards white: the word sits on the dark track, not on its old glow alone.
    lb::Color c = VariantColour(sprite);
    c = {c.r * 0.8f + 0.2f, c.g * 0.8f + 0.2f, c.b * 0.8f + 0.2f, 1};
    // A second lift makes GREAT paler than PERFECT: variant 2's red goes from 0.353 to 0.482, then
    // to 0.689.
    if (great) c = {c.r * 0.6f + 0.4f, c.g * 0.6f + 0.4f, c.b * 0.6f + 0.4f, 1};
    text->color = c;
  }
}
