#include "game/flow/flow_scenes.h"

#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_manager.h"
#include "game/flow/game_root_scene.h"
#include "game/flow/loading_animation.h"
#include "game/flow/loading_music.h"
#include "game/flow/loading_scene.h"
#include "game/flow/settlement.h"

std::function<void()> FlowScenes::MainGameBuilder;

namespace {

lb::RectTransform* Box(const char* name, lb::Transform* parent, lb::Vector2 pos, lb::Vector2 size) {
  lb::GameObject* go = lb::GameObject::CreateUI(name, parent);
  lb::RectTransform* rt = go->rectTransform();
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return rt;
}

TextSlot* Label(const char* name, lb::Transform* parent, lb::Vector2 pos, const char* text = "") {
  TextSlot* t = Box(name, parent, pos, {800, 100})->gameObject()->AddComponent<TextSlot>();
  t->SetText(text);
  return t;
}

lb::RectTransform* Canvas(const char* name) {
  lb::GameObject* go = lb::GameObject::CreateUI(name);
  lb::RectTransform* rt = go->rectTransform();
  rt->SetSizeDelta({1080, 1920});
  return rt;
}

LoadingAnimation* LoadingWord(lb::Transform* parent) {
  lb::RectTransform* word = Box("LoadingText", parent, {0, -300}, {600, 100});
  auto* anim = word->gameObject()->AddComponent<LoadingAnimation>();
  const char* letters[] = {"L", "o", "a", "d", "i", "n", "g"};
  float x = -180;
  for (const char* l : letters) {
    TextSlot* t = Label(l, word, {x, 0}, l);
    t->gameObject()->AddComponent<Tinted>();
    anim->texts.push_back(t->transform());
    x += 60;
  }
  return anim;
}

void BuildRoot() { lb::GameObject::Create("GameRootScene")->AddComponent<GameRootScene>(); }

void BuildLoadingHall() {
  lb::RectTransform* canvas = Canvas("LoadingCanvas");
  lb::GameObject* screen = lb::GameObject::CreateUI("LoadingScene", canvas);
  auto* ls = screen->AddComponent<LoadingScene>();
  lb::RectTransform* barBg = Box("ProgressBg", canvas, {0, -600}, {814, 40});
  ls->progressTs = Box("Progress", barBg, {0, 0}, {LoadingScene::kStartWidth, 40});
  ls->ProgressText = Label("ProgressText", canvas, {0, -680}, "Loading...0%");
  lb::GameObject* popup = Box("NetworkPopup", canvas, {0, 0}, {900, 600})->gameObject();
  Label("NoNetwork", popup->transform(), {0, 100}, "NO NETWORK");
  Label("RetryButton", popup->transform(), {0, -150}, "RETRY");
  popup->SetActive(false);
  ls->networkPopup = popup;
  LoadingWord(canvas);
}

void BuildLoadingGame() {
  lb::RectTransform* canvas = Canvas("LoadingGameCanvas");
  auto* lm = lb::GameObject::CreateUI("LoadingMusic", canvas)->AddComponent<LoadingMusic>();
  lm->bg = Box("ProgressBg", canvas, {0, -600}, {800, 40});
  lm->progressLine = Box("ProgressLine", lm->bg.Get(), {0, 0}, {7, 40});
  lm->text = Label("Percent", canvas, {0, -680}, "Loading...0%");
  lm->DifficultyText = Label("Difficulty", canvas, {0, 200});
  lm->MusicName = Label("MusicName", canvas, {0, 400});
  lm->SingerName = Label("SingerName", canvas, {0, 320});
  lm->CoverImg = Box("Cover", canvas, {0, 800}, {500, 500})->gameObject()->AddComponent<SpriteSlot>();
  lm->anim = lb::GameObject::CreateUI("CloseAnim", canvas)->AddComponent<EffectSlot>();
  lb::GameObject* popup = Box("NetworkPopup", canvas, {0, 0}, {900, 600})->gameObject();
  popup->SetActive(false);
  lm->networkPopup = popup;
  LoadingWord(canvas);
}

void BuildSettlement() {
  lb::RectTransform* canvas = Canvas("SettlementCanvas");
  lb::GameObject* root = lb::GameObject::CreateUI("Settlement", canvas);
  auto* award = root->AddComponent<AwardManager>();
  auto* s = root->AddComponent<Settlement>();
  s->awardManager = award;
  s->topitems = Box("TopItems", canvas, {0, 880}, {1080, 160});
  s->Coin = Label("Coin", s->topitems.Get(), {-300, 0});
  s->Star = Label("Star", s->topitems.Get(), {300, 0});
  s->RecordText = Label("RecordText", canvas, {0, 600});
  s->Points = Label("Points", canvas, {0, 480}, "0");
  s->PerfectCount = Label("PerfectCount", canvas, {-250, 300}, "0");
  s->GreatCount = Label("GreatCount", canvas, {250, 300}, "0");
  s->CoinText = Label("CoinText", canvas, {0, 180});
  lb::GameObject* stars = Box("Stars", canvas, {0, 750}, {600, 200})->gameObject();
  s->Stars = stars;
  for (int i = 0; i < 3; ++i) {
    lb::RectTransform* star = Box("Star", stars->transform(), {-200.f + 200.f * static_cast<float>(i), 0}, {180, 180});
    auto* img = star->gameObject()->AddComponent<SpriteSlot>();
    img->SetSprite("01.主场景/未点亮星星");
    s->starImages.push_back(img);
    s->starParticles.push_back(star->gameObject()->AddComponent<EffectSlot>());
  }
  s->Cover = Box("Cover", canvas, {0, -200}, {400, 400})->gameObject()->AddComponent<SpriteSlot>();
  s->musicName = Label("MusicName", canvas, {0, -460});
  s->singerName = Label("SingerName", canvas, {0, -540});
  s->NextImage = Box("NextImage", canvas, {0, -700}, {500, 160})->gameObject();
  s->effect = Box("Effect", canvas, {0, -700}, {600, 200})->gameObject();
  Label("NextButton", canvas, {0, -700}, "NEXT");
  Label("HomeButton", canvas, {-400, -880}, "HOME");
}

}  // namespace

void FlowScenes::Register() {
  lb::SceneManager::Register("Root", BuildRoot);
  lb::SceneManager::Register("LoadingHall", BuildLoadingHall);
  lb::SceneManager::Register("LoadingGame", BuildLoadingGame);
  lb::SceneManager::Register("Settlement", BuildSettlement);
  lb::SceneManager::Register("MainGame", [] {
    if (MainGameBuilder) MainGameBuilder();
  });
}
