#pragma once
// What the start-up, loading and results flows ask of the catalogue, its loaders, the
// next-song choice and the sound manager. The root object holds one implementation over
// the real catalogue; tests hand in their own songs and clips.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/render/texture.h"

struct FlowSong {
  std::string musicId;
  std::string musicName;
  std::string singerName;
  std::string ex_level;
  int orderNumber = 0;
};

class MusicCenter;

class FlowServices {
public:
  virtual ~FlowServices() = default;

  // The catalogue's song records and groups (the song hall reads them); none without one.
  virtual MusicCenter* Catalogue() { return nullptr; }

  // Catalogue (built by RunCatalogueBuild).
  virtual bool IsBuilt() const = 0;
  // Starts the content-label choice; "AALabel" appears in the store when it is settled.
  virtual void StartContentLabel() = 0;
  virtual std::string AALabel() const = 0;
  // Builds the catalogue; done() runs on the main thread once it has its song list.
  virtual void RunCatalogueBuild(std::function<void()> done) = 0;
  virtual const FlowSong* Find(const std::string& id) const = 0;
  virtual std::vector<std::string> SongIds() const = 0;
  // The catalogue has both an audio and a beat-map descriptor for the song.
  virtual bool HasClipAndJson(const std::string& id) const = 0;
  // The song's best star count and play count (per-song records, only growing).
  virtual int StarNum(const std::string& id) const = 0;
  virtual void SetStarNum(const std::string& id, int v) = 0;
  virtual int PlayNum(const std::string& id) const = 0;
  virtual void SetPlayNum(const std::string& id, int v) = 0;
  virtual std::string GetNextSong(const std::string& id, int mode) = 0;
  // The song order of an "AALabel" table row ("" when the row is missing).
  virtual std::string LabelOrder(const std::string& label) const = 0;

  // Loaders: each callback runs on the main thread on a later frame.
  virtual void LoadClip(const std::string& id, std::function<void(lb::AudioClipPtr)> ok, std::function<void()> fail) = 0;
  virtual void LoadJson(const std::string& id, std::function<void(const std::string&)> ok, std::function<void()> fail) = 0;
  // The cover, by song id, shown by whatever image asked (ok gets the song id).
  virtual void LoadCover(const std::string& id, std::function<void(const std::string&)> ok) = 0;
  // A cover already loaded, or null.
  virtual std::shared_ptr<lb::Texture2D> CoverTexture(const std::string&) const { return nullptr; }
  // Why the song's audio or beat map last failed to load, naming the address or file; empty
  // when nothing has failed.
  virtual std::string LoadProblem(const std::string&) const { return {}; }
  // Why the design tables or the song table could not be read (naming the file); empty
  // when they were.
  virtual std::string ContentProblem() const { return {}; }
  // Remote songs and covers come over the network (false when they are files on this machine).
  virtual bool NeedsNetwork() const { return true; }

  // Sound manager.
  virtual void InitSound() = 0;
  // The one player songs, previews and levels sound through (none: the level stays silent).
  virtual lb::AudioPlayer* MusicPlayer() { return nullptr; }
  virtual void AudioPlay(lb::AudioClipPtr clip, bool loop) = 0;
  virtual void AudioPause() = 0;
  virtual void AudioUnPause() = 0;
  virtual void AudioStop() = 0;
  virtual void PlayOneShot(const std::string& soundName, float volume) = 0;
};
