// Files written with the stored settings, the stores that cannot be opened, and the one-game
// lock on the data folder.
#include "engine/core/log.h"
#include "engine/storage/encrypted_prefs.h"
#include "engine/storage/file_io.h"
#include "engine/storage/player_prefs.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lb {
namespace {

// Every file under a folder with its bytes: what "nothing on disk changed" compares. SQLite's
// shared-memory index and an empty log come and go under any reader and hold no data.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  // Keyed by the path relative to dir, so comparing two maps finds added, missing and changed
  // files alike. A file that cannot be read counts as "?".
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file() && !e.path().string().ends_with("-shm") &&
        !(e.path().string().ends_with("-wal") && e.file_size() == 0))
      files[std::filesystem::relative(e.path(), dir).string()] = ReadFile(e.path()).value_or("?");
  return files;
}

class SettingsFiles : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(folder_.path())); }
  void TearDown() override { PlayerPrefs::Close(); }
  std::filesystem::path Path(const char* name) const { return folder_.path() / name; }
  test::TempFolder folder_;
};

TEST_F(SettingsFiles, AFileWrittenWithTheSettingsReachesTheDiskWithTheirCommit) {
  // The text is held with the pending settings, so reads through PlayerPrefs see it before there
  // is a file.
  PlayerPrefs::WriteFileWithSettings("weekscore.json", "{\"EN001\":5}\n");
  EXPECT_EQ(PlayerPrefs::ReadFileWithSettings("weekscore.json"), "{\"EN001\":5}\n");  // seen before the commit
  EXPECT_FALSE(std::filesystem::exists(Path("weekscore.json")));
  {
    // While this object lives, Save does not commit. Leaving the block does, and the setting and
    // the file reach the disk together.
    PlayerPrefs::CommitScope together;
    PlayerPrefs::SetInt("weekTotalPoint", 5);
    PlayerPrefs::Save();  // held by the scope
    EXPECT_FALSE(std::filesystem::exists(Path("weekscore.json")));
  }
  EXPECT_EQ(ReadFile(Path("weekscore.json")), "{\"EN001\":5}\n");
  // Just a plain name is accepted: empty, parent, nested and absolute names are refused, which
  // keeps these files inside the data folder.
  for (const char* bad : {"", "..", "a/b", "/etc/passwd", "../x.json"}) {
    EXPECT_FALSE(PlayerPrefs::WriteFileWithSettings(bad, "x")) << bad;
  }
}

TEST_F(SettingsFiles, TheCommittedBytesComeBackWhenTheFileIsLostOrDamaged) {
  PlayerPrefs::WriteFileWithSettings("monthscore.json", "{\"EN002\":7}\n");
  PlayerPrefs::Save();
  for (const char* damage : {"remove", "truncate"}) {
    // The repair happens in Open, so the store is closed before the file is damaged. The second
    // round starts from the file the first one restored.
    PlayerPrefs::Close();
    if (std::string(damage) == "remove") std::filesystem::remove(Path("monthscore.json"));
    else WriteFileAtomic(Path("monthscore.json"), std::string_view("{\"EN0"));
    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(folder_.path()));
    EXPECT_EQ(ReadFile(Path("monthscore.json")), "{\"EN002\":7}\n") << damage;
    // The repair is logged, so a file that changed between two runs can be explained.
    EXPECT_TRUE(log.Contains("restored")) << damage;
  }
}

// The property a results screen relies on: killed anywhere, the settings and the file
// agree after the next start, and no temporary file is left.
TEST_F(SettingsFiles, AKillAnywhereLeavesTheSettingsAndTheFileAgreeing) {
  // Closed so that the child opens a connection and takes the folder's lock by itself.
  PlayerPrefs::Close();
  for (int round = 0; round < 6; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Log::SetStderr(false);
      if (!PlayerPrefs::Open(folder_.path())) ::_exit(2);
      // Goes on from the number the last round left, and has no end: the child stops when it is
      // killed or cannot open the store.
      for (int i = PlayerPrefs::GetInt("n", 0) + 1;; ++i) {
        // Destroyed at the end of each turn of the loop, so the number and the file with the same
        // number go into one commit.
        PlayerPrefs::CommitScope together;
        PlayerPrefs::SetInt("n", i);
        // The padding makes the file some 3000 bytes long, which gives a cut-off write more room
        // to show. stoi reads the leading digits and stops at the spaces.
        PlayerPrefs::WriteFileWithSettings("count.json", std::to_string(i) + std::string(3000, ' '));
      }
    }
    ::usleep(20000 + round * 15000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The kills come after 20, 35, 50, 65, 80 and 95 ms, plus scheduling, so they meet the writer
    // at different points.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    // Open has to bring the file in line with the settings before anything reads it, so it comes
    // before the checks.
    ASSERT_TRUE(PlayerPrefs::Open(folder_.path()));
    const int n = PlayerPrefs::GetInt("n", 0);
    std::optional<std::string> file = ReadFile(Path("count.json"));
    // A child killed before its first commit leaves no number, and then there must be no file
    // either.
    if (n == 0) {
      EXPECT_FALSE(file.has_value());
    } else {
      ASSERT_TRUE(file.has_value()) << "round " << round;
      EXPECT_EQ(std::stoi(*file), n) << "round " << round;
    }
    for (const auto& e : std::filesystem::directory_iterator(folder_.path()))
      EXPECT_FALSE(IsTemporaryFileName(e.path().filename().string())) << e.path();
    PlayerPrefs::Close();
  }
}

// A way to plant a store that cannot be opened, with an optional step that lets go of what make
// still holds.
struct Unopenable {
  const char* name;
  void (*make)(const std::filesystem::path& dir);
  void (*undo)() = nullptr;
};

// Global because make and undo are plain function pointers and have no other way to share the
// connection.
sqlite3* gHolder = nullptr;
void MakeLocked(const std::filesystem::path& dir) {
  PlayerPrefs::Open(dir);
  PlayerPrefs::SetInt("coinNum", 1);
  PlayerPrefs::Close();
  sqlite3_open((dir / PlayerPrefs::kFileName).c_str(), &gHolder);
  // The exclusive lock lasts until ROLLBACK, so it must stay open while the test tries the store.
  sqlite3_exec(gHolder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
}
void ReleaseLocked() {
  sqlite3_exec(gHolder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(gHolder);
  gHolder = nullptr;
}

// A folder takes the name of the database file.
void MakeFolder(const std::filesystem::path& dir) { std::filesystem::create_directory(dir / PlayerPrefs::kFileName); }
void MakeOtherLayout(const std::filesystem::path& dir) {
  sqlite3* db = nullptr;
  sqlite3_open((dir / PlayerPrefs::kFileName).c_str(), &db);
  // This is a valid database with a table called prefs but other columns, so it must be left alone
  // and not treated as damage.
  sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('coins', x'01')", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
}
void MakeReadOnly(const std::filesystem::path& dir) {
  PlayerPrefs::Open(dir);
  PlayerPrefs::SetInt("coinNum", 1);
  PlayerPrefs::Close();
  // A lock file left here could still be opened. Without it, Open would have to create one in a
  // folder that will no longer allow it.
  std::filesystem::remove(dir / PlayerPrefs::kLockFileName);
  ::chmod(dir.c_str(), 0500);
}

class SettingsUnopenable : public ::testing::TestWithParam<Unopenable> {};

// A store the game cannot open is never replaced, and the files written with it stay as
// they are on disk: the run goes on in memory.
TEST_P(SettingsUnopenable, RunsInMemoryAndWritesNothing) {
  // Permission bits do not stop root, so the folder would be writable and the case would prove
  // nothing.
  if (std::string(GetParam().name) == "readOnlyFolder" && ::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  test::TempFolder folder;
  // Written before make, since one of the makers takes away the right to write in the folder.
  WriteFileAtomic(folder.path() / "weekscore.json", std::string_view("{\"EN001\":900}\n"));
  GetParam().make(folder.path());
  auto before = Snapshot(folder.path());
  // The lock file may appear or change with a mere attempt to open, so it is left out on both
  // sides.
  before.erase(PlayerPrefs::kLockFileName);
  LogCapture log;
  EXPECT_FALSE(PlayerPrefs::Open(folder.path()));
  EXPECT_TRUE(PlayerPrefs::InMemory());
  EXPECT_TRUE(log.Contains("kept in memory"));
  PlayerPrefs::SetInt("weekTotalPoint", 0);
  // Differs from the 900 on disk, so a write that got through would show in the second snapshot.
  PlayerPrefs::WriteFileWithSettings("weekscore.json", "{\"EN001\":0}\n");
  EXPECT_EQ(PlayerPrefs::ReadFileWithSettings("weekscore.json"), "{\"EN001\":0}\n");  // the run sees its own
  PlayerPrefs::Save();
  PlayerPrefs::Close();
  // The other connection is let go before the files are read again. The permissions are then
  // restored, which also lets the temporary folder be removed.
  if (GetParam().undo) GetParam().undo();
  ::chmod(folder.path().c_str(), 0700);
  auto after = Snapshot(folder.path());
  after.erase(PlayerPrefs::kLockFileName);
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Stores, SettingsUnopenable,
                         ::testing::Values(Unopenable{"aFolder", MakeFolder}, Unopenable{"otherLayout", MakeOtherLayout},
                                           Unopenable{"readOnlyFolder", MakeReadOnly},
                                           Unopenable{"lockedByAnotherConnection", MakeLocked, ReleaseLocked}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsLock, ASecondProcessOnTheSameFolderIsRefusedAndLearnsWhoHoldsIt) {
  test::TempFolder folder;
  // The child reports on ready and then waits on done, so it holds the folder for as long as the
  // parent needs.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log::SetStderr(false);
    bool ok = PlayerPrefs::Open(folder.path());
    PlayerPrefs::SetInt("coinNum", 300);
    // Commits now, because the child ends through _exit, which runs no destructors.
    PlayerPrefs::Save();
    char c = ok ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) ::_exit(3);
    ::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // Any other answer means the child did not get the folder, and the refusal below would prove
  // nothing.
  ASSERT_EQ(c, 'y');
  LogCapture log;
  EXPECT_FALSE(PlayerPrefs::Open(folder.path()));
  long holder = 0;
  EXPECT_TRUE(PlayerPrefs::HeldByAnotherProcess(&holder));
  // The number reported is the process id of the holder, here the child.
  EXPECT_EQ(holder, child);
  EXPECT_TRUE(log.Contains("in use by another lanebeat"));
  // The refused process can still change its settings, but in memory only: the last check finds
  // 300 and not 1.
  PlayerPrefs::SetInt("coinNum", 1);
  PlayerPrefs::Close();
  // Lets the child finish. It must be gone before the next Open, which needs the folder free.
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  ::waitpid(child, nullptr, 0);
  // Once the first game has gone the folder is free, and its value was kept.
  ASSERT_TRUE(PlayerPrefs::Open(folder.path()));
  EXPECT_FALSE(PlayerPrefs::HeldByAnotherProcess());
  EXPECT_EQ(PlayerPrefs::GetInt("coinNum"), 300);
  PlayerPrefs::Close();
}

TEST(SettingsTemporaries, LeftOversOfKilledRunsAreRemovedAndNothingElse) {
  // The name needs something before ".tmp-", then one or two numbers, and at the end possibly
  // -journal or -wal. So "a.tmp-12-3-4" has a number too many, "song.tmp-" has none and ".tmp-5"
  // has nothing in front.
  struct { const char* name; bool temporary; } cases[] = {
      {"weekscore.json.tmp-123-4", true}, {"prefs.key.tmp-99", true},   {"prefs.sqlite.tmp-7-journal", true},
      {"prefs.sqlite.tmp-7-wal", true},   {"weekscore.json", false},    {"song.tmp-", false},
      {"a.tmp-12-3-4", false},            {"notes.tmp-abc", false},     {".tmp-5", false},
      {"prefs.sqlite-wal", false},        {"cover.tmp-1-x", false},
  };
  test::TempFolder folder;
  for (const auto& c : cases) {
    EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;
    // Placed two folders down, so Open has to search below the data folder to find them.
    WriteFileAtomic(folder.path() / "Download" / "fm" / c.name, std::string_view("x"));
  }
  // Carries the id of this very process. Such a file may still be in the middle of a write, so
  // Open must leave it even though the pattern fits.
  const std::string own = std::string("mine.json.tmp-") + std::to_string(::getpid()) + "-1";
  WriteFileAtomic(folder.path() / own, std::string_view("in flight"));
  ASSERT_TRUE(PlayerPrefs::Open(folder.path()));
  PlayerPrefs::Close();
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(folder.path() / "Download" / "fm" / c.name), !c.temporary) << c.name;
  EXPECT_TRUE(std::filesystem::exists(folder.path() / own));
}

}  // namespace
}  // namespace lb
