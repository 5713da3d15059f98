/*
 * Checks how files are written whole or not at all, on the calling thread and in the background,
 * and where the game keeps its data. The write tests use temporary folders and list the folder
 * afterwards, so a temporary file left behind fails them. The background test needs its steps in
 * order: bind the main thread, start the write, wait for the worker, then run the pending
 * callbacks. The data folder tests change process-wide variables, which their fixture saves and
 * puts back.
 */
#include "engine/core/log.h"
#include "engine/storage/background_worker.h"
#include "engine/core/main_thread.h"
#include "engine/storage/file_io.h"
#include "engine/storage/persistent_data.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lb {
namespace {

// Sorted, because a directory is listed in no fixed order and the tests compare the whole list.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StorageFiles, AtomicWriteCreatesFoldersReplacesAndLeavesNoTemporaries) {
  test::TempFolder folder;
  std::filesystem::path file = folder.path() / "rankingList" / "weekscore.json";
  // The folder rankingList does not exist yet, so this write has to make it. The next one replaces
  // a longer text, and "{}" must not keep its tail.
  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("{\"EN001\":0}\n")));
  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("{}")));
  EXPECT_EQ(ReadFile(file), "{}");
  // The zero and the 255 would come back wrong from code that treats the content as text.
  std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
  ASSERT_TRUE(WriteFileAtomic(file, std::span<const std::uint8_t>(bytes)));
  EXPECT_EQ(ReadFileBytes(file), bytes);
  EXPECT_EQ(Names(file.parent_path()), std::vector<std::string>{"weekscore.json"});
}

TEST(StorageFiles, AFailedWriteReportsFalseAndKeepsTheOldFile) {
  test::TempFolder folder;
  std::filesystem::path file = folder.path() / "userPoint.json";
  ASSERT_TRUE(WriteFileAtomic(file, std::string_view("good")));
  LogCapture log;
  // A folder in the way of the target makes the final rename fail after the data is written.
  std::filesystem::create_directories(folder.path() / "blocked" / "inside");
  EXPECT_FALSE(WriteFileAtomic(folder.path() / "blocked", std::string_view("b")));
  // Here a plain file stands where a folder is needed, so this write fails before there is
  // anywhere to put the data.
  EXPECT_FALSE(WriteFileAtomic(file / "child", std::string_view("under a file")));
  EXPECT_TRUE(log.Contains("cannot write"));
  EXPECT_EQ(ReadFile(file), "good");
  // Neither failed write may leave a temporary file beside the real ones.
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"blocked", "userPoint.json"}));
  EXPECT_EQ(ReadFile(folder.path() / "missing"), std::nullopt);
  EXPECT_EQ(ReadFile(folder.path()), std::nullopt);  // a folder is not a file
}

TEST(StorageFiles, AsyncWriteReportsOnTheMainThread) {
  MainThread::BindToCurrentThread();
  test::TempFolder folder;
  std::optional<bool> result;
  // The callback refers to result on this stack, so it has to run before the test returns, as
  // RunPending below makes sure.
  WriteFileAtomicAsync(folder.path() / "Download" / "json" / "EN001.json", "{}", [&](bool ok) {
    EXPECT_TRUE(MainThread::IsMainThread());
    result = ok;
  });
  BackgroundWorker::WaitIdle();
  EXPECT_FALSE(result.has_value());  // only the frame loop delivers it
  MainThread::RunPending();
  EXPECT_EQ(result, true);
  EXPECT_EQ(ReadFile(folder.path() / "Download" / "json" / "EN001.json"), "{}");
}

class StorageDataFolder : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      // A variable that is not set gives null and is kept as nullopt, so TearDown removes it again
      // instead of setting it to an empty text.
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    // An empty path ends the override, which would otherwise point later tests at a deleted
    // folder.
    SetPersistentDataPath({});
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  test::TempFolder folder_;
};

TEST_F(StorageDataFolder, FollowsTheOverrideThenXdgThenHomeAndIsCreated) {
  std::string root = folder_.path().string();
  ::setenv("HOME", (root + "/home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
  EXPECT_EQ(PersistentDataPath(), root + "/xdg/lanebeat");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(PersistentDataPath(), root + "/home/.local/share/lanebeat");
  ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(PersistentDataPath(), root + "/home/.local/share/lanebeat");
  // Joining with an empty name adds a slash at the end, and the path that comes back must be
  // without it.
  SetPersistentDataPath(folder_.path() / "given" / "");
  EXPECT_EQ(PersistentDataPath(), root + "/given");
  // Asking for the path is enough to create the folder, since nothing else in the test makes these
  // three.
  for (const char* made : {"/xdg/lanebeat", "/home/.local/share/lanebeat", "/given"}) {
    EXPECT_TRUE(std::filesystem::is_directory(root + made)) << made;
  }
}

}  // namespace
}  // namespace lb
