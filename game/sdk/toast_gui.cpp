/*
 * Shows one short message at a time in the middle of the screen, on a single object that is
 * created on first use and then reused. ShowToast gets that object through Instance, Show fits the
 * text and sizes the box around it, and Update hides it when its time has run out. A new message
 * replaces the one on screen and restarts the clock.
 */
#include "game/sdk/toast_gui.h"

#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/time.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/sdk/sdk_platform.h"

#include <algorithm>
#include <mutex>

namespace Tandri {
namespace {
// Held through the whole creation, so two threads cannot each make a toast. It is not recursive,
// so nothing run during creation may call Instance.
std::mutex gCreateLock;
lb::Ref<ToastGUI> gToast;

lb::RectTransform* Centered(const char* name, lb::Transform* parent) {
  lb::GameObject* go = lb::GameObject::CreateUI(name, parent);
  lb::RectTransform* rt = go->rectTransform();
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  return rt;
}
}  // namespace

ToastGUI* ToastGUI::Instance() {
  std::lock_guard lock(gCreateLock);
  if (auto* t = gToast.Get()) return t;
  lb::GameObject* go = lb::GameObject::CreateUI(kObjectName);
  lb::DontDestroyOnLoad(go);
  // Canvas units are screen pixels here, so the sizes below are the toast's own.
  go->AddComponent<lb::Canvas>()->sortingOrder = kDrawDepth;
  // ShowToast uses the label and background straight away, so Awake must have built both by the
  // time this returns.
  auto* toast = go->AddComponent<ToastGUI>();
  gToast = toast;
  return toast;
}

int32_t ToastGUI::ShowToast(const std::string& text, float duration) { return Instance()->Show(text, duration); }

void ToastGUI::Awake() {
  auto* bg = Centered("Background", gameObject()->transform())->gameObject()->AddComponent<lb::Image>();
  bg->raycastTarget = false;
  // Remains the box colour if the picture is not found or does not load.
  bg->color = {0.13f, 0.1f, 0.22f, 0.92f};
  if (auto path = lb::Resources::ResolvePath(kBackgroundPath, lb::Resources::TextureExtensions())) {
    if (auto tex = lb::Texture2D::LoadFile(path->string())) {
      bg->sprite = lb::Sprite::Create(tex);
      bg->color = lb::Color::White();
    }
  }
  background_ = bg;
  auto* label = Centered("Label", bg->gameObject()->transform())->gameObject()->AddComponent<lb::Text>();
  label->color = lb::Color::White();
  label->alignment = lb::TextAnchor::MiddleCenter;
  label->horizontalOverflow = lb::HorizontalWrapMode::Overflow;
  label->supportRichText = true;
  label->raycastTarget = false;
  label_ = label;
  gameObject()->SetActive(false);
}

int32_t ToastGUI::Show(const std::string& text, float duration) {
  lb::Vector2 screen = SdkPlatform::ScreenSize();
  float bgWidth = std::clamp(screen.x * 0.8f, 600.f, 1920.f);
  lb::Text* label = label_.Get();
  label->text = text;
  // The fallback when no size fits. Otherwise the first size in table order whose text is narrower
  // than 80% of the box wins: a 1920-wide screen gives a 1536 box and a limit of 1228.8.
  FontSize = kFontSizes[7];
  for (int size : kFontSizes) {
    label->fontSize = size;
    if (label->preferredWidth() < bgWidth * 0.8f) {
      FontSize = size;
      break;
    }
  }
  // If nothing fitted, the label still has the last size tried, and the measurements below need
  // the chosen one.
  label->fontSize = FontSize;
  float textWidth = label->preferredWidth();
  float textHeight = label->preferredHeight();
  float bgHeight = textHeight + 44.f;
  BackgroundRect = {(screen.x - bgWidth) / 2, (screen.y - bgHeight) / 2, bgWidth, bgHeight};
  LabelRect = {(screen.x - textWidth) / 2, (screen.y - textHeight) / 2, textWidth, textHeight};
  auto* bgRt = background_->gameObject()->rectTransform();
  bgRt->SetSizeDelta({bgWidth, bgHeight});
  bgRt->SetAnchoredPosition({0, 0});
  label->gameObject()->rectTransform()->SetSizeDelta({bgWidth - 8.f, textHeight + 4.f});
  Text = text;
  Duration = duration;
  PlayingTime = 0;
  IsPlaying = true;
  gameObject()->SetActive(true);
  return ++PopUpID;
}

void ToastGUI::Update() {
  if (!IsPlaying) return;
  // Unscaled time lets the toast run out even while the game's time scale is zero.
  PlayingTime += lb::Time::unscaledDeltaTime();
  if (PlayingTime > Duration) {
    IsPlaying = false;
    gameObject()->SetActive(false);
  }
}

}  // namespace Tandri
