#pragma once
// The game's audio output: one music player for songs and previews, and one effect player
// per sound effect, filled as the effects' clips arrive.
#include <string>
#include <unordered_map>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/addressables.h"
#include "engine/core/routine.h"
#include "game/core/mono_singleton.h"
#include "game/music/enum_sound_name.h"

// Loads clips from the packaged resources by name.
class ClipData {
public:
  lb::AudioClipPtr Load(const std::string& name) const;
};

class SoundManager : public MonoSingleton<SoundManager> {
public:
  static constexpr const char* soundKey = "Sound";

  lb::AudioSource* _audioSource = nullptr;
  std::unordered_map<std::string, lb::AudioSource*> audioSources;
  lb::GameObject* effSoucesPar = nullptr;
  ClipData clipdata;

  void Init();
  // The listener and the music player alone (Init starts with it; a level played without
  // the effects, as the simulation does, needs only this).
  void InitMusic();
  void AudioPlay(lb::AudioClipPtr clip, bool isLoop = false);
  void AudioClipBenginTime(lb::AudioClipPtr clip, float time, bool isLoop = false);
  void AudioPause();
  void AudioUnPause();
  void AudioStop();
  bool CheckNowPlay();
  // Spelled as the design spells it: the music player's position ("source time").
  float GetSouceTime() const;
  float GetClipTotalTime() const;
  lb::Routine FadeOut();
  void PlayOneShot(EnumSoundName sound_name, float value, float time = 0);
  static lb::AudioClipPtr MakeSubclip(const lb::AudioClipPtr& clip, float length);

  // The clip on the music player, or null.
  lb::AudioClipPtr MusicClip() const;
  // The music player every song, preview and level plays through (made on first use).
  lb::AudioPlayer* MusicPlayer();
  bool IsRegistered(EnumSoundName sound) const;

private:
  lb::LabelHandle effects_;
};

// Plays a click when its button is pressed.
class SoundButtonTool : public lb::Component {
public:
  EnumSoundName clickSound = EnumSoundName::按钮点击;
  float SoundValue = 0.5f;
  void Awake() override;
};

// Plays a click when its toggle turns on (not when it turns off).
class SoundToggleTool : public lb::Component {
public:
  EnumSoundName clickSound = EnumSoundName::小分页切换;
  float SoundValue = 0.5f;
  void Awake() override;
};
