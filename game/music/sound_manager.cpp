#include "game/music/sound_manager.h"

#include <algorithm>

#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/storage/player_prefs.h"
#include "engine/core/time.h"
#include "engine/ui/selectable.h"
#include "game/music/addressable_helper.h"
#include "game/music/asset_decoders.h"
#include "game/core/asset_names.h"

const char* SoundName(EnumSoundName sound) {
  const int i = static_cast<int>(sound);
  return i >= 0 && i < kSoundNameCount ? asset_names::kSounds[i].key : "";
}

lb::AudioClipPtr ClipData::Load(const std::string& name) const {
  auto path = lb::Resources::ResolvePath(name, lb::Resources::ClipExtensions());
  if (!path) {
    lb::Log::Warning("no packaged clip \"{0}\"", name);
    return nullptr;
  }
  auto clip = lb::AudioClip::LoadFromFile(path->string());
  if (clip) clip->SetName(name.substr(name.find_last_of('/') + 1));
  return clip;
}

void SoundManager::InitMusic() {
  if (!GetComponent<lb::AudioListener>()) gameObject()->AddComponent<lb::AudioListener>();
  if (!_audioSource) _audioSource = GetComponent<lb::AudioSource>();
  if (!_audioSource) {
    _audioSource = gameObject()->AddComponent<lb::AudioSource>();
    _audioSource->SetPlayOnAwake(false);
  }
}

lb::AudioPlayer* SoundManager::MusicPlayer() {
  InitMusic();
  return &_audioSource->player();
}

void SoundManager::Init() {
  MusicAssetDecoders::Install();
  InitMusic();
  if (!effSoucesPar) effSoucesPar = lb::GameObject::Create("effSouce", transform());
  // The settings' sound switch (the "isEffect" flag) holds from the start of the run.
  effSoucesPar->SetActive(lb::PlayerPrefs::GetInt("isEffect", 1) != 0);
  lb::Ref<SoundManager> self(this);
  effects_ = AddressableHelper::LoadAssetsAsync(soundKey, [self](const lb::AssetHandle& h) {
    SoundManager* me = self.Get();
    auto clip = h.Result<lb::AudioClip>();
    if (!me || !clip || !me->effSoucesPar) return;
    const std::string name = clip->name().substr(0, clip->name().find('.'));
    auto* player = me->effSoucesPar->AddComponent<lb::AudioSource>();
    player->SetPlayOnAwake(false);
    player->SetClip(clip);
    me->audioSources[name] = player;
  });
}

void SoundManager::AudioPlay(lb::AudioClipPtr clip, bool isLoop) {
  if (!_audioSource) return;
  _audioSource->SetClip(std::move(clip));
  _audioSource->SetTime(0);
  _audioSource->SetLoop(isLoop);
  _audioSource->SetMute(false);
  _audioSource->Play();
}

void SoundManager::AudioClipBenginTime(lb::AudioClipPtr clip, float time, bool isLoop) {
  if (!_audioSource) return;
  _audioSource->SetClip(std::move(clip));
  _audioSource->SetTime(time);
  _audioSource->SetLoop(isLoop);
  _audioSource->Play();
}

void SoundManager::AudioPause() {
  if (_audioSource) _audioSource->Pause();
}
void SoundManager::AudioUnPause() {
  if (_audioSource) _audioSource->UnPause();
}
void SoundManager::AudioStop() {
  if (_audioSource) _audioSource->Stop();
}

bool SoundManager::CheckNowPlay() {
  if (!_audioSource) _audioSource = GetComponent<lb::AudioSource>();
  return _audioSource && _audioSource->isPlaying();
}

float SoundManager::GetSouceTime() const { return _audioSource && _audioSource->clip() ? _audioSource->time() : 0.f; }

float SoundManager::GetClipTotalTime() const {
  return _audioSource && _audioSource->clip() ? _audioSource->clip()->length() : 0.f;
}

lb::AudioClipPtr SoundManager::MusicClip() const { return _audioSource ? _audioSource->clip() : nullptr; }

bool SoundManager::IsRegistered(EnumSoundName sound) const { return audioSources.count(SoundName(sound)) > 0; }

lb::Routine SoundManager::FadeOut() {
  while (_audioSource && _audioSource->clip() && _audioSource->time() < _audioSource->clip()->length() - 1.f)
    co_await lb::NextFrame{};
  if (!_audioSource) co_return;
  // One second down to silence, in game time, then back to full for the next song.
  const float start = _audioSource->volume();
  float t = 0;
  while (t < 1.f) {
    co_await lb::NextFrame{};
    t += lb::Time::deltaTime();
    _audioSource->SetVolume(start * std::max(0.f, 1.f - t));
  }
  _audioSource->SetVolume(1.f);
}

void SoundManager::PlayOneShot(EnumSoundName sound_name, float value, float time) {
  auto it = audioSources.find(SoundName(sound_name));
  if (it == audioSources.end() || !it->second) {
    // Still loading, or no such clip: silence rather than a fault.
    lb::Log::Debug("sound effect {0} is not loaded", SoundName(sound_name));
    return;
  }
  // The sound switch turns the effects off by disabling their players.
  if (effSoucesPar && !effSoucesPar->activeSelf()) return;
  lb::AudioSource* player = it->second;
  player->SetMute(false);
  player->SetTime(time);
  player->PlayOneShot(player->clip(), value);
}

lb::AudioClipPtr SoundManager::MakeSubclip(const lb::AudioClipPtr& clip, float length) {
  if (!clip || length >= clip->length()) return clip;
  // A song's cut shares its compressed bytes rather than holding the first seconds as PCM.
  return clip->Cut(static_cast<int>(std::max(0.f, length) * static_cast<float>(clip->frequency())));
}

void SoundButtonTool::Awake() {
  if (auto* button = GetComponent<lb::Button>()) {
    button->onClick.AddListener([this] {
      if (auto* sound = SoundManager::Instance()) sound->PlayOneShot(clickSound, SoundValue, 0);
    });
  }
}

void SoundToggleTool::Awake() {
  if (auto* toggle = GetComponent<lb::Toggle>()) {
    toggle->onValueChanged.AddListener([this](bool on) {
      if (!on) return;
      if (auto* sound = SoundManager::Instance()) sound->PlayOneShot(clickSound, SoundValue, 0);
    });
  }
}
