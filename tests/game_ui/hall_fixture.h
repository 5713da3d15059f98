/*
 * Builds the real home screen on top of the flow fixture and gives tests ways to act on it and
 * read it. kSongs fills both the fake's song list and a MusicCenter, so loading and browsing see
 * the same catalogue. The fixture installs a services factory before it makes the root, and keeps
 * plain pointers to the object the factory hands over. A test then calls OpenHome, acts through
 * Script and reads the result with Rows or ContentY. Static lists are cleared at both ends,
 * because they outlive a fixture.
 */
#pragma once
// The level scene's home screen with the menu and the song hall over a small catalogue of
// songs whose clips and covers answer when the test lets them.
#include <functional>
#include <map>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_probe.h"
#include "engine/ui/ui_script.h"
#include "game/core/object_pool.h"
#include "game/flow/flow_scenes.h"
#include "game/flow/level_flow.h"
#include "game/music/music_center.h"
#include "game/ui/back_pages.h"
#include "game/ui/music_list.h"
#include "game/ui/music_ui_item.h"
#include "game/ui/search_list.h"
#include "game/ui/song_browsing.h"
#include "game/ui/tab_panel.h"
#include "tests/flow/flow_fixture.h"

namespace hall_test {

// The state names the song's tab and may also give its badge; an empty or blank one gives neither.
struct Song {
  const char* id;
  const char* title;
  const char* artist;
  const char* level;
  const char* state;
};

// Twelve songs: enough to scroll; groups classic, new, hot in the order of their first song.
inline const Song kSongs[] = {
    {"EN001", "Neon Harbor", "Luma Vale", "easy", "classic"},   {"EN002", "Paper Satellites", "Quiet Engines", "normal", "new"},
    {"EN003", "Midnight Relay", "Kiro Nakase", "hard", "hot"},  {"EN004", "Glasswing", "Aurora Pike", "crazy", ""},
    {"EN005", "Velvet Thunder", "DJ Kestrel", "hard", "hot"},   {"EN006", "Circuit Bloom", "Nova Fields", "easy", "new"},
    {"EN007", "Golden Static", "Marisol Dune", "normal", " "},  {"EN008", "Runaway Lanterns", "Ostrich Parade", "easy", "classic"},
    {"EN009", "Calle de Luces", "Los Faroles", "crazy", "hot"}, {"EN010", "Low Tide", "Harbor Lights", "normal", ""},
    {"EN011", "Static Hearts", "Relay Club", "hard", ""},       {"EN012", "Last Lantern", "Mira", "easy", "classic"},
};

class HallServices : public flow_test::FakeServices {
public:
  MusicCenter center;
  // Clip and cover loads wait here while hold is set; release() answers them in order.
  bool holdClips = false, holdCovers = false;
  // Song id and the answer to give, in request order; an id can occur more than once.
  std::vector<std::pair<std::string, std::function<void()>>> heldClips;
  std::vector<std::pair<std::string, std::function<void()>>> heldCovers;

  HallServices() {
    // Drops the songs of the base class so that this list and center hold the same twelve.
    songs.clear();
    int order = 0;
    for (const Song& s : kSongs) {
      songs.push_back({s.id, s.title, s.artist, s.level, order++});
      auto info = std::make_shared<MusicInfo>();
      info->musicId = s.id;
      info->musicName = s.title;
      info->singerName = s.artist;
      info->ex_level = s.level;
      info->ex_state = s.state;
      // order has already moved on in the push_back above: EN001 is stored there with 0, order
      // becomes 1, and 1 - 1 gives 0 here too.
      info->orderNumber = order - 1;
      // Runs after the fields are filled and reads the content label from the store, which is why
      // the fixture stores AALabel before the root is made.
      info->InitMusicData();
      center.MusicList.Set(s.id, info);
    }
  }
  MusicCenter* Catalogue() override { return &center; }
  void LoadClip(const std::string& id, std::function<void(lb::AudioClipPtr)> ok, std::function<void()> fail) override {
    if (!holdClips) return FakeServices::LoadClip(id, std::move(ok), std::move(fail));
    // The base class is bypassed for a held load, so the request is counted here.
    ++clipLoads;
    // Success or failure is settled at the request; changing failClip later does not affect a clip
    // already held.
    const bool bad = failClip.count(id) > 0;
    heldClips.emplace_back(id, [id, ok, fail, bad] {
      if (bad) fail();
      else ok(lb::AudioClip::Create(id, 8000, 1, 8000));
    });
  }
  void LoadCover(const std::string& id, std::function<void(const std::string&)> ok) override {
    if (!holdCovers) return FakeServices::LoadCover(id, std::move(ok));
    heldCovers.emplace_back(id, [id, ok] { ok(id); });
  }
  // Answers the oldest held request for this id and no other; an id that is not held does nothing.
  void Release(std::vector<std::pair<std::string, std::function<void()>>>& held, const std::string& id) {
    for (auto it = held.begin(); it != held.end(); ++it)
      if (it->first == id) {
        // Takes the answer out and erases its entry before the call, since the callback may
        // request another load and grow this vector, which would invalidate the iterator.
        auto fn = std::move(it->second);
        held.erase(it);
        fn();
        return;
      }
  }
};

struct HallFixture : flow_test::FlowFixture {
  // The same object as services, under its full type. Not owned here, and replaced whenever the
  // factory runs again.
  HallServices* hall = nullptr;

  HallFixture() {
    // The catalogue's records read the content label from the store, not from the tables.
    Stored::SetString("AALabel", "All");
    GameManager::MakeServices = [this] {
      auto s = std::make_unique<HallServices>();
      hall = s.get();
      services = s.get();
      return s;
    };
    lb::Audio::Init({lb::AudioDeviceKind::Null});
    lb::Input::Reset();
    lb::EnsureInputSystem();
    ObjectPool::ResetForTests();
    MusicList::music.clear();
    BackPages::Clear();
    TabPanel::Screens.clear();
    MakeRootWithStores();
    // A new player's home has no menu, and the tests need it to reach the hall.
    gm->configCenter->SetIsNewPlayer(false);
    FlowScenes::MainGameBuilder = LevelFlow::BuildMainGame;
    FlowScenes::Register();
    InstallSongBrowsing();
  }
  // Runs before the base destructor, so this cleanup happens while the flow fixture's members
  // still exist.
  ~HallFixture() override {
    FlowScenes::MainGameBuilder = nullptr;
    LevelFlow::HomeScreens.clear();
    TabPanel::Screens.clear();
    BackPages::Clear();
    MusicList::music.clear();
    lb::Tweens::KillAll();
    lb::Audio::Shutdown();
  }

  void OpenHome(const std::string& song = "EN001") {
    // Stored before the scene loads, because the home screen takes its song from here.
    Stored::SetString("SelectedMusic", song);
    lb::SceneManager::LoadSceneImmediate("MainGame");
    engine.RunUntil([] { return LevelFlow::Instance && LevelFlow::Instance->loaded; }, 600);
    engine.RunFrames(2);
  }
  // Carries out script lines through the input queue; the failure line, empty when it passed.
  std::string Script(const std::string& text) {
    lb::ScriptParse p = lb::ParseScript(text);
    if (p.errorLine) return p.error;
    lb::ScriptRunner r("hall", p.commands, {});
    // One frame follows each step; the limit of 5000 ends a script that would never finish.
    for (int i = 0; i < 5000 && r.Step(); ++i) engine.RunFrames(1);
    return r.error();
  }
  MusicList* List() const { return MusicList::musicList; }
  // Grows as the list is scrolled down; 0 is the top.
  float ContentY() const { return static_cast<lb::RectTransform*>(List()->uiList->transform())->anchoredPosition().y; }
  // The shown song rows by the index they show.
  std::map<int, MusicUIItem*> Rows(UIList* list = nullptr) const {
    // Keyed by index, so iterating gives list order whatever order the elements come in. Rows
    // scrolled out of view may be absent, and reading a missing index with [] yields a null
    // pointer.
    std::map<int, MusicUIItem*> rows;
    for (UIListElement* e : (list ? list : List()->uiList.Get())->GetRendererElements())
      rows[e->Index] = dynamic_cast<MusicUIItem*>(e->Com.Get());
    return rows;
  }
  MusicUIItem* RowOf(const std::string& id, UIList* list = nullptr) const {
    for (auto& [i, row] : Rows(list))
      if (row && row->MusicInfo() && row->MusicInfo()->musicId == id) return row;
    return nullptr;
  }
};

}  // namespace hall_test
