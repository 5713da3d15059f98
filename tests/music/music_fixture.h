#pragma once
// A simulated engine with stored settings in a throw-away data folder, the design tables of
// the shipped content, and a content folder that each test fills or points at the real
// packaged content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/content/addressables.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/net/web_request.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/persistent_data.h"
#include "engine/storage/player_prefs.h"
#include "game/core/mono_singleton.h"
#include "game/music/music_center.h"
#include "game/music/remote_content.h"
#include "game/tables/all_tables.h"
#include "tools/tables/table_export.h"

namespace lbtest {

namespace fs = std::filesystem;

inline fs::path BuiltContent() { return fs::path(LB_BINARY_DIR) / "content"; }

class Host : public lb::Component {};

class MusicTest : public ::testing::Test {
protected:
  explicit MusicTest(bool realContent = false) : engine_(lb::EngineConfig{.simulated = true, .frameDt = 1.0 / 60.0}) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + std::string("-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root_ = fs::path(LB_BINARY_DIR) / "test-tmp" / ("music-" + name);
    fs::remove_all(root_);
    data_ = root_ / "data";
    fs::create_directories(data_);
    lb::SetPersistentDataPath(data_);
    lb::PlayerPrefs::Open(data_);
    lb::PlayerPrefs::DeleteAll();
    std::array<uint8_t, 32> key{};
    key.fill(7);
    lb::EncryptedPrefs::UseKey(key);
    if (realContent) {
      content_ = BuiltContent();
    } else {
      content_ = root_ / "content";
      fs::create_directories(content_ / "Resources" / "TableTool");
      WriteTables(lb::tools::ExportAllTables(fs::path(LB_SOURCE_DIR) / "content/tables/tables.json"));
    }
    lb::Resources::SetContentDir(content_);
    lb::Addressables::ReloadCatalog();
    Tessel::TableTool::TableHelper::ResetForTests();
    // Reads and decodes on the worker finish before each frame, so completions land on a
    // known frame and never depend on the machine's speed.
    engine_.AddHook(lb::FramePhase::FrameStart, [realContent] {
      lb::BackgroundWorker::WaitIdle();
      // Transfers over loopback and the decoding of a download take real time: frames
      // wait a little for them instead of racing through the frame limit.
      if (realContent) std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    MusicCenter::Hooks = {};
    host_ = lb::GameObject::Create("GameManager")->AddComponent<Host>();
    MusicCenter::Hooks.host = host_;
  }
  ~MusicTest() override {
    lb::BackgroundWorker::WaitIdle();
    MusicCenter::Hooks = {};
    RemoteContent::SetBaseUrl("");
    Tessel::TableTool::TableHelper::ResetForTests();
    lb::Resources::SetContentDir({});
    lb::Addressables::ReloadCatalog();
    lb::PlayerPrefs::Close();
    lb::SetPersistentDataPath({});
  }

  void WriteTables(const nlohmann::ordered_json& all) {
    fs::create_directories(content_ / "Resources" / "TableTool");
    std::ofstream(content_ / "Resources" / "TableTool" / "allInOne.json", std::ios::binary | std::ios::trunc) << all.dump();
    Tessel::TableTool::TableHelper::ResetForTests();
  }
  void WriteFile(const std::string& relative, const std::string& text) {
    fs::create_directories((content_ / relative).parent_path());
    std::ofstream(content_ / relative, std::ios::binary | std::ios::trunc) << text;
  }
  // Builds the catalogue the way the start-up flow does: the routine runs to its end.
  std::unique_ptr<MusicCenter> BuildCatalogue() {
    auto center = std::make_unique<MusicCenter>();
    auto handle = host_->StartCoroutine(center->InitLoadingInfo());
    EXPECT_TRUE(engine_.RunUntil([&] { return !handle.IsRunning(); }, 10));
    return center;
  }
  template <typename Pred>
  bool RunUntil(Pred pred, int frames = 150000) {
    return engine_.RunUntil(pred, frames);
  }

  lb::Engine engine_;
  fs::path root_, data_, content_;
  Host* host_ = nullptr;
};

}  // namespace lbtest
