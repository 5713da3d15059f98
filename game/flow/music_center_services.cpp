/*
 * Connects the game flow to the song catalogue, its loaders, the design tables and the sound
 * manager. StartContentLabel has to come first: it reads the tables, fills MusicCenter::Hooks and
 * creates center_. RunCatalogueBuild then fills the catalogue and sets built_. The lookups and
 * loads check center_ and give a neutral answer, such as null, 0 or a failure callback, when it or
 * the entry is absent. What went wrong with the content is kept as text, which the loading screen
 * reads through ContentProblem and LoadProblem.
 */
#include "game/flow/music_center_services.h"

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/static_reset.h"
#include "game/flow/award_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_flow.h"
#include "game/music/music_center.h"
#include "game/music/remote_content.h"
#include "game/music/sound_manager.h"
#include "game/tables/all_tables.h"

// The hooks point at this run's root object: they end with its engine.
static const bool kResetHooksAtShutdown = (lb::ResetAtShutdown([] { MusicCenter::Hooks = {}; }), true);

// Defined here, where MusicCenter is a complete type, because center_ is a unique_ptr to a class
// the header only declares.
MusicCenterServices::MusicCenterServices() = default;
MusicCenterServices::~MusicCenterServices() = default;

void MusicCenterServices::StartContentLabel() {
  if (!Tessel::TableTool::TableHelper::IsBuilt()) {
    try {
      Tessel::TableTool::TableHelper::Build();
    } catch (const std::exception& e) {
      lb::Log::Error("design tables could not be read: {0}", e.what());
    }
    // Asked again after Build, so a build that threw and one that merely left the tables unbuilt
    // are reported alike.
    if (!Tessel::TableTool::TableHelper::IsBuilt()) {
      const auto file = lb::Resources::ResolvePath("TableTool/allInOne", lb::Resources::TextExtensions());
      // Names the file that was found or, if none was, the path where it was expected. Start-up
      // goes on, and the text reaches the player's panel through ContentProblem.
      tablesProblem_ = "the design tables " + (file ? file->string() : lb::Resources::ResourcesDir().string() + "/TableTool/allInOne.json") +
                       " cannot be read";
    }
  }
  GameManager* gm = GameManager::Instance();
  // The hooks are filled before the MusicCenter is created, so they are in place whenever its code
  // first runs.
  MusicCenter::Hooks.host = gm;
  MusicCenter::Hooks.countryIdName = [] { return std::string("ALL"); };
  // Looks the GameManager up at each call instead of capturing gm, and answers with an empty text
  // when there is none.
  MusicCenter::Hooks.userCountry = [] { return GameManager::Instance() ? GameManager::Instance()->userCountry : std::string(); };
  MusicCenter::Hooks.setNewPlayerMusic = [](const std::string& id) {
    if (GameManager* g = GameManager::Instance()) g->SetNewPlayerMusic(id);
  };
  MusicCenter::Hooks.clearPoint = [] {
    if (PlayerCenter::Instance) PlayerCenter::Instance->ClearPoint();
  };
  // A song counts as in use when the running level or the award has it as the next song, or when
  // the GameManager holds its clip. Clips are matched by name, which is the song's identifier.
  MusicCenter::Hooks.isUseElsewhere = [](const std::string& id) {
    if (LevelFlow::Instance && LevelFlow::Instance->nextsong == id) return true;
    if (AwardManager::Instance && AwardManager::Instance->nextsong == id) return true;
    GameManager* g = GameManager::Instance();
    return g && g->NextAudioClip && g->NextAudioClip->name() == id;
  };
  center_ = std::make_unique<MusicCenter>();
}

std::string MusicCenterServices::AALabel() const { return center_ ? center_->AALabel : "All"; }

void MusicCenterServices::RunCatalogueBuild(std::function<void()> done) {
  // A static function with parameters, not a capturing lambda: parameters are copied into the
  // coroutine's frame, whereas captures would be gone with the lambda after the first wait.
  struct Runner {
    static lb::Routine Run(MusicCenter* c, bool* built, std::function<void()> done) {
      co_await c->InitLoadingInfo();
      *built = true;
      // built_ is already true here, so done can rely on IsBuilt and on ContentProblem's catalogue
      // checks.
      done();
    }
  };
  // Needs center_, so StartContentLabel must have run. The routine belongs to the GameManager and
  // keeps plain pointers to center_ and built_, so this object has to outlive it.
  GameManager::Instance()->StartCoroutine(Runner::Run(center_.get(), &built_, std::move(done)));
}

const FlowSong* MusicCenterServices::Find(const std::string& id) const {
  MusicInfoPtr info = center_ ? center_->Find(id) : nullptr;
  if (!info) return nullptr;
  // The result points into songs_. Map nodes do not move, so it stays valid while other songs are
  // looked up, but the next Find of the same id overwrites what it points to.
  FlowSong& s = songs_[id];
  s = FlowSong{info->musicId, info->musicName, info->singerName, info->ex_level, info->orderNumber};
  return &s;
}

std::vector<std::string> MusicCenterServices::SongIds() const {
  std::vector<std::string> ids;
  if (center_)
    for (const auto& [id, info] : center_->MusicList) ids.push_back(id);
  return ids;
}

// Tells whether both entries are listed, not whether either file can be loaded.
bool MusicCenterServices::HasClipAndJson(const std::string& id) const {
  return center_ && center_->_clipInfos.Contains(id) && center_->_jsonInfos.Contains(id);
}

int MusicCenterServices::StarNum(const std::string& id) const {
  MusicInfoPtr info = center_ ? center_->Find(id) : nullptr;
  return info && info->musicData ? info->musicData->StarNum() : 0;
}
void MusicCenterServices::SetStarNum(const std::string& id, int v) {
  // An unknown song, or one without musicData, is ignored, and StarNum goes on answering 0 for it.
  if (MusicInfoPtr info = center_ ? center_->Find(id) : nullptr; info && info->musicData) info->musicData->SetStarNum(v);
}
int MusicCenterServices::PlayNum(const std::string& id) const {
  MusicInfoPtr info = center_ ? center_->Find(id) : nullptr;
  return info && info->musicData ? info->musicData->PlayNum() : 0;
}
void MusicCenterServices::SetPlayNum(const std::string& id, int v) {
  if (MusicInfoPtr info = center_ ? center_->Find(id) : nullptr; info && info->musicData) info->musicData->SetPlayNum(v);
}

std::string MusicCenterServices::GetNextSong(const std::string& id, int mode) {
  // A mode other than 0 is passed on as true. Without a selector the song follows itself, so
  // callers still get an identifier.
  return center_ && center_->NextSongSelector ? center_->NextSongSelector->GetNextSong(id, mode != 0) : id;
}

std::string MusicCenterServices::LabelOrder(const std::string& label) const {
  try {
    const auto& tables = Tessel::TableTool::TableHelper::AllTables();
    // A label that is not in the table is an ordinary case and gives an empty order; only an
    // exception is logged.
    if (tables.AALabel.Has("name", label)) return tables.FindTableAALabelByName(label).Order;
  } catch (const std::exception& e) {
    lb::Log::Error("no song order for \"{0}\": {1}", label, e.what());
  }
  return {};
}

void MusicCenterServices::LoadClip(const std::string& id, std::function<void(lb::AudioClipPtr)> ok, std::function<void()> fail) {
  const auto* info = center_ ? center_->_clipInfos.Find(id) : nullptr;
  if (!info || !center_->ClipLoader) {
    // An unlisted song or a missing loader is reported through fail like any other failed load.
    // LoadingScene depends on this: with no callback its routine would wait forever.
    lb::MainThread::Post(std::move(fail));
    return;
  }
  // The first dereference is for the lookup's pointer, the second for the pointer stored in the
  // entry.
  center_->ClipLoader->LoadClipAsync(**info, std::move(ok), {}, 0, std::move(fail));
}

void MusicCenterServices::LoadJson(const std::string& id, std::function<void(const std::string&)> ok, std::function<void()> fail) {
  const auto* info = center_ ? center_->_jsonInfos.Find(id) : nullptr;
  if (!info || !center_->MusicJsonLoader) {
    lb::MainThread::Post(std::move(fail));
    return;
  }
  center_->MusicJsonLoader->LoadJsonAsync(**info, std::move(ok), std::move(fail));
}

void MusicCenterServices::LoadCover(const std::string& id, std::function<void(const std::string&)> ok) {
  const auto* info = center_ ? center_->_covers.Find(id) : nullptr;
  // There is no failure callback here: without an entry or a loader ok is not called, so the
  // caller must manage without a cover.
  if (!info || !center_->CoverLoader) return;
  // Only the identifier is passed on; the texture itself is fetched through CoverTexture.
  center_->CoverLoader->LoadTextureAsync(**info, [id, ok](std::shared_ptr<lb::Texture2D>) { ok(id); });
}

std::shared_ptr<lb::Texture2D> MusicCenterServices::CoverTexture(const std::string& id) const {
  return center_ && center_->CoverLoader ? center_->CoverLoader->GetTexture(id) : nullptr;
}

void MusicCenterServices::InitSound() { SoundManager::Instance()->Init(); }

lb::AudioPlayer* MusicCenterServices::MusicPlayer() { return SoundManager::Instance()->MusicPlayer(); }
void MusicCenterServices::AudioPlay(lb::AudioClipPtr clip, bool loop) { SoundManager::Instance()->AudioPlay(std::move(clip), loop); }
void MusicCenterServices::AudioPause() { SoundManager::Instance()->AudioPause(); }
void MusicCenterServices::AudioUnPause() { SoundManager::Instance()->AudioUnPause(); }
void MusicCenterServices::AudioStop() { SoundManager::Instance()->AudioStop(); }

void MusicCenterServices::PlayOneShot(const std::string& soundName, float volume) {
  // Looks for the enum value whose name matches the text. A name that is not in the list plays
  // nothing.
  for (int i = 0; i < kSoundNameCount; ++i) {
    auto s = static_cast<EnumSoundName>(i);
    if (soundName == SoundName(s)) {
      SoundManager::Instance()->PlayOneShot(s, volume);
      return;
    }
  }
}

std::string MusicCenterServices::LoadProblem(const std::string& id) const {
  if (!center_) return {};
  std::string problem = center_->ClipLoader ? center_->ClipLoader->Problem(id) : std::string();
  const std::string map = center_->MusicJsonLoader ? center_->MusicJsonLoader->Problem(id) : std::string();
  // Joins the two reports with "; " only when both exist: "a" and "b" give "a; b", while "b" alone
  // stays "b".
  if (!map.empty()) problem += (problem.empty() ? "" : "; ") + map;
  return problem;
}

std::string MusicCenterServices::ContentProblem() const {
  // The tables come first because their failure is known before any catalogue exists.
  if (!tablesProblem_.empty()) return tablesProblem_;
  if (center_ && built_ && !center_->tableProblem.empty()) return center_->tableProblem;
  // An empty list means a problem only after the build; until built_ is set it just means that the
  // songs have not arrived.
  if (center_ && built_ && center_->MusicList.Count() == 0) return "the song table lists no song that can be shown";
  return {};
}

bool MusicCenterServices::NeedsNetwork() const { return !RemoteContent::IsLocal(); }
