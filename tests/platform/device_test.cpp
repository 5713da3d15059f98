/*
 * Checks the identifier that Device keeps in a folder: its form, its reuse by later runs and by
 * processes racing to create it, and its replacement when the stored text is damaged.
 * ResetForTests plays the part of a process start, so a test can create an id, reset, and see
 * whether the folder alone brings the same id back. The locale test stands apart and works through
 * environment variables.
 */
#include "engine/platform/device.h"

#include "engine/storage/file_io.h"
#include "tests/storage/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

class DeviceIdTest : public ::testing::Test {
protected:
  void SetUp() override { lb::Device::ResetForTests(); }
  void TearDown() override { lb::Device::ResetForTests(); }
  lb::test::TempFolder dir;
};

TEST_F(DeviceIdTest, MadeOnceAndKeptAcrossRuns) {
  std::string id = lb::Device::UniqueIdentifierIn(dir.path());
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << id;
  auto file = lb::ReadFile(dir.path() / lb::Device::kIdFileName);
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, id + "\n");
  EXPECT_EQ(fs::status(dir.path() / lb::Device::kIdFileName).permissions() & fs::perms::others_read, fs::perms::none);

  lb::Device::ResetForTests();  // a new run reads the same file
  EXPECT_EQ(lb::Device::UniqueIdentifierIn(dir.path()), id);
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(DeviceIdTest, EveryInstallGetsItsOwnRandomId) {
  std::set<std::string> ids;
  // Nothing is reset between rounds, so an id remembered without regard to its folder would leave
  // one entry in the set instead of 20.
  for (int i = 0; i < 20; ++i) {
    lb::test::TempFolder other;
    ids.insert(lb::Device::UniqueIdentifierIn(other.path()));
  }
  EXPECT_EQ(ids.size(), 20u);
}

TEST_F(DeviceIdTest, DamagedFileIsKeptAsideAndReplaced) {
  // Four kinds of damage: empty, not hex, the right 32 characters but in upper case, and valid
  // lower-case digits but 40 of them.
  for (std::string bad : std::vector<std::string>{"", "not an id", "ABCDEF0123456789ABCDEF0123456789", std::string(40, 'a')}) {
    lb::test::TempFolder d;
    lb::Device::ResetForTests();
    ASSERT_TRUE(lb::WriteFileAtomic(d.path() / lb::Device::kIdFileName, bad));
    std::string id = lb::Device::UniqueIdentifierIn(d.path());
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}"))) << bad;
    EXPECT_EQ(*lb::ReadFile(d.path() / lb::Device::kIdFileName), id + "\n");
    int aside = 0;
    for (auto& e : fs::directory_iterator(d.path()))
      aside += e.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_EQ(aside, 1) << "the damaged file is kept for a look: " << bad;
  }
}

TEST_F(DeviceIdTest, RacingFirstRunsAgreeOnOneId) {
  // Separate processes, as two game instances started at once would be.
  std::vector<pid_t> children;
  for (int i = 0; i < 6; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) {
      std::string id = lb::Device::UniqueIdentifierIn(dir.path());
      // A child's expectations would not reach the parent's test result, so each child leaves the
      // id it saw in a file of its own.
      lb::WriteFileAtomic(dir.path() / ("seen-" + std::to_string(i)), id);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  // All children must have ended before their files are read and dereferenced below.
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
  std::string stored = *lb::ReadFile(dir.path() / lb::Device::kIdFileName);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(*lb::ReadFile(dir.path() / ("seen-" + std::to_string(i))) + "\n", stored);
}

TEST(DeviceFacts, LocaleFollowsTheEnvironment) {
  ::setenv("LC_ALL", "pt_BR.UTF-8", 1);
  // The encoding after the dot is dropped and the underscore becomes a hyphen.
  EXPECT_EQ(lb::Device::Locale(), "pt-BR");
  ::setenv("LC_ALL", "C", 1);
  ::setenv("LC_MESSAGES", "", 1);
  ::setenv("LANG", "", 1);
  // "C" names no language and the other two variables are blank, so the fallback answers.
  EXPECT_EQ(lb::Device::Locale(), "en");
  ::unsetenv("LC_ALL");
  EXPECT_FALSE(lb::Device::OperatingSystem().empty());
}

}  // namespace
