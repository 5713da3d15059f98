#include "game/flow/level_flow.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/render/render_device.h"
#include "engine/core/rect_transform.h"
#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "game/flow/flow_ui.h"
#include "game/gameplay/level_panels.h"
#include "game/gameplay/ball.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_outcome.h"
#include "game/gameplay/beat_map.h"
#include "game/gameplay/change_color.h"
#include "game/level_extras/new_player_guide.h"
#include "game/gameplay/point_count.h"
#include "game/gameplay/show_fps.h"
#include "game/gameplay/sliders.h"
#include "game/music/sound_manager.h"
#include "game/player/stored_keys.h"
#include "game/scenes/level_scene.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/core/asset_names.h"


namespace {
FlowServices* Catalogue() { return GameManager::Instance()->musicCenter.get(); }

const char* const kPauseArt = asset_names::kPauseButton;
const char* const kRingArt = asset_names::kCountdownRing;

// A veil over the level with a neon card in its middle. The veil only darkens: touches
// beside the card reach what is under it, as before there was a veil. The revive offer opens
// from 0.9 of its size, so the veil is drawn larger by that much: the screen is dimmed whole
// from the offer's first frame.
lb::GameObject* Overlay(const char* name, lb::Transform* ui, lb::Vector2 cardSize, lb::Transform*& card) {
  lb::GameObject* veil = flow_ui::Panel(name, ui, {0, 0}, {1080 / 0.9f, 1920 / 0.9f}, {0, 0, 0, 0});
  if (flow_ui::DrawsPictures()) {
    auto* img = veil->GetComponent<lb::Image>();
    img->color = {0.02f, 0.0f, 0.06f, 0.55f};
    img->raycastTarget = false;
  }
  card = flow_ui::Panel("Card", veil->transform(), {0, 0}, cardSize, {0.04f, 0.02f, 0.12f, 0.92f}, flow_ui::kPanelArt)->transform();
  return veil;
}

// A best star of the title block drawn as a star picture: lit for "*", unlit otherwise.
void ShowStarPicture(TextSlot* star) {
  if (auto* drawn = star->GetComponent<lb::Text>()) drawn->SetEnabled(false);
  auto* img = star->gameObject()->AddComponent<lb::Image>();
  img->raycastTarget = false;
  img->preserveAspect = true;
  lb::Ref<lb::Image> imgRef(img);
  lb::Ref<TextSlot> ref(star);
  auto drawnText = std::move(star->changed);
  star->changed = [drawnText, imgRef, ref] {
    if (drawnText) drawnText();
    if (imgRef && ref) imgRef->sprite = flow_ui::Art(ref->text() == "*" ? asset_names::kResultsLitStar : asset_names::kUnlitStar);
  };
  star->changed();
}
}  // namespace

// The new player's guide around the ball: arrows sliding out to both sides, what to do, and
// a confirm that dismisses first the landing hint, then the guide.
static lb::GameObject* BuildGuide(lb::Transform* home) {
  lb::GameObject* guide = flow_ui::Box("newPlayerPrefab", home, {0, 0}, {1080, 1920})->gameObject();
  for (auto [name, x, dir] : {std::tuple{"ArrowLeft", -150.f, ArrowEffect::left}, std::tuple{"ArrowRight", 150.f, ArrowEffect::right}}) {
    lb::Transform* lane = flow_ui::Box(name, guide->transform(), {x, -170}, {300, 128});
    lb::GameObject* arrow = flow_ui::Icon("Arrow", lane, {0, 0}, {144, 96}, asset_names::kGuideArrow);
    if (dir == ArrowEffect::left) arrow->transform()->SetLocalScale({-1, 1, 1});
    arrow->AddComponent<ArrowEffect>()->Direction = dir;
  }
  flow_ui::Label("GuideDrag", guide->transform(), {0, -340}, "Guide Drag", 52, {0.27f, 0.88f, 1, 1}, {1000, 80});
  auto* leading = guide->AddComponent<NewPlayerLeading>();
  lb::Transform* tap = flow_ui::Box("Tap", guide->transform(), {0, -430}, {1000, 90});
  flow_ui::Label("GuideLand", tap, {0, 0}, "Guide Land", 44, lb::Color::White(), {760, 80});
  flow_ui::Icon("Hand", tap, {300, 0}, {96, 96}, asset_names::kGuideTap);
  leading->Tap = tap->gameObject();
  flow_ui::Button("btn", guide->transform(), {0, -720}, {360, 110}, {1, 1, 1, 0.18f}, "Guide Got It", [] {}, flow_ui::kQuietButtonArt);
  guide->SetActive(false);
  return guide;
}

void LevelFlow::BuildMainGame() {
  LevelSceneOptions options;
  // The level's pictures are only loaded when a frame is drawn (a window or a screenshot).
  options.withArt = flow_ui::DrawsPictures();
  LevelScene scene = BuildLevelScene(options);
  auto* flow = scene.sliders->gameObject()->AddComponent<LevelFlow>();

  using flow_ui::Label;
  const lb::Color accent{1, 0.31f, 0.64f, 1}, dim{1, 1, 1, 0.18f}, gold{1, 0.84f, 0.29f, 1};
  lb::Transform* ui = flow_ui::Canvas("LevelPanels", 10);
  lb::Ref<LevelFlow> ref(flow);

  // Home: the song title block, its best stars and the totals; labels only, so a drag
  // anywhere reaches the play area.
  lb::Transform* home = flow_ui::Box("forfunctionalgroup", ui, {0, 0}, {1080, 1920});
  flow->forfunctionalgroup = home->gameObject();
  flow->titleText = Label("MusicName", home, {0, 620}, "", 84, lb::Color::White(), {1060, 120});
  flow->singerText = Label("SingerName", home, {0, 530}, "", 52, {0.85f, 0.83f, 1, 1});
  for (int i = 0; i < 3; ++i) {
    TextSlot* star = Label("Star", home, {-120.f + 120.f * static_cast<float>(i), 430}, "", 72, gold, {100, 100});
    flow->starTexts.push_back(star);
    if (flow_ui::DrawsPictures()) ShowStarPicture(star);
  }
  // The totals sit under the level's lives and star bar, in one group that the home menu
  // slides aside (to the song list's top bar) and back.
  lb::RectTransform* totals = flow_ui::Box("CoinStarGroup", home, {kCoinStarHomeX, 760}, {520, 100});
  totals->gameObject()->AddComponent<lb::CanvasGroup>();
  flow->CoinStarGroup = totals;
  flow_ui::Icon("CoinIcon", totals, {-200, 0}, {72, 72}, asset_names::kCoin);
  flow_ui::Icon("StarIcon", totals, {70, 0}, {72, 72}, asset_names::kLitStar);
  flow->CoinText = Label("CoinText", totals, {-80, 0}, "", 56, gold, {160, 90});
  flow->StarText = Label("StarText", totals, {180, 0}, "", 56, gold, {140, 90});
  // The song's cover under its title block (the default picture until the cover arrives).
  flow->coverImage = flow_ui::Box("Cover", home, {0, 170}, {340, 340})->gameObject()->AddComponent<SpriteSlot>();
  flow->coverImage->gameObject()->AddComponent<lb::Image>()->raycastTarget = false;
  flow_ui::ShowSlot(flow->coverImage.Get(), asset_names::kDefaultCover);
  flow_ui::Breathe(Label("Hint", home, {0, -560}, "DRAG TO PLAY", 72)->gameObject());
  flow->newPlayerPrefab = BuildGuide(home);

  flow->forgame = flow_ui::Box("forgame", ui, {0, 0}, {1080, 1920})->gameObject();
  flow->forgame->SetActive(false);
  const bool pauseArt = flow_ui::Art(kPauseArt) != nullptr;
  flow->stopbtn = flow_ui::Button("stopbtn", ui, {430, 850}, {140, 140}, {0, 0, 0, 0.35f}, pauseArt ? "" : "II", [ref] {
    if (ref) ref->PressPause();
  }, pauseArt ? kPauseArt : nullptr);
  flow->stopbtn->SetActive(false);

  // Below the track's lanes and clear of the HUD; it breathes like the home screen's hint.
  TextSlot* wait = Label("WaitPrompt", ui, {0, -560}, "Drag To Resume", 64, {0.27f, 0.88f, 1, 1});
  flow->waitPrompt = wait->gameObject();
  flow_ui::Breathe(flow->waitPrompt.Get());
  flow->waitPrompt->SetActive(false);

  lb::Transform* missCard = nullptr;
  lb::GameObject* miss = Overlay("misspanel", ui, {900, 800}, missCard);
  flow_ui::Icon("Heart", missCard, {0, 400}, {150, 150}, asset_names::kLife);
  Label("ReviveTitle", missCard, {0, 250}, "CONTINUE?", 84);
  if (auto ringArt = flow_ui::Art(kRingArt)) {
    auto* back = flow_ui::Box("RingBack", missCard, {0, 60}, {250, 250})->gameObject()->AddComponent<lb::Image>();
    back->sprite = ringArt;
    back->color = {1, 1, 1, 0.15f};
    back->raycastTarget = false;
    auto* ring = flow_ui::Box("Ring", missCard, {0, 60}, {250, 250})->gameObject()->AddComponent<lb::Image>();
    ring->sprite = ringArt;
    ring->type = lb::Image::Type::Filled;
    ring->fillMethod = lb::Image::FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->fillClockwise = false;
    ring->raycastTarget = false;
    flow->countDownRing = ring;
  }
  flow->countDownText = Label("Countdown", missCard, {0, 60}, "", 120, gold, {300, 160});
  flow_ui::Button("reviveBtn", missCard, {0, -220}, {520, 160}, accent, "REVIVE", [ref] {
    if (ref) ref->PressRevive();
  }, flow_ui::kButtonArt);
  flow->countDown = miss->AddComponent<CountDown>();
  miss->SetActive(false);
  flow->misspanel = miss;

  lb::Transform* pauseCard = nullptr;
  lb::GameObject* pause = Overlay("Pause", ui, {900, 700}, pauseCard);
  Label("PauseTitle", pauseCard, {0, 220}, "PAUSED", 84);
  flow->pausePanel = pause->AddComponent<Pause>();
  lb::Ref<Pause> pauseRef(flow->pausePanel.Get());
  flow_ui::Button("resume", pauseCard, {0, 20}, {520, 150}, accent, "RESUME", [pauseRef] {
    if (pauseRef) pauseRef->Hide();
  }, flow_ui::kButtonArt);
  flow_ui::Button("quit", pauseCard, {0, -180}, {520, 150}, dim, "QUIT", [pauseRef] {
    if (pauseRef) pauseRef->Quit();
  }, flow_ui::kQuietButtonArt);
  pause->SetActive(false);
  GameManager* gm = GameManager::Instance();
  flow->ad = flow_ui::Box("Ad", ui, {0, 0}, {gm->ScreenWidth(), gm->ScreenHeight()})->gameObject()->AddComponent<Ad>();
  // Screens that live on the home screen beside the level (the menu, the song hall).
  for (const auto& build : HomeScreens) build(home, flow);
  scene.sliders->SetReviveOffer(miss, flow->countDown.Get(), flow->ad.Get());
}

void LevelFlow::PressRevive() {
  if (Sliders* s = sliders()) s->ReviveButton();
}

void LevelFlow::PressPause() {
  Sliders* s = sliders();
  if (pausePanel && s && s->StartPlay && !s->ifPause) pausePanel->Show();
}

void LevelFlow::Awake() { Instance = this; }

void LevelFlow::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

Sliders* LevelFlow::sliders() const { return GetComponent<Sliders>(); }

void LevelFlow::Start() {
  RLAdsManager::Instance()->DotEvent("UE", "view_show", "首页");
  GameManager* gm = GameManager::Instance();
  if (Sliders* s = sliders()) {
    gm->SetScreenWidth(s->width);
    gm->SetScreenHeight(s->height);
    SlidersFlow hooks;
    hooks.onLevelEnd = [this](bool won) { OnLevelEnd(won); };
    hooks.reloadSong = [this] {
      if (!loading_) StartCoroutine(Load());
    };
    hooks.playSound = [](const std::string& name, float volume) {
      if (FlowServices* cat = Catalogue()) cat->PlayOneShot(name, volume);
    };
    s->SetFlow(std::move(hooks));
  }
  // The ball wears the skin in use; the background change picks the skin's look variant.
  PlayerCenter::ApplyBallSkin = [](EnumSkinType skin) {
    lb::GameObject* ball = lb::GameObject::Find("Ball");
    Tinted* tint = ball ? ball->GetComponent<Tinted>() : nullptr;
    if (tint) tint->SetTexture(PlayerCenter::SkinTexture(skin));
  };
  ChangeColor::OnVariant = [](int variant) {
    auto* g = GameManager::Instance();
    if (g && g->playerCenter) g->playerCenter->skin = SkinInfo::GetSkin(g->playerCenter->SkinName, variant);
  };
  LevelSettings::IsNewPlayer = [] { auto* g = GameManager::Instance(); return g && g->configCenter && g->configCenter->IsNewPlayer(); };
  LevelSettings::IsVibration = [] { auto* g = GameManager::Instance(); return !g || !g->configCenter || g->configCenter->IsVibration(); };
  LevelSettings::Sensitive = [] { auto* g = GameManager::Instance(); return g && g->configCenter ? g->configCenter->Sensitive() : 30.f; };
  // The next song's clip of an earlier level is not this level's next song.
  gm->NextAudioClip.reset();
  if (LevelSettings::IsNewPlayer()) {
    if (newPlayerPrefab) newPlayerPrefab->SetActive(true);
    if (CoinStarGroup) CoinStarGroup->gameObject()->SetActive(false);
  }
  CoinStarManager* totals = CoinStarManager::Instance();
  if (CoinText) CoinText->SetText(std::to_string(totals->CoinNum()));
  if (StarText) StarText->SetText(std::to_string(totals->StarNum()));
  StartCoroutine(Load());
  StartCoroutine(LoadNext3Songs());
}

lb::Routine LevelFlow::Load() {
  GameManager* gm = GameManager::Instance();
  FlowServices* cat = Catalogue();
  Sliders* s = sliders();
  if (!cat || !s) co_return;
  loading_ = true;
  loadFailed = false;
  // Whatever way this routine ends, the next start request may load again.
  struct Done {
    bool* flag;
    ~Done() { *flag = false; }
  } done_guard{&loading_};
  const std::string musicId = Stored::GetString("SelectedMusic", gm->NewPlayerMusic());
  Stored::UnlockSong(musicId);
  const FlowSong* song = cat->Find(musicId);
  musicName = song ? song->musicName : musicId;
  s->SetSong(musicId, song ? song->orderNumber : 3, musicName);
  singerName = song ? song->singerName : "";

  // Shared with the callbacks: a load can answer after this routine has ended with its scene.
  struct Answer {
    bool done = false;
    std::string json;
    lb::AudioClipPtr clip;
  };
  if (!s->nowRhythm) {
    auto answer = std::make_shared<Answer>();
    cat->LoadJson(musicId, [answer](const std::string& t) { answer->json = t; answer->done = true; },
                  [answer] { answer->done = true; });
    // A plain pointer in the wait: GCC 12 mishandles temporaries with owning captures in a co_await.
    const Answer* seen = answer.get();
    co_await lb::WaitUntil{[seen] { return seen->done; }};
    const std::string json = answer->json;
    try {
      s->setJson(json);
    } catch (const std::exception& e) {
      // The level stays on the home screen; a start request only retries the load.
      lb::Log::Error("beat map of {0}: {1}", musicId, e.what());
      loadFailed = true;
      co_return;
    }
  }
  if (!s->level_use_clip) {
    auto answer = std::make_shared<Answer>();
    cat->LoadClip(musicId, [answer](lb::AudioClipPtr c) { answer->clip = std::move(c); answer->done = true; },
                  [answer] { answer->done = true; });
    const Answer* seen = answer.get();
    co_await lb::WaitUntil{[seen] { return seen->done; }};
    lb::AudioClipPtr clip = answer->clip;
    if (!clip) {
      loadFailed = true;
      co_return;
    }
    // The first songs of the catalogue are trials, cut like their beat maps.
    if (s->orderNumber <= 2) clip = SoundManager::MakeSubclip(clip, static_cast<float>(s->orderNumber) * 15.f + 30.f);
    s->setClip(clip);
    gm->playingItem = clip;
  }
  if (loaded) co_return;
  lb::Ref<SpriteSlot> cover = coverImage;
  cat->LoadCover(musicId, [cover](const std::string& id) {
    if (cover) cover->SetSprite("cover:" + id);
  });
  RLAdsManager::Instance()->DoEventMultiple("level", {"level_status", "待机", "level_name", musicName});
  if (gm->playerCenter) gm->playerCenter->SetSkin(gm->playerCenter->SkinName);
  RLAdsManager::Instance()->DoEventMultiple(
      "level", {"level_id", s->orderNumber, "level_name", musicName, "default_level_time", s->level_use_clip->length()});
  s->PrepareLevel();
  SetMusicInfo();
  loaded = true;
}

void LevelFlow::SetMusicInfo() {
  const int best = Catalogue() ? Catalogue()->StarNum(sliders()->musicId) : 0;
  starlist.clear();
  for (int i = 0; i < 3; ++i) {
    starlist.emplace_back(i < best ? asset_names::kResultsLitStar : asset_names::kUnlitStar, i < best ? 0.8f : 1.f);
    if (i < static_cast<int>(starTexts.size()) && starTexts[static_cast<size_t>(i)])
      starTexts[static_cast<size_t>(i)]->SetText(i < best ? "*" : "-");
  }
  if (titleText) titleText->SetText(musicName);
  if (singerText) singerText->SetText(singerName);
}

lb::Routine LevelFlow::LoadNext3Songs() {
  FlowServices* cat = Catalogue();
  Sliders* s = sliders();
  if (!cat || !s) co_return;
  co_await lb::WaitUntil{[s] { return !s->musicId.empty(); }};
  const std::string current = s->musicId;
  nextsong = cat->GetNextSong(current, 0);
  s->SetNextSong(nextsong);
  const FlowSong* cur = cat->Find(current);
  const int order = cur ? cur->orderNumber : 0;
  int k = 1;
  for (const std::string& id : cat->SongIds()) {
    if (k > 3) break;
    const FlowSong* song = cat->Find(id);
    if (!song || song->orderNumber != order + k) continue;
    cat->LoadCover(id, [](const std::string&) {});
    // Shared with the callbacks: a load can answer after this routine has ended with its scene.
    // A plain pointer in the waits: GCC 12 mishandles temporaries with owning captures in a co_await.
    auto done = std::make_shared<bool>(false);
    const bool* seen = done.get();
    cat->LoadJson(id, [done](const std::string&) { *done = true; }, [done] { *done = true; });
    co_await lb::WaitUntil{[seen] { return *seen; }};
    done = std::make_shared<bool>(false);
    seen = done.get();
    const bool isNext = id == nextsong;
    cat->LoadClip(id, [done, isNext](lb::AudioClipPtr c) {
      if (isNext && GameManager::Instance()) GameManager::Instance()->NextAudioClip = std::move(c);
      *done = true;
    }, [done] { *done = true; });
    co_await lb::WaitUntil{[seen] { return *seen; }};
    ++k;
  }
}

void LevelFlow::Update() {
  Sliders* s = sliders();
  if (!s) return;
  if (countDownText && countDown && misspanel && misspanel->activeSelf()) {
    const float left = std::max(0.f, countDown->length - countDown->elapsed);
    countDownText->SetText(std::to_string(static_cast<int>(std::ceil(left))));
    if (countDownRing && countDown->length > 0) countDownRing->fillAmount = left / countDown->length;
  }
  if (waitPrompt) {
    const bool offer = misspanel && misspanel->activeSelf();
    const bool waiting = s->StartPlay && s->if_continue && !s->if_miss && !s->ifPause && !s->level_over && !offer;
    if (waitPrompt->activeSelf() != waiting) waitPrompt->SetActive(waiting);
  }
  const float dt = lb::Time::unscaledDeltaTime();
  if (dt > 0) smoothedFps_ = smoothedFps_ * 0.9f + 0.1f / dt;
  if (!s->StartPlay) return;
  if (!started_) {
    started_ = true;
    if (forfunctionalgroup) forfunctionalgroup->SetActive(false);
    if (forgame) forgame->SetActive(true);
    if (stopbtn) stopbtn->SetActive(true);
    RLAdsManager::Instance()->DotEvent("UE", "view_show", "关卡");
    RLAdsManager::Instance()->DoEventMultiple("level", {"level_status", "开始", "level_name", musicName});
    if (FlowServices* cat = Catalogue()) {
      const int plays = cat->PlayNum(s->musicId) + 1;
      cat->SetPlayNum(s->musicId, plays);
      PlayerCenter* pc = GameManager::Instance()->playerCenter.get();
      if (plays == 1 && pc) pc->SetConsumeMusicNum(pc->ConsumeMusicNum() + 1);
    }
  }
  lb::AudioPlayer* audio = s->audio;
  if (!audio || !audio->isPlaying() || !audio->clip() || posIdx >= static_cast<int>(pos.size())) return;
  const float length = audio->clip()->length();
  if (length <= 0 || pos[static_cast<size_t>(posIdx)] > audio->time() / length) return;
  RLAdsManager::Instance()->DoEventMultiple("level", {"level_name", musicName, "level_seat", pos[static_cast<size_t>(posIdx)]});
  if (posIdx == 2) {
    // The level's frame-rate meter when the scene has one (its star line switched it on).
    fps = ShowFPS::Instance && ShowFPS::Instance->realtimeFPS > 0 ? ShowFPS::Instance->realtimeFPS : smoothedFps_;
    RLAdsManager::Instance()->DoEventMultiple("level", {"level_name", musicName, "level_fps", fps});
    RLAdsManager::Instance()->SetUserProp({"fps_scope", Sliders::CalculateFps(fps)});
  }
  ++posIdx;
}

void LevelFlow::OnLevelEnd(bool won) {
  Sliders* s = sliders();
  LevelOutcome o;
  o.musicId = s->musicId;
  o.if_success = s->if_success && won;
  o.nextsong = nextsong;
  o.level_time = s->level_time;
  o.starcount = s->starLine ? s->starLine->starcount : 0;
  if (PointCount* pc = PointCount::pointCount) {
    o.point = pc->point;
    o.perfectCount = pc->perfectCount;
    o.greatCount = pc->greatCount;
    o.coin = pc->coin;
  }
  if (Ball* ball = Ball::Instance) {
    o.misses = ball->misses;
    o.revived = ball->revive;
  }
  LevelOutcome::last = o;
  lb::SceneManager::LoadScene("Settlement");
}
