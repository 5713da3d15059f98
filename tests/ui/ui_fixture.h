#pragma once
// A canvas on the offscreen frame, and helpers to place UI and send the pointer.
#include "engine/core/game_object.h"
#include "engine/input/event_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "tests/render/screen_fixture.h"

namespace lb::testing {

class UITest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    GameObject* cg = GameObject::CreateUI("Canvas");
    canvas_ = cg->AddComponent<Canvas>();
    scaler_ = cg->AddComponent<CanvasScaler>();
  }
  Transform* root() const { return canvas_->transform(); }

  // An image centred at `pos` (canvas units from the canvas centre).
  Image* Box(const char* name, Vector2 pos, Vector2 size, Color c, Transform* parent = nullptr) {
    GameObject* go = GameObject::CreateUI(name, parent ? parent : root());
    RectTransform* rt = go->rectTransform();
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    auto* img = go->AddComponent<Image>();
    img->color = c;
    return img;
  }
  // Pointer positions are screen pixels from the bottom-left.
  void Click(Vector2 p) {
    Input::InjectPointerDown(p);
    Input::InjectPointerUp(p);
    Frames(1);
  }
  void Drag(Vector2 from, Vector2 to, int steps = 8) {
    Input::InjectPointerDown(from);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      Input::InjectPointerMove(Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
      Frames(1);
    }
    Input::InjectPointerUp(to);
    Frames(1);
  }
  Vector2 Centre() const { return {static_cast<float>(width_) / 2, static_cast<float>(height_) / 2}; }
  // Pixel at a screen point given bottom-up.
  Color ScreenPixel(Vector2 p) const { return Pixel(static_cast<int>(p.x), height_ - 1 - static_cast<int>(p.y)); }

  Canvas* canvas_ = nullptr;
  CanvasScaler* scaler_ = nullptr;
};

}  // namespace lb::testing
