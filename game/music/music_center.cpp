/*
 * Builds the song catalogue and frees audio that has gone unused. Construction settles the content
 * label, partly through callbacks that finish later. InitLoadingInfo then makes the loaders,
 * parses the song table, admits songs in stored or table order, adds the player's imported songs,
 * and derives the asset descriptors from the admitted list. Finished audio loads stamp a use time,
 * which the release loop compares with the clock. The hooks must be set before construction, since
 * the label lookup already reads them.
 */
#include "game/music/music_center.h"

#include <optional>
#include <sstream>

#include "engine/content/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/net/uri.h"
#include "engine/net/web_request.h"
#include "engine/storage/file_io.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"
#include "game/music/addressable_helper.h"
#include "game/music/remote_cache.h"
#include "game/music/remote_content.h"
#include "game/music/sound_manager.h"
#include "game/tables/all_tables.h"

using Tessel::TableTool::TableHelper;

namespace {

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n\v\f");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(b, e - b + 1);
}

// One bad record rejects the whole table: the exception names its index, counted from 0, and the
// callers catch it and go on with no rows.
std::vector<MusicInfoPtr> ParseTable(const std::string& text, const std::string& where) {
  std::vector<MusicInfoPtr> out;
  nlohmann::json j = nlohmann::json::parse(text);
  if (!j.is_array()) throw std::runtime_error(where + ": the song table is not an array");
  for (size_t i = 0; i < j.size(); ++i) {
    auto info = std::make_shared<MusicInfo>();
    try {
      *info = j[i].get<MusicInfo>();
    } catch (const std::exception& e) {
      throw std::runtime_error(where + ": record " + std::to_string(i) + ": " + e.what());
    }
    out.push_back(std::move(info));
  }
  return out;
}

// These names are appended to a folder path, so a separator or ".." could lead out of that folder.
bool PlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

// The songs the player imported (<data>/mysongs/songs.json), their files addressed where they
// lie. The list is the player's own file, still read as outside input: a row with a bad id
// or a file name that is not plain is left out with a line.
std::vector<MusicInfoPtr> MySongs() {
  const std::string dir = lb::PersistentDataPath() + "/mysongs/";
  auto text = lb::ReadFile(dir + "songs.json");
  if (!text) return {};
  std::vector<MusicInfoPtr> rows;
  try {
    rows = ParseTable(*text, dir + "songs.json");
  } catch (const std::exception& e) {
    lb::Log::Error("your imported songs cannot be listed: {0}", e.what());
    return {};
  }
  std::vector<MusicInfoPtr> out;
  for (auto& info : rows) {
    // The id must be exactly 5 bytes long, the same length ApplyStoredOrder demands of an entry in
    // a saved order.
    if (info->musicId.size() != 5 || !PlainName(info->musicFile) || !PlainName(info->coverFile) ||
        !PlainName(info->json_vusk)) {
      lb::Log::Error("{0}songs.json: the song \"{1}\" names files outside its folder; it is left out", dir,
                     info->musicId);
      continue;
    }
    info->musicFile = lb::FileUrl(dir + info->musicFile);
    info->coverFile = lb::FileUrl(dir + info->coverFile);
    info->json_vusk = lb::FileUrl(dir + info->json_vusk);
    out.push_back(std::move(info));
  }
  return out;
}

}  // namespace

MusicCenter::MusicCenter() {
  AUTO_CHECK_DELAY = 60.f;
  SetAALabel();
}

MusicCenter::~MusicCenter() {
  *alive_ = false;
  // The release loop runs on the host component, not on this object, so it must stop before the
  // members it reads are destroyed.
  release_.Stop();
}

// Without the country hook the name is already "ALL", so that row has to exist in the table in
// either case.
std::string MusicCenter::SongLibUrl() {
  const auto& tables = TableHelper::AllTables();
  const std::string name = Hooks.countryIdName ? Hooks.countryIdName() : "ALL";
  if (tables.MusicTable.Has("name", name)) return tables.FindTableMusicTableByName(name).Localpath;
  // A country without its own song library plays the common one.
  lb::Log::Warning("no song library for \"{0}\"; using \"ALL\"", name);
  return tables.FindTableMusicTableByName("ALL").Localpath;
}

// A stored label wins and ends the search. Otherwise "All" stands in while the country's own row
// is tried, then the table's rows one by one. The loads finish later, so AALabel can still change
// after this returns.
void MusicCenter::SetAALabel() {
  if (lb::PlayerPrefs::HasKey("AALabel")) {
    AALabel = lb::PlayerPrefs::GetString("AALabel");
    return;
  }
  AALabel = "All";
  const std::string country = Hooks.userCountry ? Hooks.userCountry() : std::string();
  try {
    const auto& tables = TableHelper::AllTables();
    if (!country.empty() && tables.AALabel.Has("name", country)) {
      auto handle = AddressableHelper::LoadAssetAsync(tables.FindTableAALabelByName(country).LoadPath);
      // The load may complete after the catalogue is destroyed; the weak pointer lets the callback
      // notice that before it touches a member.
      std::weak_ptr<bool> alive = alive_;
      handle.Completed([this, alive, country](const lb::AssetHandle& h) {
        if (alive.expired()) return;
        if (h.Status() == lb::AsyncStatus::Succeeded) {
          AALabel = country;
          lb::PlayerPrefs::SetString("AALabel", AALabel);
          lb::Log::Info("AALabel={0}", AALabel);
        } else {
          ProbeLabel(0);
        }
      });
      return;
    }
  } catch (const std::exception& e) {
    lb::Log::Error("content label: {0}", e.what());
    // Storing "All" here also settles later runs, which find the key and skip the lookup.
    lb::PlayerPrefs::SetString("AALabel", AALabel);
    return;
  }
  ProbeLabel(0);
}

// Tries one row per call and moves to the next when its load fails, so the first row that loads
// decides. If rows 0 and 1 fail and row 2 loads, row 2 gives the label. Past the last row, the
// current label is stored as it is.
void MusicCenter::ProbeLabel(size_t row) {
  const auto& rows = TableHelper::AllTables().AALabel.Data;
  if (row >= rows.size()) {
    lb::PlayerPrefs::SetString("AALabel", AALabel);
    lb::Log::Info("AALabel={0}", AALabel);
    return;
  }
  auto handle = AddressableHelper::LoadAssetAsync(rows[row].LoadPath);
  std::weak_ptr<bool> alive = alive_;
  handle.Completed([this, alive, row](const lb::AssetHandle& h) {
    if (alive.expired()) return;
    if (h.Status() == lb::AsyncStatus::Succeeded) {
      // The first two characters of the row's name become the label: "JPN" would give "JP".
      AALabel = TableHelper::AllTables().AALabel.Data[row].Name.substr(0, 2);
      lb::PlayerPrefs::SetString("AALabel", AALabel);
      lb::Log::Info("AALabel={0}", AALabel);
    } else {
      ProbeLabel(row + 1);
    }
  });
}

// Adds a song to the playable list unless its ex_show has text or its id is already there, so the
// first record with an id wins. The record is changed in place, and MusicInfos shares it.
void MusicCenter::Admit(const MusicInfoPtr& info, int32_t order) {
  if (!Blank(info->ex_show) || MusicList.Contains(info->musicId)) return;
  // A doubled extension loses its last 5 characters: "a.json.json" becomes "a.json".
  const std::string doubled = ".json.json";
  if (info->json_vusk.size() >= doubled.size() &&
      info->json_vusk.compare(info->json_vusk.size() - doubled.size(), doubled.size(), doubled) == 0)
    info->json_vusk.resize(info->json_vusk.size() - 5);
  MusicList.Set(info->musicId, info);
  _searchMusicInfoList.push_back(info->musicId);
  info->InitMusicData();
  info->orderNumber = order;
}

// Refills MusicInfos from infos: first the songs named in the stored order, then the rest in table
// order. With table ids 00001, 00002, 00003 and the order "00003,00001", the result is 00003,
// 00001, 00002.
void MusicCenter::ApplyStoredOrder(const std::string& order) {
  std::vector<std::string> entries;
  std::stringstream ss(order);
  for (std::string e; std::getline(ss, e, ',');) entries.push_back(e);
  const size_t slots = infos.size();
  MusicInfos.assign(slots, nullptr);
  size_t slot = 0;
  auto place = [&](const MusicInfoPtr& record) {
    MusicInfos[slot] = record;
    Admit(record, static_cast<int32_t>(slot));
    // A record that Admit turns away still takes its slot, so the first slot names the new
    // player's song only if it was admitted.
    if (slot == 0 && MusicList.Contains(record->musicId)) NewPlayerMusic = record->musicId;
    ++slot;
  };
  for (const auto& e : entries) {
    // MusicInfos has exactly this many slots; without the check, an order with repeated ids could
    // write past its end.
    if (slot >= slots) break;
    if (e.size() != 5) continue;
    for (const auto& r : infos)
      if (r->musicId == e) {
        place(r);
        break;
      }
  }
  for (const auto& r : infos) {
    if (slot >= slots) break;
    if (std::find(entries.begin(), entries.end(), r->musicId) != entries.end()) continue;
    place(r);
  }
  if (slot < slots) {
    // Repeated ids in the table leave slots nothing can fill; they are dropped.
    lb::Log::Warning("song order: {0} of {1} catalogue slots left empty", slots - slot, slots);
    MusicInfos.resize(slot);
  }
}

lb::Routine MusicCenter::InitLoadingInfo() {
  // The loader keeps this callback, so it checks that the catalogue still exists before stamping a
  // time.
  auto onUse = [this, alive = std::weak_ptr<bool>(alive_)](const std::string& id, float t) {
    if (!alive.expired()) SetUseTime(id, t);
  };
  ClipLoader = std::make_unique<::ClipLoader>(onUse);
  CoverLoader = std::make_unique<::CoverLoader>();
  MusicJsonLoader = std::make_unique<::MusicJsonLoader>();

  lb::Log::Info("remote content from {0} ({1})", lb::RedactedUrl(RemoteContent::BaseUrl()), RemoteContent::BaseUrlSource());
  // Before any download of this run starts writing.
  RemoteCache::CleanLeftovers();
  MusicInfos.clear();
  infos.clear();
  tableProblem.clear();
  std::string url;
  try {
    url = SongLibUrl();
    auto text = lb::Resources::LoadText(url);
    if (!text) throw std::runtime_error(url + ": missing");
    MusicInfos = ParseTable(*text, url);
    // Parsed a second time so that the two lists hold separate records: changes Admit makes
    // through MusicInfos do not reach infos. A stored order replaces MusicInfos with the records
    // of infos.
    infos = ParseTable(*text, url);
  } catch (const std::exception& e) {
    // No songs rather than a crash: the loading screen sees an empty catalogue and says why.
    const auto file = url.empty() ? std::nullopt : lb::Resources::ResolvePath(url, lb::Resources::TextExtensions());
    tableProblem = "the song table " + (file ? file->string() : url) + " cannot be read: " + e.what();
    lb::Log::Error("{0}", tableProblem);
    MusicInfos.clear();
    infos.clear();
  }

  MusicList.Clear();
  _searchMusicInfoList.clear();
  NewPlayerMusic.clear();
  const std::string order = lb::PlayerPrefs::GetString("music_list", "");
  if (!order.empty()) {
    ApplyStoredOrder(order);
  } else {
    for (const auto& info : MusicInfos) {
      // The number is the count of songs admitted so far, so a record that is turned away leaves
      // no gap: after three admitted songs the next gets 3.
      const int32_t n = static_cast<int32_t>(MusicList.Count());
      const bool wasIn = MusicList.Contains(info->musicId);
      Admit(info, n);
      if (!wasIn && MusicList.Count() == 1 && NewPlayerMusic.empty()) NewPlayerMusic = info->musicId;
    }
  }
  AdmitNewMySongs();
  if (!NewPlayerMusic.empty() && Hooks.setNewPlayerMusic) Hooks.setNewPlayerMusic(NewPlayerMusic);

  _covers.Clear();
  _clipInfos.Clear();
  _jsonInfos.Clear();
  // Runs after the imported songs are admitted, so they get descriptors too.
  for (const auto& [id, info] : MusicList) {
    _covers.Set(id, std::make_shared<CoverInfo>(MakeCoverInfo(*info)));
    _clipInfos.Set(id, std::make_shared<MusicClipInfo>(MakeClipInfo(*info, AALabel)));
    _jsonInfos.Set(id, std::make_shared<MusicJsonInfo>(MakeJsonInfo(*info, AALabel)));
  }
  NextSongSelector = std::make_unique<::NextSongSelector>(MusicInfos);
  if (Hooks.clearPoint) Hooks.clearPoint();
  // Comes last because the loop's first pass may read the clip descriptors and the clip loader
  // straight away.
  OpenSmartRelease();
  co_await lb::NextFrame{};
}

std::vector<std::string> MusicCenter::AdmitNewMySongs() {
  std::vector<std::string> added;
  // The player's own songs come after the designed catalogue and never shadow one of its songs.
  for (auto& info : MySongs()) {
    if (MusicList.Contains(info->musicId)) continue;
    MusicInfos.push_back(info);
    // The order number is the song's index in MusicInfos: joining a list of ten, it gets 10.
    Admit(info, static_cast<int32_t>(MusicInfos.size() - 1));
    added.push_back(info->musicId);
  }
  return added;
}

std::vector<std::string> MusicCenter::AddImportedSongs() {
  std::vector<std::string> added = AdmitNewMySongs();
  for (const auto& id : added) {
    const MusicInfo& info = **MusicList.Find(id);
    _covers.Set(id, std::make_shared<CoverInfo>(MakeCoverInfo(info)));
    _clipInfos.Set(id, std::make_shared<MusicClipInfo>(MakeClipInfo(info, AALabel)));
    _jsonInfos.Set(id, std::make_shared<MusicJsonInfo>(MakeJsonInfo(info, AALabel)));
  }
  // The groups are rebuilt whole, so this is skipped when no song joined.
  if (!added.empty()) PrepareList();
  return added;
}

MusicInfoPtr MusicCenter::Find(const std::string& id) const {
  const MusicInfoPtr* p = MusicList.Find(id);
  return p ? *p : nullptr;
}

// Puts every admitted song under "All" and, if its trimmed ex_state has text, under that state as
// well. Trimming puts " new" and "new" in one group.
void MusicCenter::PrepareList() {
  infoList.Clear();
  std::vector<MusicInfoPtr> all;
  for (const auto& [id, info] : MusicList) all.push_back(info);
  infoList.Set("All", all);
  for (const auto& [id, info] : MusicList) {
    const std::string state = Trim(info->ex_state);
    if (state.empty()) continue;
    if (!infoList.Contains(state)) infoList.Set(state, {});
    infoList.Find(state)->push_back(info);
  }
}

// Gives each admitted song id the value 0; the ordered JSON type keeps the keys in the order the
// list yields them.
nlohmann::ordered_json MusicCenter::EmptyDictionary() const {
  nlohmann::ordered_json d = nlohmann::ordered_json::object();
  for (const auto& [id, info] : MusicList) d[id] = 0;
  return d;
}

// The time must come from realtimeSinceStartup, the clock ReleaseUnused subtracts it from.
void MusicCenter::SetUseTime(const std::string& id, float time) { _clipUseTimeDictionary[id] = time; }

bool MusicCenter::IsUse(const MusicInfo& info) const {
  const std::string& id = info.musicId;
  if (id == lb::PlayerPrefs::GetString("SelectedMusic", "")) return true;
  if (Hooks.isUseElsewhere && Hooks.isUseElsewhere(id)) return true;
  if (SoundManager* sound = lb::FindObjectOfType<SoundManager>()) {
    const auto playing = sound->MusicClip();
    // Clips are compared by pointer. GetClip answers null for a song not held, so without the test
    // on playing, silence would count as using that song.
    if (playing && ClipLoader && playing == ClipLoader->GetClip(id)) return true;
  }
  return false;
}

void MusicCenter::ReleaseUnused() {
  if (relese_clipInfos.empty())
    for (const auto& [id, c] : _clipInfos) relese_clipInfos.push_back(c);
  const float now = lb::Time::realtimeSinceStartup();
  for (const auto& c : relese_clipInfos) {
    auto used = _clipUseTimeDictionary.find(c->MusicId);
    if (used == _clipUseTimeDictionary.end()) continue;  // never asked for: nothing to free
    const MusicInfoPtr info = Find(c->MusicId);
    // A song stays while it is in use or its stamp is at most RELEASE_TIME old: stamped at 100, it
    // is kept at 110 and can go at 111.
    if (!info || IsUse(*info) || now - used->second <= RELEASE_TIME) continue;
    ClipLoader->Release(c->MusicId);
    // The stamp goes with the clip, so later passes skip this song until a new load stamps it
    // again.
    _clipUseTimeDictionary.erase(used);
  }
}

// Has no end of its own and runs until release_ is stopped. The delay is read on each pass, so a
// changed value applies from the next wait.
lb::Routine MusicCenter::ReleaseLoop() {
  while (true) {
    ReleaseUnused();
    co_await lb::WaitForSeconds{AUTO_CHECK_DELAY};
  }
}

void MusicCenter::OpenSmartRelease() {
  // Stopping the earlier loop first keeps a repeated call from leaving two running.
  release_.Stop();
  if (!Hooks.host) {
    lb::Log::Warning("MusicCenter: no root object to run the audio release on");
    return;
  }
  release_ = Hooks.host->StartCoroutine(ReleaseLoop());
}
