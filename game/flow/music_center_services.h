/*
 * Declares the FlowServices implementation that owns the game's MusicCenter and forwards sound
 * calls to the shared SoundManager. An object starts empty: StartContentLabel creates center_, and
 * RunCatalogueBuild, which needs it, sets built_ when the catalogue is done. The queries can be
 * called earlier and then answer as if no song existed.
 */
#pragma once
// The flows' view of the real catalogue, its loaders and the sound manager. The songs,
// previews and levels all play through the sound manager's one music player, so the level
// and the screens around it never sound two songs at once.
#include <map>
#include <memory>

#include "engine/audio/audio_player.h"
#include "game/flow/flow_services.h"

class MusicCenter;

class MusicCenterServices : public FlowServices {
public:
  MusicCenterServices();
  ~MusicCenterServices() override;

  // Null until StartContentLabel has run. The object stays owned here, so callers must not delete
  // it or keep it longer than this object.
  MusicCenter* center() const { return center_.get(); }

  MusicCenter* Catalogue() override { return center_.get(); }
  bool IsBuilt() const override { return built_; }
  void StartContentLabel() override;
  std::string AALabel() const override;
  void RunCatalogueBuild(std::function<void()> done) override;
  const FlowSong* Find(const std::string& id) const override;
  std::vector<std::string> SongIds() const override;
  bool HasClipAndJson(const std::string& id) const override;
  int StarNum(const std::string& id) const override;
  void SetStarNum(const std::string& id, int v) override;
  int PlayNum(const std::string& id) const override;
  void SetPlayNum(const std::string& id, int v) override;
  std::string GetNextSong(const std::string& id, int mode) override;
  std::string LabelOrder(const std::string& label) const override;
  void LoadClip(const std::string& id, std::function<void(lb::AudioClipPtr)> ok, std::function<void()> fail) override;
  void LoadJson(const std::string& id, std::function<void(const std::string&)> ok, std::function<void()> fail) override;
  void LoadCover(const std::string& id, std::function<void(const std::string&)> ok) override;
  std::shared_ptr<lb::Texture2D> CoverTexture(const std::string& id) const override;
  std::string LoadProblem(const std::string& id) const override;
  std::string ContentProblem() const override;
  bool NeedsNetwork() const override;
  void InitSound() override;
  lb::AudioPlayer* MusicPlayer() override;
  void AudioPlay(lb::AudioClipPtr clip, bool loop) override;
  void AudioPause() override;
  void AudioUnPause() override;
  void AudioStop() override;
  void PlayOneShot(const std::string& soundName, float volume) override;

private:
  std::unique_ptr<MusicCenter> center_;
  // Copies handed out by Find, which is const but refreshes them, hence mutable. Find's pointers
  // refer to these entries, so erasing one would leave its callers with a dangling pointer.
  mutable std::map<std::string, FlowSong> songs_;
  // Set by the build routine through a pointer, just before it calls done.
  bool built_ = false;
  // Empty while no table failure has been recorded; otherwise the text that ContentProblem returns
  // first.
  std::string tablesProblem_;
};
