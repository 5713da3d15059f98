// A UI screen: a canvas laid out for 1080 x 1920, a panel, a label and a button that a
// pointer press and release click; drawn offscreen (pass a file name to keep the PNG).
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/render/render_device.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace {

// A child of parent centred at pos (canvas units from the parent's centre).
lb::GameObject* Place(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size) {
  lb::GameObject* go = lb::GameObject::CreateUI(name, parent);
  go->rectTransform()->SetAnchoredPosition(pos);
  go->rectTransform()->SetSizeDelta(size);
  return go;
}

lb::Text* Label(const char* name, lb::Transform* parent, lb::Vector2 pos, const std::string& text, int size) {
  auto* t = Place(name, parent, pos, {900, 140})->AddComponent<lb::Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = lb::TextAnchor::MiddleCenter;
  t->color = lb::Color::White();
  t->raycastTarget = false;  // a label does not catch the touches meant for the button under it
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  lb::Engine engine(lb::EngineConfig{.simulated = true});
  // 540 x 960 pixels; the canvas scaler maps the 1080 x 1920 reference onto them.
  if (!lb::render::UseOffscreen(540, 960)) return 1;
  lb::EnsureInputSystem();

  lb::GameObject* canvasObject = lb::GameObject::CreateUI("Canvas");
  canvasObject->AddComponent<lb::Canvas>();
  canvasObject->AddComponent<lb::CanvasScaler>();
  lb::Transform* canvas = canvasObject->transform();

  Place("Panel", canvas, {0, 0}, {900, 700})->AddComponent<lb::Image>()->color = {0.11f, 0.06f, 0.21f, 1};
  lb::Text* title = Label("Title", canvas, {0, 200}, "TAP THE BUTTON", 72);
  lb::GameObject* buttonObject = Place("Button", canvas, {0, -120}, {500, 160});
  buttonObject->AddComponent<lb::Image>()->color = {1, 0.31f, 0.64f, 1};
  Label("ButtonText", buttonObject->transform(), {0, 0}, "PLAY", 64);

  int clicks = 0;
  buttonObject->AddComponent<lb::Button>()->onClick.AddListener([&] { title->text = "CLICKED " + std::to_string(++clicks); });
  engine.RunFrames(2);

  // Pointer positions are screen pixels from the bottom left: the button's centre is 60 px
  // (120 canvas units) below the middle of the 540 x 960 screen.
  const lb::Vector2 button{270, 480 - 60};
  lb::Input::InjectPointerDown(button);
  lb::Input::InjectPointerUp(button);
  engine.RunFrames(2);
  std::printf("title: %s\n", title->text.c_str());

  const lb::Color pink = lb::render::ReadPixel(150, 540);  // inside the button, left of its label
  std::printf("button pixel: %.2f %.2f %.2f\n", pink.r, pink.g, pink.b);
  if (argc > 1 && !lb::render::SaveScreenshot(argv[1])) return 1;
  lb::render::Close();
  return clicks == 1 && pink.r > 0.9f && pink.g < 0.4f ? 0 : 1;
}
