/*
 * Builds a song row in code, fills it for a given song and keeps its preview state in step with
 * the shared audio player. Create lays out the objects; Init may run again on the same row for
 * another song. A press on the cover runs ClickPlay, which records the song id in the game
 * manager's backgroundPlaying, gets the clip into the cache the rows share and plays it. Update
 * compares that id and the player's clip with the row's own song, so a row notices when another
 * takes over. The play button stores the song id and loads the level loading scene.
 */
#include "game/ui/music_ui_item.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/core/scene_manager.h"
#include "engine/tween/shortcuts.h"
#include "game/core/object_pool.h"
#include "game/flow/flow_ui.h"
#include "game/flow/game_manager.h"
#include "game/gameplay/sliders.h"
#include "game/player/stored_keys.h"
#include "game/look/language_manager.h"
#include "game/look/set_text_str.h"
#include "game/sdk/rl_ads_manager.h"
#include "game/ui/hall_style.h"
#include "game/ui/music_list.h"
#include "game/core/asset_names.h"

namespace {

// Null when there is no game manager or it has no music center, so callers test the result before
// use.
FlowServices* Catalogue() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->musicCenter.get() : nullptr;
}

void Show(const lb::Ref<lb::GameObject>& go, bool on) { hall_style::Show(go.Get(), on); }
template <typename C> void Show(const lb::Ref<C>& c, bool on) { hall_style::Show(c ? c->gameObject() : nullptr, on); }
template <typename C> bool Shown(const lb::Ref<C>& c) { return c && c->gameObject()->activeSelf(); }

const char* const kLitStar = asset_names::kResultsLitStar;
const char* const kUnlitStar = asset_names::kListUnlitStar;
const char* const kDefaultCover = asset_names::kDefaultCover;

}  // namespace

lb::RectTransform* MusicUIItem::Rect() const { return dynamic_cast<lb::RectTransform*>(transform()); }

lb::GameObject* MusicUIItem::Create(lb::Transform* parent) {
  using namespace hall_style;
  lb::GameObject* go = lb::GameObject::CreateUI("MusicUIItem", parent);
  go->rectTransform()->SetSizeDelta({kRowWidth, kRowHeight});
  auto* row = go->AddComponent<MusicUIItem>();
  lb::Transform* t = go->transform();

  // The glow under the row while its song plays, then the row's card.
  auto* glow = flow_ui::Panel("playingEffectImg", t, {0, 0}, {kRowWidth + 24, kRowHeight + 24}, kPink, flow_ui::kPanelArt)
                   ->GetComponent<lb::Image>();
  // Starts at alpha 0; SetPlayingEffectImg later fades this alpha between 0 and 0.5.
  glow->color = {kPink.r, kPink.g, kPink.b, 0};
  glow->raycastTarget = false;
  row->playingEffectImg = glow;
  flow_ui::Panel("Card", t, {0, 0}, {kRowWidth, kRowHeight}, kCard, flow_ui::kPanelArt);

  // The cover, its preview indicator (with the loading text) and the preview button over it.
  lb::GameObject* cover = flow_ui::Box("albumIcon", t, {-405, 0}, {150, 150})->gameObject();
  row->albumIcon = cover->AddComponent<SpriteSlot>();
  cover->AddComponent<lb::Image>()->raycastTarget = false;
  flow_ui::ShowSlot(row->albumIcon.Get(), kDefaultCover);
  lb::GameObject* playing = flow_ui::Panel("Playing", cover->transform(), {0, 0}, {150, 150}, {0.05f, 0.02f, 0.12f, 0.6f});
  playing->GetComponent<lb::Image>()->raycastTarget = false;
  row->Playing = playing;
  lb::GameObject* effect = flow_ui::Box("playEffect", playing->transform(), {0, 0}, {150, 150})->gameObject();
  for (int i = 0; i < 3; ++i) {
    // Three level bars of a tiny equaliser, of different heights.
    const float h = 36.f + 22.f * static_cast<float>((i * 2) % 3);
    flow_ui::Panel("Bar", effect->transform(), {-30.f + 30.f * static_cast<float>(i), -40 + h / 2}, {18, h}, kCyan)
        ->GetComponent<lb::Image>()
        ->raycastTarget = false;
  }
  row->playEffect = effect;
  TextSlot* loading = flow_ui::Label("Text", playing->transform(), {0, 0}, "LOADING", 26, lb::Color::White(), {150, 50});
  row->PlayingText = loading->GetComponent<lb::Text>();
  // Both the loading text and the whole indicator start hidden; ClickPlay and Update turn them on.
  loading->gameObject()->SetActive(false);
  playing->SetActive(false);
  lb::GameObject* btn = flow_ui::Panel("btnplay", t, {-405, 0}, {150, 150}, {0, 0, 0, 0});
  row->btnplay = btn->AddComponent<lb::Button>();
  auto* arrow = flow_ui::Label("Label", btn->transform(), {6, 0}, "▶", 64, {1, 1, 1, 0.85f}, {150, 150});
  arrow->GetComponent<lb::Text>()->raycastTarget = false;
  lb::GameObject* classic = flow_ui::Icon("classicTexture", t, {-440, 62}, {84, 36}, asset_names::kListClassic);
  row->classicTexture = classic;

  // Title, artist.
  auto text = [&](const char* name, lb::Vector2 pos, lb::Vector2 size, int px, lb::Color c) {
    TextSlot* slot = flow_ui::Label(name, t, pos, "", px, c, size);
    auto* txt = slot->GetComponent<lb::Text>();
    txt->alignment = lb::TextAnchor::MiddleLeft;
    return txt;
  };
  row->musicName = text("musicName", {-60, 42}, {420, 70}, 50, lb::Color::White());
  row->singerName = text("singerName", {-60, -6}, {420, 50}, 36, kDim);

  // The unlocked panel: difficulty, stars, the play button; the locked one is never shown.
  lb::Transform* after = flow_ui::Box("afterunlock", t, {0, 0}, {kRowWidth, kRowHeight});
  row->afterunlock = after->gameObject();
  TextSlot* diff = flow_ui::Label("afterDifficulty", after, {-190, -56}, "", 32, kCyan, {200, 44});
  diff->GetComponent<lb::Text>()->alignment = lb::TextAnchor::MiddleLeft;
  row->afterDifficulty = diff->GetComponent<lb::Text>();
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Star" + std::to_string(i + 1);
    lb::GameObject* star = flow_ui::Box(name.c_str(), after, {40.f + 50.f * static_cast<float>(i), -56}, {44, 44})->gameObject();
    row->Star[i] = star->AddComponent<SpriteSlot>();
    star->AddComponent<lb::Image>()->raycastTarget = false;
    star->GetComponent<lb::Image>()->preserveAspect = true;
    flow_ui::ShowSlot(row->Star[i].Get());
  }
  // The handler is empty here because the scene name it needs is first known in Init, which
  // installs the real one.
  lb::GameObject* play = flow_ui::Button("Playbtn", after, {375, -8}, {190, 96}, kPink, "PLAY", [] {}, flow_ui::kButtonArt);
  SetFontSize(play->GetComponentInChildren<lb::Text>(true), 44);
  row->Playbtn = play->GetComponent<lb::Button>();
  lb::Transform* before = flow_ui::Box("beforeunlock", t, {0, 0}, {kRowWidth, kRowHeight});
  TextSlot* bdiff = flow_ui::Label("beforeDifficulty", before, {-190, -56}, "", 32, kCyan, {200, 44});
  row->beforeDifficulty = bdiff->GetComponent<lb::Text>();
  row->beforeunlock = before->gameObject();
  before->gameObject()->SetActive(false);

  // The state badge and the separator under a tab's last row.
  lb::GameObject* badge = flow_ui::Box("Addtional", t, {395, 62}, {110, 40})->gameObject();
  row->Addtional = badge->AddComponent<SpriteSlot>();
  badge->AddComponent<lb::Image>()->raycastTarget = false;
  flow_ui::ShowSlot(row->Addtional.Get());
  TextSlot* badgeText = flow_ui::Label("Text", badge->transform(), {0, 0}, "", 26, lb::Color::White(), {110, 40});
  row->AddtionalText = badgeText->GetComponent<lb::Text>();
  lb::GameObject* line = flow_ui::Panel("underborderline", t, {0, -kRowHeight / 2 - 12}, {kRowWidth - 80, 4}, kCyan);
  line->GetComponent<lb::Image>()->raycastTarget = false;
  row->underborderline = line;
  line->SetActive(false);
  return go;
}

// A null song leaves the row as it was. Otherwise the row takes the new song, and this can happen
// many times in the life of one row.
void MusicUIItem::Init(const MusicInfoPtr& info, const std::string& sceneName, lb::GameObject* fewCoin, bool underline) {
  if (!info) return;
  _info = info;
  sceneName_ = sceneName;
  // The preview listener is added once per row, since a second Init would otherwise make one tap
  // start ClickPlay twice. It can stay across songs because ClickPlay reads _info at the time of
  // the tap.
  if (firstTimeInit) {
    firstTimeInit = false;
    lb::Ref<MusicUIItem> self(this);
    if (btnplay) btnplay->onClick.AddListener([self] {
      if (self) self->StartCoroutine(self->ClickPlay());
    });
  }
  Show(classicTexture, info->ex_state == "classic");

  // Cleared before the request so that the test below can tell whether the loader answered during
  // the call. If it did, SetCover has filled tex and the cover stays; if not, the default cover is
  // shown until the callback comes.
  tex.clear();
  lb::Ref<MusicUIItem> self(this);
  if (FlowServices* cat = Catalogue()) cat->LoadCover(info->musicId, [self](const std::string& id) {
    if (self) self->SetCover(id);
  });
  if (tex.empty() && albumIcon) albumIcon->SetSprite(kDefaultCover);

  if (musicName) musicName->text = info->musicName;
  if (singerName) singerName->text = info->singerName;
  if (Playbtn) {
    // This listener captures the scene name, so the one from an earlier Init has to go first.
    // Otherwise a press would report and load once for each Init.
    Playbtn->onClick.RemoveAllListeners();
    Playbtn->onClick.AddListener([self, sceneName] {
      if (self) self->MusicPlayClick(sceneName);
    });
  }

  // The colour is a pointer to a member, so the static table can be shared while each row still
  // uses its own colour fields.
  struct Level { const char* label; const char* key; lb::Color MusicUIItem::*color; };
  static const Level levels[] = {{"easy", "Easy", &MusicUIItem::easyColor},
                                 {"normal", "Normal", &MusicUIItem::normalColor},
                                 {"hard", "Hard", &MusicUIItem::hardColor},
                                 {"crazy", "Crazy", &MusicUIItem::crazyColor}};
  // The level text must match a label exactly: "hard" gives the key "Hard" and hardColor, applied
  // to both difficulty texts.
  for (const Level& l : levels) {
    if (info->ex_level != l.label) continue;
    difficultyKey = l.key;
    for (lb::Ref<lb::Text>* d : {&beforeDifficulty, &afterDifficulty})
      if (*d) {
        (*d)->color = this->*l.color;
        SetKeyedText((*d)->gameObject(), l.key);
      }
  }

  StatusCheck(info, sceneName);

  // Trimming makes a state of blanks count as no state. "classic" is left out because it has its
  // own picture, switched on above.
  const std::string state = hall_style::Trim(info->ex_state);
  if (!state.empty() && state != "classic" && Addtional) {
    Show(Addtional, true);
    // A group without a badge picture of its own (the player's "My songs") wears the quiet
    // pill instead of a blank white box.
    const std::string art = asset_names::kSongListFolder + info->ex_state;
    // True when pictures are not drawn at all or when the badge picture exists; false picks the
    // pill.
    const bool own = !flow_ui::DrawsPictures() || flow_ui::Art(art);
    Addtional->SetSprite(own ? art : flow_ui::kQuietButtonArt);
    // The native size is taken just for a badge's own picture, and not before its sprite is there
    // to give one.
    if (auto* img = Addtional->GetComponent<lb::Image>(); own && img && img->sprite) img->SetNativeSize();
    std::string upper = info->ex_state;
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which
    // bytes of non-ASCII text can be where char is signed.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (AddtionalText) {
      // The upper-case state is the language key: "new" looks up "NEW" and is drawn white, while
      // other states are drawn yellow.
      AddtionalText->text = LanguageManager::Text(upper);
      AddtionalText->color = info->ex_state == "new" ? lb::Color::White() : lb::Color{1, 0.92f, 0.016f, 1};
    }
  } else {
    Show(Addtional, false);
  }
  // A null argument keeps the reference from an earlier Init.
  if (fewCoin) fewcoin = fewCoin;
  Show(underborderline, underline);
}

// Shows the unlocked panel and sets all three stars, unlit ones included, so a reused row drops
// the previous song's result. With 2 stars, the first two are lit at scale 1.03 and the third is
// unlit at scale 1. A song without player data counts as 0 stars.
void MusicUIItem::StatusCheck(const MusicInfoPtr& info, const std::string&) {
  Show(beforeunlock, false);
  Show(afterunlock, true);
  const int stars = info && info->musicData ? info->musicData->StarNum() : 0;
  for (int n = 1; n <= 3; ++n) {
    SpriteSlot* s = Star[n - 1].Get();
    if (!s) continue;
    const bool lit = stars >= n;
    s->SetSprite(lit ? kLitStar : kUnlitStar);
    const float k = lit ? 1.03f : 1.f;
    s->transform()->SetLocalScale({k, k, 1});
  }
}

void MusicUIItem::SetCover(const std::string& textureName) {
  // Recorded before the check below, because Init reads tex right after its request.
  tex = textureName;
  // A cover that arrives after the row was given another song is not this row's.
  if (!IsDestroying() && _info && textureName == _info->musicId && albumIcon) albumIcon->SetSprite("cover:" + textureName);
}

void MusicUIItem::SetClip(lb::AudioClipPtr clip) {
  // The cache is keyed by clip name while ClickPlay looks up the song id, so the two must be equal
  // for the clip to be found. emplace keeps an entry that is already there.
  if (clip) MusicList::music.emplace(clip->name(), clip);
  if (PlayingText) Show(PlayingText, false);
  Show(playEffect, true);
}

// Runs as a coroutine that may wait for a load, during which the row can be given another song or
// be destroyed. It stops the current preview, claims backgroundPlaying for its song, fetches the
// clip if it is not cached and then plays it if the claim still holds.
lb::Routine MusicUIItem::ClickPlay() {
  if (!_info) co_return;
  // A copy, because _info may point to another song by the time the wait ends.
  const std::string id = _info->musicId;
  GameManager* gm = GameManager::Instance();
  FlowServices* cat = Catalogue();
  // A catalogue is found through the game manager, so passing this test also means gm is not null.
  if (!cat) co_return;
  cat->AudioStop();
  // Emptying the player keeps Update from taking the old clip for the current preview while the
  // new one loads.
  if (lb::AudioPlayer* p = cat->MusicPlayer()) p->SetClip(nullptr);
  gm->backgroundPlaying = id;
  if (!MusicList::music.count(id)) {
    Show(PlayingText, true);
    Show(Playing, true);
    Show(playEffect, false);
    // Shared between the coroutine and both callbacks, since a callback may still run after the
    // coroutine is gone. Success and failure both set it, so either one ends the wait.
    auto done = std::make_shared<bool>(false);
    lb::Ref<MusicUIItem> self(this);
    cat->LoadClip(id, [self, done](lb::AudioClipPtr clip) {
      *done = true;
      // If the row is gone the clip still goes into the cache, and a later tap on that song needs
      // no load.
      if (self) self->SetClip(clip);
      else if (clip) MusicList::music.emplace(clip->name(), clip);
    }, [done] { *done = true; });
    // A reference only: a temporary that owns something must not live in the awaited expression.
    co_await lb::WaitUntil{[&done] { return *done; }};
  }
  auto it = MusicList::music.find(id);
  // A clip that failed to load leaves the loading text; nothing plays.
  if (it == MusicList::music.end()) co_return;
  lb::AudioPlayer* p = cat->MusicPlayer();
  // True when the player already holds this very clip, in which case it is not started again.
  const bool loaded = p && p->clip() == it->second;
  // Only the last tapped row plays: another tap meanwhile changed the previewed song.
  if (!loaded && gm->backgroundPlaying == id) {
    Show(Playing, true);
    cat->AudioPlay(it->second, true);
    Show(btnplay, false);
  }
}

void MusicUIItem::MusicPlayClick(const std::string& sceneName) {
  if (!_info) return;
  RLAdsManager::Instance()->DoEventMultiple("UE", {"button", "开始游戏", "view_show", sceneName});
  // The choice has to be stored and the finish handlers run before the scene change is asked for.
  Stored::SetString("SelectedMusic", _info->musicId);
  if (Sliders* s = Sliders::sliders; s && !s->FinishEventHandler.empty()) s->FinishEventHandler.Invoke();
  lb::SceneManager::LoadScene("LoadingGame");
}

// Slides the row in from the mirrored side: a row resting at x 200 jumps to -200 and moves back to
// 200. The slide takes half of animTime, 0.25 s by default, and a count of 3 delays it by 0.15 s,
// which staggers the rows.
void MusicUIItem::Play_2(int count) {
  lb::RectTransform* rt = Rect();
  if (!rt) return;
  // A slide still running ends where it was going, so the row rests in its cell.
  anima.Kill(true);
  posx = rt->anchoredPosition().x;
  rt->SetAnchoredPosition({-posx, rt->anchoredPosition().y});
  anima = lb::DOAnchorPosX(rt, posx, animTime * 0.5f).SetDelay(delayTime * static_cast<float>(count));
}

// Slides out to the mirror of the x that Play_2 stored in posx; before any Play_2, posx is 0 and
// so is the target. The running slide is stopped where it is, so the new one starts from there.
void MusicUIItem::PlayBack() {
  lb::RectTransform* rt = Rect();
  if (!rt) return;
  anima.Kill(false);
  anima = lb::DOAnchorPosX(rt, -posx, animTime * 0.5f).SetDelay(delayTime * static_cast<float>(anim_count));
}

void MusicUIItem::Play() {
  lb::RectTransform* rt = Rect();
  if (!rt) return;
  anima.Kill(false);
  // Starts two row widths to the left, so a width of 900 gives -1800, and slides to x 0.
  rt->SetAnchoredPosition({-2 * rt->rect().width, rt->anchoredPosition().y});
  anima = lb::DOAnchorPosX(rt, 0, animTime * 0.5f).SetDelay(delayTime * static_cast<float>(anim_count));
}

// The row goes to the pool instead of being destroyed, so its listeners and firstTimeInit have to
// remain valid for a later Init.
void MusicUIItem::UIDestroy() { ObjectPool::Instance()->PutInPool(gameObject()); }

void MusicUIItem::SetPlayingEffectImg(bool on) {
  // Update calls this every frame, so an unchanged state must return before it restarts the fade.
  // glowKnown_ lets the first call through even when it asks for off, which is also the initial
  // value.
  if (glowKnown_ && on == playingEffectOn) return;
  glowKnown_ = true;
  playingEffectOn = on;
  // A fade still running jumps to its end value, so two fades never work on the same alpha.
  glow_.Complete();
  if (lb::Image* img = playingEffectImg.Get()) glow_ = lb::DOFade(img, on ? 0.5f : 0.f, 0.3f).SetEase(lb::Ease::Linear);
}

void MusicUIItem::Update() {
  if (!_info) return;
  GameManager* gm = GameManager::Instance();
  FlowServices* cat = Catalogue();
  const std::string& id = _info->musicId;
  // In the "Settlement" scene the recorded id is ignored, and the row is judged by the player's
  // clip alone in the code below.
  const bool playing = lb::SceneManager::GetActiveScene().name != "Settlement" && gm && gm->backgroundPlaying == id;
  if (playing) {
    Show(Playing, true);
    SetPlayingEffectImg(true);
    Show(btnplay, false);
    return;
  }
  lb::AudioPlayer* p = cat ? cat->MusicPlayer() : nullptr;
  const lb::AudioClipPtr clip = p ? p->clip() : nullptr;
  // The row goes idle when the player holds another song's clip, or holds none while the loading
  // text is hidden. No clip with the loading text showing means a load is under way, so the
  // indicator stays.
  if ((!clip || clip->name() != id) && (!Shown(PlayingText) || clip)) {
    SetPlayingEffectImg(false);
    Show(btnplay, true);
    Show(Playing, false);
  } else {
    SetPlayingEffectImg(true);
    Show(Playing, true);
    Show(btnplay, false);
  }
}

void MusicUIItem::OnDestroy() {
  // Both tweens are stopped without completing, so they do not go on to move or fade parts of a
  // destroyed row.
  anima.Kill(false);
  glow_.Kill(false);
}
