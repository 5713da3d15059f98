/*
 * Builds the widgets the flow scenes are made of: the helpers create an object, place it and
 * return a handle for the caller to wire up. Box gives the centred placement that Icon, Panel and
 * Label start from, and Button is a Panel with a Label inside. Art turns a picture name into a
 * sprite, or null when pictures are off, and the widgets then keep their flat colours. Text and
 * picture slots redraw through their changed callback, so callers set the slot and not the drawn
 * component.
 */
#include "game/flow/flow_ui.h"

#include "engine/render/texture_resources.h"

#include <cstring>
#include <map>

#include "engine/content/resources.h"
#include "engine/render/render_device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/text.h"
#include "engine/core/static_reset.h"
#include "game/flow/game_manager.h"
#include "game/look/language_manager.h"
#include "game/look/set_text_str.h"

namespace flow_ui {

// Either a run asks for pictures or an open render device implies them; with neither, no art is
// loaded.
bool DrawsPictures() { return drawsPictures || lb::render::IsOpen(); }

namespace {
// A run that asked for pictures does not leave the next engine drawing them.
const bool kResetAtShutdown = (lb::ResetAtShutdown([] { drawsPictures = false; }), true);
}  // namespace

std::shared_ptr<lb::Sprite> Art(const std::string& name, float border) {
  if (name.empty() || !DrawsPictures()) return nullptr;
  // What follows the six characters of "cover:" is a song id, so "cover:abc" asks for the cover of
  // abc. With no manager, no catalogue or no texture the result is null, and the caller shows its
  // fallback.
  if (name.rfind("cover:", 0) == 0) {
    GameManager* gm = GameManager::Instance();
    auto tex = gm && gm->musicCenter ? gm->musicCenter->CoverTexture(name.substr(6)) : nullptr;
    return tex ? lb::Sprite::Create(tex) : nullptr;
  }
  return lb::LoadSharedSprite(name, border);
}

// Ties the slot to an image on the same object, adding one if there is none. The slot's own sprite
// comes first, then the fallback, then the flat colour.
void ShowSlot(SpriteSlot* slot, const std::string& fallback) {
  auto* img = slot->gameObject()->GetComponent<lb::Image>();
  if (!img) img = slot->gameObject()->AddComponent<lb::Image>();
  lb::Ref<lb::Image> imgRef(img);
  lb::Ref<SpriteSlot> ref(slot);
  // Taken before the first apply, which may overwrite the image's colour; the flat look can then
  // return whenever neither picture is found.
  const lb::Color plain = img->color;
  auto apply = [imgRef, ref, fallback, plain] {
    if (!imgRef || !ref) return;
    auto sprite = Art(ref->sprite());
    if (!sprite) sprite = Art(fallback);
    imgRef->sprite = sprite;
    imgRef->color = sprite ? ref->color() : plain;
  };
  // Assigning replaces any earlier callback. The direct call below it draws the sprite the slot
  // already holds, which no change would announce.
  slot->changed = apply;
  apply();
}

lb::GameObject* Icon(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, const std::string& sprite) {
  lb::GameObject* go = Box(name, parent, pos, size)->gameObject();
  // Without art the box is still returned, empty, so callers need no null check and the layout
  // stays the same.
  if (auto art = Art(sprite)) {
    auto* img = go->AddComponent<lb::Image>();
    img->sprite = art;
    img->preserveAspect = true;
    img->raycastTarget = false;
  }
  return go;
}

lb::RectTransform* Canvas(const char* name, int sortingOrder) {
  lb::GameObject* go = lb::GameObject::CreateUI(name);
  auto* canvas = go->AddComponent<lb::Canvas>();
  canvas->sortingOrder = sortingOrder;
  // The canvases built here share one reference size, so the numbers given to the helpers mean the
  // same on each of them.
  go->AddComponent<lb::CanvasScaler>()->referenceResolution = {1080, 1920};
  return go->rectTransform();
}

lb::RectTransform* Box(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size) {
  lb::GameObject* go = lb::GameObject::CreateUI(name, parent);
  lb::RectTransform* rt = go->rectTransform();
  // Anchored to the parent's centre, so pos is an offset from the middle with y upwards: {0, -600}
  // lies 600 below it.
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

namespace {

// The box's image: the art when it is there (sliced when it has a border), else the flat colour.
void AddImage(lb::GameObject* go, lb::Color color, const char* art, float border) {
  auto* img = go->AddComponent<lb::Image>();
  img->color = color;
  if (auto sprite = art ? Art(art, border) : nullptr) {
    img->sprite = sprite;
    img->type = border > 0 ? lb::Image::Type::Sliced : lb::Image::Type::Simple;
    // White leaves the art's own colours as they are; the given colour would tint it.
    img->color = lb::Color::White();
  }
}

}  // namespace

lb::GameObject* Panel(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, lb::Color color,
                      const char* art, float border) {
  lb::GameObject* go = Box(name, parent, pos, size)->gameObject();
  AddImage(go, color, art, border);
  return go;
}

namespace {

// Titles, headings, button labels and numbers are set in the display face; running text
// (hints, artists, descriptions) in the plain one, which reads better small.
bool ShowsInDisplayFace(const std::string& text, int fontSize) {
  // Size decides first, then content: at size 44 "98.5%" and "x3" pass, while "Loading 5%" fails
  // on its letters and an empty text for want of a digit.
  if (fontSize >= 60) return true;
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (!std::strchr("+-%.,:/xX ", c)) return false;
  }
  return digit;
}

}  // namespace

TextSlot* Label(const char* name, lb::Transform* parent, lb::Vector2 pos, const std::string& text, int fontSize, lb::Color color,
                lb::Vector2 size) {
  lb::GameObject* go = Box(name, parent, pos, size)->gameObject();
  auto* drawn = go->AddComponent<lb::Text>();
  drawn->fontSize = fontSize;
  // A long song title shrinks to its box instead of wrapping out of it.
  drawn->resizeTextForBestFit = true;
  drawn->resizeTextMaxSize = fontSize;
  drawn->resizeTextMinSize = fontSize / 2;
  drawn->color = color;
  drawn->alignment = lb::TextAnchor::MiddleCenter;
  drawn->raycastTarget = false;
  auto* slot = go->AddComponent<TextSlot>();
  lb::Ref<lb::Text> ref(drawn);
  lb::Ref<TextSlot> self(slot);
  // The face is chosen again with each text, since a small label may change from a number to
  // words.
  slot->changed = [ref, self, fontSize] {
    if (!ref || !self) return;
    ref->text = self->text();
    ref->font = ShowsInDisplayFace(self->text(), fontSize) ? lb::Font::Display() : lb::Font::Default();
  };
  // The callback has to be attached by now: setting the slot is what carries the first text to the
  // drawn component.
  slot->SetText(text);
  // Text that matches a language key is also bound to that key; other text stays as given.
  if (LanguageManager::HasKey(text)) SetKeyedText(go, text);
  return slot;
}

// Swells to 1.08 and fades to 0.45 in step, without end. Each leg lasts one period, so a full
// breath takes two. Touches pass through the prompt to what lies behind it.
void Breathe(lb::GameObject* prompt, float period) {
  auto* group = prompt->GetComponent<lb::CanvasGroup>();
  if (!group) group = prompt->AddComponent<lb::CanvasGroup>();
  group->blocksRaycasts = false;
  lb::DOScale(prompt->transform(), 1.08f, period).SetEase(lb::Ease::InOutSine).SetLoops(-1, lb::LoopType::Yoyo);
  lb::DOFade(group, 0.45f, period, prompt).SetEase(lb::Ease::InOutSine).SetLoops(-1, lb::LoopType::Yoyo);
}

lb::GameObject* Button(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size, lb::Color color,
                       const std::string& label, std::function<void()> onClick, const char* art) {
  lb::GameObject* go = Panel(name, parent, pos, size, color, art);
  go->AddComponent<lb::Button>()->onClick.AddListener(std::move(onClick));
  // OneLine finds the caption by the name "Label", so the two must agree.
  Label("Label", go->transform(), {0, 0}, label, 64, lb::Color::White(), size);
  OneLine(go);
  return go;
}

// Reads the button's present size, so it can be called again after a resize. A null button, or one
// without a "Label" text, is left alone.
void OneLine(lb::GameObject* button) {
  lb::Transform* label = button ? button->transform()->Find("Label") : nullptr;
  auto* text = label ? label->gameObject()->GetComponent<lb::Text>() : nullptr;
  if (!text) return;
  const lb::Vector2 size = button->rectTransform()->sizeDelta();
  // Room for one line inside the rounded ends and the outline: best fit then shrinks a long
  // label (a translation, a group name) instead of breaking it over two or touching the edge.
  const float sides = std::max(24.f, size.y * 0.5f);
  // For a button of 560 by 160 with a maximum font size of 64, the sides take 80, which leaves a
  // box of 480 by 83.2. The floor of 0 keeps a very narrow button from getting a negative width.
  label->gameObject()->rectTransform()->SetSizeDelta(
      {std::max(0.f, size.x - sides), std::min(size.y, static_cast<float>(text->resizeTextMaxSize) * 1.3f)});
}

lb::RectTransform* Bar(const char* name, lb::Transform* parent, lb::Vector2 size, lb::Color color, const char* art, float border) {
  lb::GameObject* go = lb::GameObject::CreateUI(name, parent);
  lb::RectTransform* rt = go->rectTransform();
  // Anchor and pivot both sit at the middle of the left edge, so a change of width moves only the
  // right end; with a centred pivot the bar would grow both ways.
  rt->SetAnchors({0, 0.5f}, {0, 0.5f});
  rt->SetPivot({0, 0.5f});
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta(size);
  AddImage(go, color, art, border);
  return rt;
}

}  // namespace flow_ui
