/*
 * Follows settings from PlayerPrefs calls into the SQLite file and back. Writes wait in an open
 * transaction until EndFrame, Save or the end of the engine commits them. OnDisk reads the file
 * through a second connection, so a test can tell what is committed from what the running game
 * sees. The later tests kill a writing process, damage the file or make the folder unusable, and
 * expect whole frames, a fresh store beside the kept old file, or a run in memory. The store is
 * process-wide, so each Open is paired with a Close.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/file_io.h"
#include "engine/storage/player_prefs.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <climits>
#include <cmath>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace lb {
namespace {

class StoragePrefs : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(folder_.path())); }
  void TearDown() override { PlayerPrefs::Close(); }
  void Reopen() {
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(folder_.path()));
  }
  std::filesystem::path File() const { return folder_.path() / PlayerPrefs::kFileName; }

  // What a second connection (another process, or the store after a crash) sees on disk.
  std::optional<std::string> OnDisk(const std::string& key) {
    // A separate connection sees committed rows only, and opening read-only keeps it from changing
    // or creating the file.
    sqlite3* db = nullptr;
    sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    // The type and the value come back as one text. quote() writes a string as an SQL literal, so
    // 250 gives int:250 and EN002 gives string:'EN002'.
    sqlite3_prepare_v2(db, "SELECT type || ':' || quote(value) FROM prefs WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    std::optional<std::string> row;
    // The characters belong to the statement, so they are copied before it is finalized. No row
    // leaves the result as nullopt.
    if (sqlite3_step(s) == SQLITE_ROW) row = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return row;
  }

  test::TempFolder folder_;
};

TEST_F(StoragePrefs, ValuesOfEachTypeSurviveReopening) {
  const int ints[] = {0, 1, -1, INT_MAX, INT_MIN};
  // These values are easily lost on the way: negative zero, infinity, the smallest float above
  // zero and NaN.
  const float floats[] = {0.1f, -0.0f, 30.0f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::quiet_NaN()};
  // The explicit length keeps the zero byte inside the fourth string, which would otherwise end
  // after "a".
  const std::string strings[] = {"", "EN001", "中文 Tiếng Việt ภาษาไทย", std::string("a\0b", 3), std::string(100000, 'x')};
  for (size_t i = 0; i < std::size(ints); ++i) PlayerPrefs::SetInt("i" + std::to_string(i), ints[i]);
  for (size_t i = 0; i < std::size(floats); ++i) PlayerPrefs::SetFloat("f" + std::to_string(i), floats[i]);
  for (size_t i = 0; i < std::size(strings); ++i) PlayerPrefs::SetString("s" + std::to_string(i), strings[i]);
  Reopen();
  // The default 7 is not among the stored values, so a missing row cannot pass for a good one.
  for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(PlayerPrefs::GetInt("i" + std::to_string(i), 7), ints[i]);
  for (size_t i = 0; i < std::size(floats); ++i) {
    float got = PlayerPrefs::GetFloat("f" + std::to_string(i), 7.0f);
    // NaN is not equal to itself and needs its own check. The others are compared by their bits,
    // since == would accept 0.0 for -0.0.
    if (std::isnan(floats[i])) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(floats[i])) << i;
    }
  }
  for (size_t i = 0; i < std::size(strings); ++i) EXPECT_EQ(PlayerPrefs::GetString("s" + std::to_string(i), "?"), strings[i]);
}

TEST_F(StoragePrefs, MissingKeysAndOtherTypesReadAsTheDefault) {
  EXPECT_EQ(PlayerPrefs::GetInt("coinNum", 200), 200);
  EXPECT_EQ(PlayerPrefs::GetString("loginDays", "1"), "1");
  EXPECT_FALSE(PlayerPrefs::HasKey("coinNum"));

  PlayerPrefs::SetInt("k", 5);
  // A number of another type is not converted: the stored 5 does not read as 5.0.
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 2.5f), 2.5f);
  EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
  // One row per key: writing another type replaces the value and its type.
  PlayerPrefs::SetString("k", "five");
  EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetString("k"), "five");
  EXPECT_TRUE(PlayerPrefs::HasKey("k"));

  PlayerPrefs::DeleteKey("k");
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetFloat("b", 1);
  // Puts both rows on disk first, so DeleteAll has to remove committed data and not just pending
  // writes.
  PlayerPrefs::Save();
  PlayerPrefs::DeleteAll();
  Reopen();
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(StoragePrefs, WritesOfAFrameReachTheFileTogetherAtTheEndOfTheFrame) {
  PlayerPrefs::SetInt("coinNum", 250);
  PlayerPrefs::SetString("SelectedMusic", "EN002");
  EXPECT_EQ(PlayerPrefs::GetInt("coinNum"), 250);  // the frame sees its own writes
  EXPECT_EQ(OnDisk("coinNum"), std::nullopt);
  PlayerPrefs::EndFrame();
  EXPECT_EQ(OnDisk("coinNum"), "int:250");
  EXPECT_EQ(OnDisk("SelectedMusic"), "string:'EN002'");

  PlayerPrefs::SetFloat("SensitiveValue", 1.5f);
  PlayerPrefs::DeleteKey("coinNum");
  // A deletion waits like a write: other connections see the old row until Save.
  EXPECT_EQ(OnDisk("coinNum"), "int:250");
  PlayerPrefs::Save();
  EXPECT_EQ(OnDisk("coinNum"), std::nullopt);
  EXPECT_EQ(OnDisk("SensitiveValue"), "float:1.5");
}

TEST_F(StoragePrefs, InTheFrameLoopAFramesWritesCommitAtItsEnd) {
  // Held in an optional so that the test can destroy the engine and then look at the file.
  std::optional<Engine> engine(std::in_place);
  int frame = 0;
  std::vector<std::optional<std::string>> seenBeforeEnd;
  engine->AddHook(FramePhase::FrameStart, [&] {
    // The third frame writes nothing and is there to show what the second one committed.
    if (++frame <= 2) PlayerPrefs::SetInt("DayPlayedMusic", frame);
  });
  engine->AddHook(FramePhase::Render, [&] { seenBeforeEnd.push_back(OnDisk("DayPlayedMusic")); });
  engine->RunFrames(3);
  // Render comes before the commit, so frame 1 sees no row, frame 2 sees the 1 from the frame
  // before, and frame 3 sees the 2.
  EXPECT_EQ(seenBeforeEnd, (std::vector<std::optional<std::string>>{std::nullopt, "int:1", "int:2"}));
  PlayerPrefs::SetInt("DayPlayedMusic", 9);
  // Leaving the game commits what the last frame left open.
  engine.reset();
  EXPECT_EQ(OnDisk("DayPlayedMusic"), "int:9");
}

// A killed game keeps every frame it committed, and never half of a frame.
TEST_F(StoragePrefs, KillMidStreamKeepsEveryCommittedFrame) {
  // An SQLite connection must not be carried across a fork, so the child opens its own and the
  // parent opens again after the kill.
  PlayerPrefs::Close();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    Log::SetStderr(false);
    // The child leaves through _exit, so it runs none of the cleanup or test reporting it
    // inherited from the parent.
    if (!PlayerPrefs::Open(folder_.path())) ::_exit(2);
    for (int i = 0; i < 1000000; ++i) {
      std::string n = std::to_string(i);
      PlayerPrefs::SetInt("int" + n, i);
      PlayerPrefs::SetString("text" + n, "frame " + n);
      PlayerPrefs::SetFloat("float" + n, static_cast<float>(i) / 4);
      PlayerPrefs::EndFrame();
      // The index is sent after EndFrame returns, so each number the parent reads stands for a
      // committed frame.
      if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // Holds the last index reported. After the kill the pipe is read until it is empty, because the
  // child may have sent more than the parent had read by then.
  int last = -1;
  int index = 0;
  while (last < 300 && ::read(fds[0], &index, sizeof index) == sizeof index) last = index;
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  while (::read(fds[0], &index, sizeof index) == sizeof index) last = index;
  ::close(fds[0]);
  // The child must have died from the signal, otherwise the test would not have interrupted any
  // write.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
  ASSERT_GE(last, 300);

  ASSERT_TRUE(PlayerPrefs::Open(folder_.path()));
  for (int i = 0; i <= last; ++i) {
    std::string n = std::to_string(i);
    ASSERT_EQ(PlayerPrefs::GetInt("int" + n, -1), i);
    ASSERT_EQ(PlayerPrefs::GetString("text" + n), "frame " + n);
    // Dividing by 4 is exact for floats of this size, so plain equality is enough.
    ASSERT_EQ(PlayerPrefs::GetFloat("float" + n, -1), static_cast<float>(i) / 4);
  }
  // The frame in flight at the kill is there whole or not at all.
  std::string next = std::to_string(last + 1);
  // The kill can fall between the commit and the report, so this frame may be on disk although its
  // index never arrived. Its three keys must agree either way.
  bool partOfNext = PlayerPrefs::HasKey("int" + next);
  EXPECT_EQ(PlayerPrefs::HasKey("text" + next), partOfNext);
  EXPECT_EQ(PlayerPrefs::HasKey("float" + next), partOfNext);
  // Frame last + 2 could not start until the index of last + 1 had been sent, and that would have
  // been read.
  EXPECT_FALSE(PlayerPrefs::HasKey("int" + std::to_string(last + 2)));
}

struct DamagedFile {
  const char* name;
  std::string (*make)();
};

class StoragePrefsDamaged : public ::testing::TestWithParam<DamagedFile> {};

std::string DamagedDatabase() {
  test::TempFolder source;
  PlayerPrefs::Open(source.path());
  // 500 values of 200 bytes make about 100000 bytes, so there are many pages after the first 4096
  // bytes to damage.
  for (int i = 0; i < 500; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(200, 'v'));
  // The store is closed before its file is read, so the bytes are those of a finished database.
  PlayerPrefs::Close();
  std::string bytes = *ReadFile(source.path() / PlayerPrefs::kFileName);
  // Keep the header, so SQLite takes it for a database, and wreck the pages after it.
  for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  return bytes;
}

TEST_P(StoragePrefsDamaged, IsMovedAsideAndAFreshStoreStarts) {
  test::TempFolder folder;
  std::filesystem::path file = folder.path() / PlayerPrefs::kFileName;
  // Must run before the Open below, because one of the makers opens and closes the same
  // process-wide store.
  const std::string bytes = GetParam().make();
  ASSERT_TRUE(WriteFileAtomic(file, bytes));
  LogCapture log;
  ASSERT_TRUE(PlayerPrefs::Open(folder.path()));
  EXPECT_TRUE(log.Contains("moved to"));
  PlayerPrefs::SetInt("coinNum", 300);
  // Closing and opening again shows that the fresh store really is on disk.
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(folder.path()));
  EXPECT_EQ(PlayerPrefs::GetInt("coinNum"), 300);
  PlayerPrefs::Close();

  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    if (entry.path().filename().string().starts_with("prefs.sqlite.corrupt-")) aside.push_back(entry.path());
  }
  // Exactly one file is set aside, so the second Open took the new store as good.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), bytes);  // the player's old file is kept as it was
}

// SQLite itself takes an empty file for a new database, yet here it is treated as damage like the
// others. The captureless lambdas convert to the plain function pointer in DamagedFile.
INSTANTIATE_TEST_SUITE_P(Files, StoragePrefsDamaged,
                         ::testing::Values(DamagedFile{"text", [] { return std::string(5000, 'z'); }},
                                           DamagedFile{"empty", [] { return std::string(); }},
                                           DamagedFile{"binary",
                                                       [] {
                                                         // The length 11 counts the four odd bytes and the
                                                         // seven letters. Without it the string would end at
                                                         // its first byte.
                                                         return std::string("\x00\xff\x10\x80garbage", 11) +
                                                                std::string(3000, '\x01');
                                                       }},
                                           DamagedFile{"damagedPages", DamagedDatabase}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoragePrefsOpen, AnUnusableFolderFallsBackToMemoryWithoutTouchingIt) {
  test::TempFolder folder;
  std::filesystem::path blocker = folder.path() / "file";
  ASSERT_TRUE(WriteFileAtomic(blocker, std::string_view("not a folder")));
  LogCapture log;
  // A folder cannot be made below a plain file, so Open returns false but still leaves a working
  // store in memory.
  EXPECT_FALSE(PlayerPrefs::Open(blocker / "data"));
  EXPECT_TRUE(log.Contains("kept in memory"));
  PlayerPrefs::SetInt("k", 4);
  EXPECT_EQ(PlayerPrefs::GetInt("k"), 4);
  PlayerPrefs::Close();
  EXPECT_EQ(ReadFile(blocker), "not a folder");
}

}  // namespace
}  // namespace lb
