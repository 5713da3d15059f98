/*
 * Checks how NextSongSelector picks a song from the records kept in EncryptedPrefs under each song
 * id. The selector is built from ids alone and reads the records when asked, so the tests can
 * change them afterwards.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/storage/encrypted_prefs.h"
#include "music_fixture.h"

namespace lbtest {
namespace {

class NextSong : public MusicTest {
protected:
  NextSongSelector Make(const std::vector<std::string>& ids) {
    std::vector<MusicInfoPtr> infos;
    for (const auto& id : ids) {
      auto m = std::make_shared<MusicInfo>();
      m->musicId = id;
      infos.push_back(m);
    }
    return NextSongSelector(infos);
  }
};

TEST_F(NextSong, WalksOnceAroundFromTheSongAfterTheCurrentOne) {
  auto s = Make({"A", "B", "C"});
  lb::EncryptedPrefs::SetInt("A", 2);
  lb::EncryptedPrefs::SetInt("C", 0);  // B has no record: -1
  struct Case { const char* after; bool stillLocked; const char* expect; };
  // A plain search accepts B at -1 and C at 0, while stillLocked accepts only -1. From B with
  // stillLocked, C (0) and A (2) are passed over and the walk ends at B itself.
  const Case cases[] = {{"A", false, "B"}, {"A", true, "B"}, {"B", false, "C"}, {"C", true, "B"}, {"ZZ", false, "B"},
                        {"B", true, "B"}};
  for (const auto& c : cases) EXPECT_EQ(s.GetNextSong(c.after, c.stillLocked), c.expect) << c.after << " " << c.stillLocked;
}

TEST_F(NextSong, WhenEverySongIsDoneTheAnswerIsRandomOrAllComplete) {
  auto s = Make({"A", "B", "C"});
  for (const char* id : {"A", "B", "C"}) lb::EncryptedPrefs::SetInt(id, 1);
  std::set<std::string> seen;
  for (int i = 0; i < 60; ++i) seen.insert(s.GetNextSong("A"));
  EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C"}));
  lb::EncryptedPrefs::SetInt("B", 0);
  EXPECT_EQ(s.GetNextSong("A", true), NextSongSelector::AllSongsComplete);
  // Negative indexes wrap as well: -1 % 3 is -1 in C++, yet 2 is expected.
  EXPECT_EQ(NextSongSelector::CalculateIndex(-1, 3), 2);
  EXPECT_EQ(NextSongSelector::CalculateIndex(-3, 3), 0);
  EXPECT_EQ(NextSongSelector::CalculateIndex(7, 3), 1);
}

}  // namespace
}  // namespace lbtest
