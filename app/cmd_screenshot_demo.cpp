// A scene that shows what the renderer can do until the game's own scenes exist: the lane
// track in perspective with tiles, a ball and coins, and a canvas with text in five scripts.
#include <cstdio>
#include <string>

#include "app/commands.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/animation.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/shadow.h"
#include "engine/ui/text.h"

using namespace lb;

namespace {
// The colour changes by row alone, so four texels of width are enough. Row 0 is exactly the first
// colour and the last row exactly the second; with 256 rows, row 51 is 51/255 = 0.2 of the way.
// The divisor is h - 1, so h must be at least 2.
std::shared_ptr<Texture2D> Gradient(Color top, Color bottom, int h = 256) {
  auto t = std::make_shared<Texture2D>(4, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 4; ++x) t->SetPixel(x, y, Color::Lerp(top, bottom, static_cast<float>(y) / static_cast<float>(h - 1)));
  t->name = "gradient";
  return t;
}

// A rounded rectangle with a soft edge, nine-sliced so it stretches to any panel.
std::shared_ptr<Sprite> RoundedPanel(int radius = 24) {
  // Two corners and a 4-pixel middle: a radius of 24 gives a 52-pixel square.
  int n = radius * 2 + 4;
  auto t = std::make_shared<Texture2D>(n, n, Color::Clear());
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The nearest point of the inner rectangle that lies one radius in from every side. In a
      // corner this is the centre of the corner's circle; along a straight edge it is the point
      // straight across, so one distance test serves both.
      float cx = std::clamp(static_cast<float>(x) + 0.5f, static_cast<float>(radius), static_cast<float>(n - radius));
      float cy = std::clamp(static_cast<float>(y) + 0.5f, static_cast<float>(radius), static_cast<float>(n - radius));
      float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      // Alpha falls from 1 to 0 over one pixel around the radius. For radius 24, pixel (6, 7) is
      // 24.05 from the corner's centre (24, 24), so its alpha is about 0.45, while (7, 7) is
      // opaque and (6, 6) is clear. The colour stays white, so the image's own colour decides the
      // look.
      t->SetPixel(x, y, {1, 1, 1, Mathf::Clamp01(static_cast<float>(radius) - d + 0.5f)});
    }
  auto s = Sprite::Create(t);
  // The borders equal the radius, so the corners keep their shape and the plain middle is what
  // stretches. Change one and the other must follow.
  s->border = {static_cast<float>(radius), static_cast<float>(radius), static_cast<float>(radius), static_cast<float>(radius)};
  s->name = "panel";
  return s;
}

// Both anchors are the same point, so the size delta is the full size and not a margin against the
// parent. An anchor of {0.5, 1} is the middle of the parent's top edge, from where negative y goes
// down.
RectTransform* Place(GameObject* go, Vector2 anchor, Vector2 pos, Vector2 size) {
  RectTransform* rt = go->rectTransform();
  rt->SetAnchors(anchor, anchor);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

// Labels are no raycast target, so a tap on a button's caption reaches the button beneath it. The
// returned text lets callers hang a shadow or a layout height on the same object.
Text* Label(Transform* parent, const std::string& s, int size, Color c, TextAnchor align, Vector2 anchor, Vector2 pos, Vector2 box) {
  GameObject* go = GameObject::CreateUI("Text", parent);
  Place(go, anchor, pos, box);
  auto* t = go->AddComponent<Text>();
  t->text = s;
  t->fontSize = size;
  t->color = c;
  t->alignment = align;
  t->raycastTarget = false;
  return t;
}
}  // namespace

// Creates objects and nothing more: the caller has an engine and a render target ready beforehand,
// and runs the frames that move and draw the scene.
void BuildRenderDemoScene() {
  // World: the four-lane track running away from a camera above and behind the ball.
  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->backgroundColor = Color::Hex(0x1B1035);
  cam->fieldOfView = 60;
  camGo->transform()->SetPosition({0, 9, -14});
  // Pitched 28 degrees down from 9 units up, the middle of the view meets the ground about 17
  // units ahead, near z = 3, just short of the ball at z = 4.
  camGo->transform()->SetEulerAngles({28, 0, 0});

  const Color laneColors[4] = {Color::Hex(0x2E2A6B), Color::Hex(0x342F78), Color::Hex(0x2E2A6B), Color::Hex(0x342F78)};
  for (int i = 0; i < 4; ++i) {
    GameObject* lane = CreatePrimitive(PrimitiveType::Plane, nullptr, laneColors[i]);
    lane->SetName("Lane" + std::to_string(i));
    // Lane centres lie at x = -4.5, -1.5, 1.5 and 4.5. The tiles, coins and ball repeat this
    // 3-unit spacing, so a change here has to be made there too.
    lane->transform()->SetPosition({-4.5f + 3.f * static_cast<float>(i), 0, 40});
    lane->transform()->SetLocalScale({2.9f, 1, 110});
  }
  // The lane of each tile from near to far. Entries must be 0 to 3, and the loop below reads
  // exactly twelve of them.
  const int lanesOfTiles[] = {1, 2, 2, 0, 3, 1, 2, 0, 1, 3, 2, 1};
  for (int k = 0; k < 12; ++k) {
    // Tiles 3, 7 and 11, every fourth one, are pink.
    GameObject* tile = CreatePrimitive(PrimitiveType::Cube, nullptr, k % 4 == 3 ? Color::Hex(0xFF4FA3) : Color::Hex(0x46E0FF));
    tile->SetName("Tile");
    // The height of 0.15 is half the tile's thickness, which rests its underside on the track. The
    // tiles run from z = 4 to z = 81 in steps of 7.
    tile->transform()->SetPosition({-4.5f + 3.f * static_cast<float>(lanesOfTiles[k]), 0.15f, 4.f + 7.f * static_cast<float>(k)});
    tile->transform()->SetLocalScale({2.6f, 0.3f, 2.6f});
  }
  for (int k = 0; k < 6; ++k) {
    GameObject* coin = CreatePrimitive(PrimitiveType::Sphere, nullptr, Color::Hex(0xFFD54A));
    coin->SetName("Coin");
    // The coins step across the lanes in turn, 0, 1, 2, 3, 0, 1, and the small z scale flattens
    // each sphere into a disc that faces the camera.
    coin->transform()->SetPosition({-4.5f + 3.f * static_cast<float>(k % 4), 1.0f, 14.f + 9.f * static_cast<float>(k)});
    coin->transform()->SetLocalScale({0.9f, 0.9f, 0.25f});
  }
  GameObject* ball = CreatePrimitive(PrimitiveType::Sphere, nullptr, Color::Hex(0xFFFFFF));
  ball->SetName("Ball");
  // Lane 1 at z = 4, directly over the first tile.
  ball->transform()->SetPosition({-1.5f, 2.2f, 4});
  ball->transform()->SetLocalScale({1.6f, 1.6f, 1.6f});
  auto* trail = ball->AddComponent<ParticleSystem>();
  trail->main.startColor = Color::Hex(0x9CF6FF, 0.8f);
  trail->main.startSize = 0.5f;
  trail->main.startSpeed = 3.f;
  trail->main.startLifetime = 0.8f;
  trail->shape.angle = 40;
  // At 60 particles a second, each living 0.8 s, about 48 are in the air at once.
  trail->emission.rateOverTime = 60;
  ball->transform()->SetEulerAngles({-90, 0, 0});  // the trail streams back towards the camera
  // One hop per beat at 120 beats a minute.
  auto hop = AnimationClip::Create("Hop", 0.5f, WrapMode::Loop);
  // The curve starts and ends at 0.9, so the loop closes without a jump; the peak of 2.4 comes
  // halfway, at 0.25 s.
  hop->Add("", AnimatedProperty::LocalPositionY, AnimationCurve{{{0, 0.9f}, {0.25f, 2.4f}, {0.5f, 0.9f}}});
  auto* hopper = ball->AddComponent<Animation>();
  hopper->clip = hop;
  // The clip has to be added under this name before the lookup below can find its state. That
  // state starts 0.2 s in, shortly before the peak.
  hopper->AddClip(hop, "Hop");
  (*hopper)["Hop"]->time = 0.2f;

  // Canvas: title, score bar, a button and the five scripts the game is translated into.
  GameObject* canvasGo = GameObject::CreateUI("Canvas");
  canvasGo->AddComponent<Canvas>();
  // The reference matches the 1080 by 1920 target of the render-demo command, so there one canvas
  // unit is one pixel.
  canvasGo->AddComponent<CanvasScaler>()->referenceResolution = {1080, 1920};
  Transform* root = canvasGo->transform();

  GameObject* sky = GameObject::CreateUI("TopShade", root);
  Place(sky, {0.5f, 1}, {0, -260}, {1080, 520});
  auto* skyImg = sky->AddComponent<RawImage>();
  // The far end has zero alpha and the camera's background colour, so the shade fades into the
  // scene without an edge.
  skyImg->texture = Gradient(Color::Hex(0x0B0620, 0.95f), Color::Hex(0x1B1035, 0.0f));
  // The shade is wide and purely decorative, so it must not take taps.
  skyImg->raycastTarget = false;

  Text* title = Label(root, "lanebeat", 150, Color::White(), TextAnchor::MiddleCenter, {0.5f, 1}, {0, -170}, {1000, 200});
  auto* glow = title->gameObject()->AddComponent<Shadow>();
  glow->effectColor = Color::Hex(0xFF4FA3, 0.8f);
  glow->effectDistance = {6, -6};
  Label(root, "<color=#46E0FF>hop</color> on every <color=#FF4FA3>beat</color>", 56, Color::Hex(0xD8D4FF), TextAnchor::MiddleCenter,
        {0.5f, 1}, {0, -290}, {1000, 90});

  auto panelSprite = RoundedPanel();
  GameObject* bar = GameObject::CreateUI("Progress", root);
  Place(bar, {0.5f, 1}, {0, -390}, {760, 36});
  auto* barBg = bar->AddComponent<Image>();
  barBg->sprite = panelSprite;
  barBg->type = Image::Type::Sliced;
  barBg->color = Color::Hex(0xFFFFFF, 0.18f);
  GameObject* fill = GameObject::CreateUI("Fill", bar->transform());
  // The fill covers the whole bar and is cropped by its fill amount instead of being resized: 0.62
  // shows about 471 of the 760 units.
  fill->rectTransform()->Stretch();
  auto* fillImg = fill->AddComponent<Image>();
  fillImg->type = Image::Type::Filled;
  fillImg->fillMethod = Image::FillMethod::Horizontal;
  fillImg->fillAmount = 0.62f;
  fillImg->color = Color::Hex(0x46E0FF);
  Label(root, "SCORE 12 480", 54, Color::White(), TextAnchor::MiddleLeft, {0.5f, 1}, {-180, -460}, {400, 70});
  Label(root, "X12", 54, Color::Hex(0xFFD54A), TextAnchor::MiddleRight, {0.5f, 1}, {300, -460}, {160, 70});

  GameObject* langs = GameObject::CreateUI("Languages", root);
  Place(langs, {0.5f, 0}, {0, 560}, {900, 520});
  auto* langBg = langs->AddComponent<Image>();
  langBg->sprite = panelSprite;
  langBg->type = Image::Type::Sliced;
  langBg->color = Color::Hex(0x0B0620, 0.72f);
  auto* column = langs->AddComponent<VerticalLayoutGroup>();
  // Five rows of 84, four gaps of 8 and 60 of vertical padding come to 512, which just fits the
  // 520-high panel. A sixth line would need a taller panel.
  column->padding = {40, 40, 30, 30};
  column->spacing = 8;
  column->childAlignment = TextAnchor::MiddleCenter;
  const char* lines[] = {"Tap to play", "Нажмите, чтобы играть", "Chạm để chơi", "点击开始游戏", "แตะเพื่อเล่น"};
  for (const char* s : lines) {
    Text* t = Label(langs->transform(), s, 62, Color::White(), TextAnchor::MiddleCenter, {0.5f, 0.5f}, {}, {800, 80});
    t->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 84;
  }

  GameObject* btn = GameObject::CreateUI("PlayButton", root);
  Place(btn, {0.5f, 0}, {0, 180}, {520, 150});
  auto* btnImg = btn->AddComponent<Image>();
  btnImg->sprite = RoundedPanel(60);
  btnImg->type = Image::Type::Sliced;
  btnImg->color = Color::Hex(0xFF4FA3);
  Text* playLabel = Label(btn->transform(), "PLAY", 80, Color::White(), TextAnchor::MiddleCenter, {0.5f, 0.5f}, {}, {520, 150});
  // The listener outlives this function, so it holds a Ref and checks it on each click, in case
  // the label is gone by then. The count lives in the listener itself, and the first click shows
  // "PLAY x1".
  Ref<Text> labelRef(playLabel);
  btn->AddComponent<Button>()->onClick.AddListener([labelRef, n = 0]() mutable {
    if (Text* t = labelRef.Get()) t->text = "PLAY x" + std::to_string(++n);
  });

  // Radial fill, as the revive countdown uses.
  GameObject* ring = GameObject::CreateUI("Countdown", root);
  Place(ring, {1, 1}, {-110, -560}, {120, 120});
  auto* ringImg = ring->AddComponent<Image>();
  // A radius of 60 makes a 124-pixel sprite that is almost a circle, so the radial fill of 0.7
  // shows a sector of 252 degrees.
  ringImg->sprite = RoundedPanel(60);
  ringImg->type = Image::Type::Filled;
  ringImg->fillMethod = Image::FillMethod::Radial360;
  ringImg->fillOrigin = 2;
  ringImg->fillAmount = 0.7f;
  ringImg->color = Color::Hex(0xFFD54A);
}


// Every control the toolkit has, in the look the demo uses: for eyes, and for the gallery test.
void BuildUiGalleryScene() {
  GameObject* camGo = GameObject::Create("Main Camera");
  // There is no world to look at here, so the camera gets a background colour and no position.
  camGo->AddComponent<Camera>()->backgroundColor = Color::Hex(0x1B1035);
  GameObject* canvasGo = GameObject::CreateUI("Canvas");
  canvasGo->AddComponent<Canvas>();
  canvasGo->AddComponent<CanvasScaler>();
  Transform* root = canvasGo->transform();
  auto panel = RoundedPanel();
  // On the 120-high buttons the two 60-pixel borders take up the whole height, which makes the
  // ends half circles.
  auto pill = RoundedPanel(60);
  auto sliced = [](GameObject* go, const std::shared_ptr<Sprite>& sp, Color c) {
    auto* img = go->AddComponent<Image>();
    img->sprite = sp;
    img->type = Image::Type::Sliced;
    img->color = c;
    return img;
  };
  Label(root, "controls", 110, Color::White(), TextAnchor::MiddleCenter, {0.5f, 1}, {0, -130}, {1000, 160});

  // Buttons: normal, pressed look, not interactable.
  const char* names[] = {"Play", "Pressed", "Locked"};
  for (int i = 0; i < 3; ++i) {
    GameObject* b = GameObject::CreateUI(names[i], root);
    // Centres at -330, 0 and 330 with a width of 290 leave gaps of 40.
    Place(b, {0.5f, 1}, {-330.f + 330.f * static_cast<float>(i), -330}, {290, 120});
    sliced(b, pill, Color::Hex(0xFF4FA3));
    auto* btn = b->AddComponent<Button>();
    // A still picture has no finger on the button, so the pressed colour is made the normal one.
    if (i == 1) btn->colors.normalColor = btn->colors.pressedColor;
    if (i == 2) btn->interactable = false;
    Label(b->transform(), names[i], 56, Color::White(), TextAnchor::MiddleCenter, {0.5f, 0.5f}, {}, {290, 120});
  }

  // Toggles, on and off.
  for (int i = 0; i < 2; ++i) {
    GameObject* t = GameObject::CreateUI("Toggle", root);
    Place(t, {0.5f, 1}, {-400.f + 480.f * static_cast<float>(i), -520}, {147, 84});
    sliced(t, RoundedPanel(42), i == 0 ? Color::Hex(0x46E0FF) : Color::Hex(0xFFFFFF, 0.25f));
    GameObject* knob = GameObject::CreateUI("Knob", t->transform());
    // The knob's side, the track's colour and the caption are all picked from i, and must agree
    // with the state given to the toggle below. An offset of 32 leaves the 70-wide knob 6.5 units
    // from the end of the 147-wide track.
    Place(knob, {0.5f, 0.5f}, {i == 0 ? 32.f : -32.f, 0}, {70, 70});
    sliced(knob, RoundedPanel(35), Color::White());
    auto* tg = t->AddComponent<Toggle>();
    tg->SetIsOnWithoutNotify(i == 0);
    Label(root, i == 0 ? "Vibration: on" : "Sound: off", 44, Color::Hex(0xD8D4FF), TextAnchor::MiddleLeft, {0.5f, 1},
          {-400.f + 480.f * static_cast<float>(i) + 290.f, -520}, {400, 84});
  }

  // A slider at 30 of 60 (the drag sensitivity).
  GameObject* sl = GameObject::CreateUI("Sensitivity", root);
  Place(sl, {0.5f, 1}, {0, -680}, {760, 28});
  sliced(sl, RoundedPanel(14), Color::Hex(0xFFFFFF, 0.2f));
  GameObject* fill = GameObject::CreateUI("Fill", sl->transform());
  fill->rectTransform()->Stretch();
  sliced(fill, RoundedPanel(14), Color::Hex(0x46E0FF));
  GameObject* handle = GameObject::CreateUI("Handle", sl->transform());
  handle->rectTransform()->SetSizeDelta({70, 70});
  sliced(handle, RoundedPanel(35), Color::White());
  auto* slider = sl->AddComponent<Slider>();
  slider->fillRect = fill->rectTransform();
  slider->handleRect = handle->rectTransform();
  // The range is widened before the value is set, so that 30 lies inside it, at the middle of the
  // track.
  slider->maxValue = 60;
  slider->SetValueWithoutNotify(30);
  Label(root, "Sensitivity 30", 44, Color::Hex(0xD8D4FF), TextAnchor::MiddleCenter, {0.5f, 1}, {0, -750}, {600, 70});

  // An input field with its placeholder.
  GameObject* field = GameObject::CreateUI("Search", root);
  Place(field, {0.5f, 1}, {0, -880}, {760, 110});
  sliced(field, pill, Color::Hex(0xFFFFFF, 0.12f));
  auto* input = field->AddComponent<InputField>();
  // The placeholder and the typed text share one box and alignment, so typing begins exactly where
  // the hint stood.
  Text* ph = Label(field->transform(), "Search songs", 48, Color::Hex(0xFFFFFF, 0.45f), TextAnchor::MiddleLeft, {0.5f, 0.5f}, {20, 0}, {680, 110});
  Text* typed = Label(field->transform(), "", 48, Color::White(), TextAnchor::MiddleLeft, {0.5f, 0.5f}, {20, 0}, {680, 110});
  input->placeholder = ph;
  input->textComponent = typed;

  // A scroll view of song rows, masked to its frame and laid out by a column.
  GameObject* view = GameObject::CreateUI("SongList", root);
  Place(view, {0.5f, 0}, {0, 520}, {860, 820});
  sliced(view, panel, Color::Hex(0x0B0620, 0.72f));
  view->AddComponent<RectMask2D>();
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  GameObject* content = GameObject::CreateUI("Content", view->transform());
  RectTransform* crt = content->rectTransform();
  // Anchored along the view's top edge with its pivot there too, the content takes the view's
  // width and grows downwards as rows are added.
  crt->SetAnchors({0, 1}, {1, 1});
  crt->SetPivot({0.5f, 1});
  crt->SetSizeDelta({0, 0});
  auto* column = content->AddComponent<VerticalLayoutGroup>();
  column->padding = {24, 24, 24, 24};
  column->spacing = 18;
  // Rows keep their preferred 120 instead of sharing out spare height.
  column->childForceExpandHeight = false;
  // The content's height comes from its rows: eight of 120, seven gaps of 18 and 48 of padding
  // make 1134. That is 314 more than the 820-high view, so the list has something to scroll.
  content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = crt;
  const char* songs[] = {"EN001  Neon Lanes", "EN002  Midnight Hop", "RU001  Ночной ритм", "VN001  Nhịp cầu vồng", "CN001  星光跳跃",
                         "TH001  จังหวะดาว", "EN003  Four Beats", "EN004  Last Tile"};
  int k = 0;
  for (const char* title : songs) {
    GameObject* row = GameObject::CreateUI("Row", content->transform());
    sliced(row, panel, k % 2 ? Color::Hex(0x342F78) : Color::Hex(0x2E2A6B));
    row->AddComponent<LayoutElement>()->preferredHeight = 120;
    row->AddComponent<Button>();
    Label(row->transform(), title, 50, Color::White(), TextAnchor::MiddleLeft, {0, 0.5f}, {380, 0}, {700, 120});
    GameObject* star = GameObject::CreateUI("Stars", row->transform());
    Place(star, {1, 0.5f}, {-90, 0}, {120, 50});
    auto* stars = star->AddComponent<Image>();
    stars->color = Color::Hex(0xFFD54A);
    stars->type = Image::Type::Filled;
    stars->fillMethod = Image::FillMethod::Horizontal;
    // Multiplying by 37 scatters the fills without a random source, so each run gives the same
    // picture: 0, 0.37, 0.74, 0.11 and so on.
    stars->fillAmount = static_cast<float>((k * 37) % 100) / 100.f;
    ++k;
  }
  // 1 is the top of the list; it is set last, once the rows exist.
  scroll->SetVerticalNormalizedPosition(1);
}

namespace {
// lanebeat render-demo [FILE] [FRAMES]: the demo scene offscreen, written as PNG.
int RenderDemo(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "render-demo.png";
  // Text that is not a number reads as 0 and, like a negative count, is raised to one frame.
  int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  Engine engine(EngineConfig{.simulated = true});
  if (!render::UseOffscreen(1080, 1920)) return 1;
  BuildRenderDemoScene();
  engine.RunFrames(frames);
  // The picture has to be taken before the device is closed. The result is kept so that closing
  // happens on failure as well.
  bool ok = render::SaveScreenshot(out);
  if (ok) std::printf("%s\n", out.c_str());
  render::Close();
  return ok ? 0 : 1;
}

// lanebeat ui-gallery [FILE]: every control, offscreen, written as PNG.
int UiGallery(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "ui-gallery.png";
  Engine engine(EngineConfig{.simulated = true});
  if (!render::UseOffscreen(1080, 1920)) return 1;
  BuildUiGalleryScene();
  engine.RunFrames(3);
  bool ok = render::SaveScreenshot(out);
  if (ok) std::printf("%s\n", out.c_str());
  render::Close();
  return ok ? 0 : 1;
}
}  // namespace

LB_COMMAND("render-demo", RenderDemo);
LB_COMMAND("ui-gallery", UiGallery);
