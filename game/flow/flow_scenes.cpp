/*
 * Builds the start-up, loading and results scenes in code and registers each builder under its
 * scene name. A builder makes a canvas, adds the component that runs the screen, then creates the
 * widgets and stores them in that component's fields, so the component finds its references
 * already wired. Positions are offsets from the parent's centre on a 1080 by 1920 layout, except
 * where anchors are changed. Button callbacks reach their component through a reference they test
 * first.
 */
#include "game/flow/flow_scenes.h"

#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/image.h"
#include "engine/core/static_reset.h"
#include "game/core/asset_names.h"
#include "engine/ui/text.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_root_scene.h"
#include "game/flow/loading_animation.h"
#include "game/flow/loading_music.h"
#include "game/flow/loading_scene.h"
#include "game/flow/settlement.h"
#include "game/look/language_manager.h"

std::function<void()> FlowScenes::MainGameBuilder;
// Whoever wired the level scene in belongs to one run.
static const bool kResetBuilderAtShutdown = (lb::ResetAtShutdown([] { FlowScenes::MainGameBuilder = nullptr; }), true);

namespace {

using flow_ui::Box;
using flow_ui::Label;
using flow_ui::Panel;
const lb::Color kBackdrop{0.106f, 0.063f, 0.208f, 1};
const lb::Color kAccent{1, 0.31f, 0.64f, 1};
const lb::Color kCyan{0.27f, 0.88f, 1, 1};
const lb::Color kDim{1, 1, 1, 0.18f};
const lb::Color kGold{1, 0.84f, 0.29f, 1};
const char* const kDefaultCover = asset_names::kDefaultCover;
// A separate constant from asset_names::kLitStar, which the totals icon uses. The colour switch of
// the results stars compares sprite names with this one, so a star lit under another name stays
// dim.
const char* const kLitStar = asset_names::kResultsLitStar;

// The percentage text already says "Loading": it is the one text that bobs, so the word is
// never shown twice.
LoadingAnimation* Bobbing(TextSlot* text) {
  text->gameObject()->AddComponent<Tinted>();
  auto* anim = text->gameObject()->AddComponent<LoadingAnimation>();
  anim->texts.push_back(text->transform());
  return anim;
}

// The no-network panel: its button runs retry.
lb::GameObject* NetworkPopup(lb::Transform* parent, std::function<void()> retry) {
  // Clear of the bar and its percentage below it.
  lb::GameObject* popup = Panel("NetworkPopup", parent, {0, 100}, {900, 600}, {0.04f, 0.02f, 0.12f, 0.92f}, flow_ui::kPanelArt);
  Label("NoNetwork", popup->transform(), {0, 120}, "NO NETWORK", 72);
  // What could not be loaded, set by the loading screen that shows the panel.
  Label("Detail", popup->transform(), {0, 10}, "", 40, {0.85f, 0.83f, 1, 1}, {820, 100});
  flow_ui::Button("RetryButton", popup->transform(), {0, -140}, {420, 140}, kAccent, "RETRY", std::move(retry), flow_ui::kButtonArt);
  // Deactivated once its children are in place; the panel stays hidden until something activates
  // it.
  popup->SetActive(false);
  return popup;
}

// One object and no canvas: whatever else this scene does comes from the component.
void BuildRoot() { lb::GameObject::Create("GameRootScene")->AddComponent<GameRootScene>(); }

void BuildLoadingHall() {
  lb::RectTransform* canvas = flow_ui::Canvas("LoadingCanvas");
  Panel("Backdrop", canvas, {0, 0}, {1080, 1920}, kBackdrop, flow_ui::kBackdropArt, 0);
  flow_ui::Icon("TitleGlow", canvas, {0, 300}, {900, 900}, asset_names::kSkin1BaseCircle);
  Label("Title", canvas, {0, 300}, "lanebeat", 150);
  Label("Tagline", canvas, {0, 170}, "ONE HOP PER BEAT", 44, {0.85f, 0.75f, 1, 1});
  auto* ls = lb::GameObject::CreateUI("LoadingScene", canvas)->AddComponent<LoadingScene>();
  lb::GameObject* barBg = Panel("ProgressBg", canvas, {0, -600}, {814, 40}, kDim, flow_ui::kBarBackArt, 18);
  // A child of the track, so the fill is placed from the track's left edge. It begins at
  // kStartWidth, the loading screen's own constant, inside a track 814 wide.
  ls->progressTs = flow_ui::Bar("Progress", barBg->transform(), {LoadingScene::kStartWidth, 40}, kCyan, flow_ui::kBarFillArt, 18);
  ls->ProgressText = Label("ProgressText", canvas, {0, -680}, LanguageManager::LoadingPercent(0), 56);
  // The callback may outlive the screen, so it holds a reference it can test; a raw pointer could
  // dangle once the scene is gone.
  lb::Ref<LoadingScene> ref(ls);
  ls->networkPopup = NetworkPopup(canvas, [ref] {
    if (ref) ref->Retry();
  });
  Bobbing(ls->ProgressText.Get());
}

void BuildLoadingGame() {
  lb::RectTransform* canvas = flow_ui::Canvas("LoadingGameCanvas");
  Panel("Backdrop", canvas, {0, 0}, {1080, 1920}, kBackdrop, flow_ui::kBackdropArt, 0);
  auto* lm = lb::GameObject::CreateUI("LoadingMusic", canvas)->AddComponent<LoadingMusic>();
  lm->bg = Panel("ProgressBg", canvas, {0, -600}, {800, 40}, kDim, flow_ui::kBarBackArt, 18)->rectTransform();
  lm->progressLine = flow_ui::Bar("ProgressLine", lm->bg.Get(), {7, 40}, kCyan, flow_ui::kBarFillArt, 18);
  lm->text = Label("Percent", canvas, {0, -680}, LanguageManager::LoadingPercent(0), 56);
  lm->DifficultyText = Label("Difficulty", canvas, {0, 40}, "", 56, kCyan);
  lm->MusicName = Label("MusicName", canvas, {0, 240}, "", 84);
  lm->SingerName = Label("SingerName", canvas, {0, 140}, "", 56, {0.85f, 0.83f, 1, 1});
  // The panel comes before ShowSlot, which then finds its image and remembers kDim as the colour
  // to show when no picture can be drawn.
  lm->CoverImg = Panel("Cover", canvas, {0, 560}, {440, 440}, kDim)->AddComponent<SpriteSlot>();
  flow_ui::ShowSlot(lm->CoverImg.Get(), kDefaultCover);
  lm->anim = lb::GameObject::CreateUI("CloseAnim", canvas)->AddComponent<EffectSlot>();
  // Here the retry goes through the game manager and not this screen's component. The manager is
  // looked up at the press, and without one the button does nothing.
  lm->networkPopup = NetworkPopup(canvas, [] {
    if (GameManager* gm = GameManager::Instance()) gm->BeginCheckNetInLoadingMusic();
  });
  Bobbing(lm->text.Get());
}

void BuildSettlement() {
  lb::RectTransform* canvas = flow_ui::Canvas("SettlementCanvas");
  Panel("Backdrop", canvas, {0, 0}, {1080, 1920}, kBackdrop, flow_ui::kBackdropArt, 0);
  lb::GameObject* root = lb::GameObject::CreateUI("Settlement", canvas);
  // The award manager shares the results object, so the two live and go together; it is created
  // first so that it can be handed over by pointer.
  auto* award = root->AddComponent<AwardManager>();
  auto* s = root->AddComponent<Settlement>();
  s->awardManager = award;
  // The top bar hangs from the top edge, so the safe-area offset moves it down.
  s->topitems = Box("TopItems", canvas, {0, 0}, {0, 160});
  // Replaces the centred anchors Box gives. Anchored to both top corners, a width of 0 means the
  // parent's full width, and the pivot on the top edge keeps the height of 160 below it.
  s->topitems->SetAnchors({0, 1}, {1, 1});
  s->topitems->SetPivot({0.5f, 1});
  flow_ui::Icon("CoinIcon", s->topitems.Get(), {-430, 0}, {80, 80}, asset_names::kCoin);
  flow_ui::Icon("StarIcon", s->topitems.Get(), {200, 0}, {80, 80}, asset_names::kLitStar);
  s->Coin = Label("Coin", s->topitems.Get(), {-300, 0}, "", 60, kGold, {400, 100});
  s->Star = Label("Star", s->topitems.Get(), {300, 0}, "", 60, kGold, {400, 100});
  // Clear of the totals above it and of the stars below.
  s->Heading = Label("Heading", canvas, {0, 772}, "", 64, lb::Color::White(), {900, 90});
  s->RecordText = Label("RecordText", canvas, {0, 505}, "", 72, kCyan);
  s->Points = Label("Points", canvas, {0, 395}, "0", 110);
  s->BestText = Label("BestText", canvas, {0, 305}, "", 44, {0.85f, 0.83f, 1, 1}, {600, 60});
  s->PerfectCount = Label("PerfectCount", canvas, {-250, 175}, "0", 64, lb::Color::White(), {400, 100});
  s->GreatCount = Label("GreatCount", canvas, {250, 175}, "0", 64, lb::Color::White(), {400, 100});
  Label("PerfectTitle", canvas, {-250, 240}, "PERFECT", 44, {0.85f, 0.83f, 1, 1}, {400, 70});
  Label("GreatTitle", canvas, {250, 240}, "GREAT", 44, {0.85f, 0.83f, 1, 1}, {400, 70});
  // The earned coins carry the coin picture of the totals, left of the centred count.
  flow_ui::Icon("EarnedCoinIcon", canvas, {-70, 80}, {64, 64}, asset_names::kCoin);
  s->CoinText = Label("CoinText", canvas, {130, 80}, "", 64, kGold, {300, 100});
  // Left-aligned so that the number keeps its distance from the coin at any length: the box is 300
  // wide around 130 and so begins at -20, while the icon ends at -38.
  s->CoinText->GetComponent<lb::Text>()->alignment = lb::TextAnchor::MiddleLeft;
  lb::GameObject* stars = Box("Stars", canvas, {0, 650}, {600, 200})->gameObject();
  s->Stars = stars;
  for (int i = 0; i < 3; ++i) {
    // Centres at -200, 0 and 200, so stars 160 wide leave gaps of 40.
    lb::GameObject* star = Panel("Star", stars->transform(), {-200.f + 200.f * static_cast<float>(i), 0}, {160, 160}, kDim);
    auto* img = star->AddComponent<SpriteSlot>();
    // Set before a callback is attached, so nothing is drawn by this call. ShowSlot draws the
    // sprite itself, and without pictures the panel is already dim.
    img->SetSprite(asset_names::kUnlitStar);
    lb::Ref<lb::GameObject> starRef(star);
    lb::Ref<SpriteSlot> imgRef(img);
    // With pictures the sprite shows whether the star is lit; without them the flat box has to say
    // it by colour.
    if (flow_ui::DrawsPictures()) {
      flow_ui::ShowSlot(img);
    } else {
      // A lit star turns gold.
      img->changed = [starRef, imgRef] {
        if (!starRef || !imgRef) return;
        if (auto* drawn = starRef->GetComponent<lb::Image>()) drawn->color = imgRef->sprite() == kLitStar ? kGold : kDim;
      };
    }
    // Both lists grow in the same pass, so one index gives the picture and the effect of the same
    // star, counted from the left.
    s->starImages.push_back(img);
    s->starParticles.push_back(star->AddComponent<EffectSlot>());
  }
  s->NextLabel = Label("NextLabel", canvas, {0, -5}, "", 40, kCyan, {600, 50});
  s->Cover = Panel("Cover", canvas, {0, -215}, {360, 360}, kDim)->AddComponent<SpriteSlot>();
  flow_ui::ShowSlot(s->Cover.Get(), kDefaultCover);
  s->musicName = Label("MusicName", canvas, {0, -455}, "", 72);
  s->singerName = Label("SingerName", canvas, {0, -535}, "", 52, {0.85f, 0.83f, 1, 1});
  // Shared by the NEXT and HOME buttons, whose presses are ignored once the results component is
  // gone.
  lb::Ref<Settlement> ref(s);
  lb::GameObject* next = flow_ui::Button("NextButton", canvas, {0, -700}, {560, 160}, kAccent, "NEXT", [ref] {
    if (ref) ref->PressNextButton();
  }, flow_ui::kButtonArt);
  // Button returns the box and keeps its caption in a child, so the text slot is searched for
  // below it; it is the only one there.
  s->nextBtnText = next->GetComponentInChildren<TextSlot>();
  // This and the effect box are centred on the NEXT button. As built they have no image, so they
  // draw nothing over it.
  s->NextImage = Box("NextImage", canvas, {0, -700}, {560, 160})->gameObject();
  s->effect = Box("Effect", canvas, {0, -700}, {600, 200})->gameObject();
  flow_ui::Button("HomeButton", canvas, {0, -870}, {360, 120}, kDim, "HOME", [ref] {
    if (ref) ref->ReturnToHall();
  }, flow_ui::kQuietButtonArt);
}

}  // namespace

// Must run before a scene is loaded by one of these names. MainGame gets a lambda that reads
// MainGameBuilder at each load: a copy taken here would miss a builder assigned later and would
// outlast the reset at shutdown.
void FlowScenes::Register() {
  lb::SceneManager::Register("Root", BuildRoot);
  lb::SceneManager::Register("LoadingHall", BuildLoadingHall);
  lb::SceneManager::Register("LoadingGame", BuildLoadingGame);
  lb::SceneManager::Register("Settlement", BuildSettlement);
  lb::SceneManager::Register("MainGame", [] {
    if (MainGameBuilder) MainGameBuilder();
  });
}
