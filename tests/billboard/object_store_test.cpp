/*
 * Checks object keys, the folder-backed store and the settings and failure handling of the S3
 * store, all without starting a server. The folder cases work in temporary folders and compare
 * what the store reports with the files on disk. Downloads start with an older file already in
 * place, because a failed one must leave it as it was. The S3 cases cover settings that are
 * refused when the store is made, and a request that gets no answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/net/object_storage.h"
#include "engine/storage/file_io.h"
#include "tests/player/player_fixture.h"

namespace {

namespace fs = std::filesystem;
using player_test::Folder;

TEST(ObjectKeys, OnlyRelativeKeysWithoutDotPartsAreSafe) {
  // Two dots are refused only as a whole path part, so "c..d" passes.
  for (const char* ok : {"a", "keyfable/remote/rank/2026/3/16/abc.json", "a.b/c..d"}) EXPECT_TRUE(lb::IsSafeObjectKey(ok)) << ok;
  for (const char* bad : {"", "/etc/passwd", "a/../b", "..", "a//b", "a/./b", "a/", "a\\b", "a\nb"})
    EXPECT_FALSE(lb::IsSafeObjectKey(bad)) << bad;
}

TEST(FolderStore, KeepsKeysAsFilesAndListsThemPageByPage) {
  Folder root("store");
  auto store = lb::MakeFolderStore(root.path());
  // Plain writes: a flushed, renamed write per key would only slow the test down.
  for (int d = 1; d <= 3; ++d) {
    fs::create_directories(root.path() / "rank/2026/3" / std::to_string(d));
    for (int u = 0; u < 700; ++u) std::ofstream(root.path() / "rank/2026/3" / std::to_string(d) / ("u" + std::to_string(u) + ".json")) << "{}";
  }
  // This key lies outside "rank/2026/", so the listing below must not count it.
  ASSERT_TRUE(store->PutBytes("rank/export/billboardData", "x").ok());
  EXPECT_TRUE(fs::is_regular_file(root.path() / "rank/2026/3/2/u5.json"));

  std::vector<size_t> pages;
  size_t keys = 0;
  ASSERT_TRUE(store->List("rank/2026/", [&](std::span<const lb::ObjectEntry> page) {
    pages.push_back(page.size());
    for (const auto& e : page) keys += e.key.rfind("rank/2026/3/", 0) == 0;
    return true;
  }).ok());
  EXPECT_EQ(keys, 2100u);
  // 3 x 700 keys make 2100. Pages fill up across the day folders, giving 1000, 1000 and 100 rather
  // than 700 for each day.
  EXPECT_EQ(pages, (std::vector<size_t>{1000, 1000, 100}));

  // A prefix that ends inside a name, and a listing stopped after the first page.
  size_t seen = 0;
  // The prefix is compared as text, not as a folder name.
  store->List("rank/2026/3/2/u6", [&](std::span<const lb::ObjectEntry> page) { seen += page.size(); return true; });
  EXPECT_EQ(seen, 111u);  // u6, u60..u69, u600..u699
  int calls = 0;
  // Returning false ends the listing: the first call makes calls 1, and 1 < 1 is false. Without
  // that stop, the 2101 keys would take three pages.
  store->List("rank/", [&](std::span<const lb::ObjectEntry>) { return ++calls < 1; });
  EXPECT_EQ(calls, 1);
}

TEST(FolderStore, GetsIntoPlaceOrLeavesTheOldFile) {
  Folder root("store"), out("out");
  auto store = lb::MakeFolderStore(root.path());
  const fs::path local = out.path() / "rankingList" / "billboardData";
  lb::WriteFileAtomic(local, "old");
  lb::ObjectResult missing = store->GetFile("export/billboardData", local);
  EXPECT_EQ(missing.kind, lb::ObjectResult::Kind::NotFound);
  EXPECT_TRUE(missing.serverSide());
  EXPECT_EQ(lb::ReadFile(local), "old");

  store->PutBytes("export/billboardData", "new");
  EXPECT_TRUE(store->GetFile("export/billboardData", local).ok());
  EXPECT_EQ(lb::ReadFile(local), "new");
  // One entry in the folder means the download left no temporary file beside the new one.
  EXPECT_EQ(std::distance(fs::directory_iterator(local.parent_path()), fs::directory_iterator()), 1);

  lb::ObjectResult bad = store->PutBytes("../escape", "x");
  EXPECT_EQ(bad.kind, lb::ObjectResult::Kind::Client);
  // Joined to the root as it stands, this key would land next to the store's folder.
  EXPECT_FALSE(fs::exists(root.path().parent_path() / "escape"));
}

TEST(S3Store, RefusesPlainHttpAwayFromLoopbackAndIncompleteSettings) {
  lb::ObjectStoreSettings s{.endpoint = "http://storage.example", .bucket = "b", .region = "r", .secretId = "id", .secretKey = "key"};
  std::string why;
  EXPECT_EQ(lb::MakeS3Store(s, &why), nullptr);
  EXPECT_NE(why.find("https"), std::string::npos);
  s.endpoint = "http://127.0.0.1:9";
  EXPECT_NE(lb::MakeS3Store(s), nullptr);
  s.endpoint = "https://{bucket}.storage.example";
  EXPECT_NE(lb::MakeS3Store(s), nullptr);
  // From here only the secret key is missing; the https endpoint was accepted just above.
  s.secretKey.clear();
  EXPECT_EQ(lb::MakeS3Store(s, &why), nullptr);
}

TEST(S3Store, AnUnreachableStoreIsAClientSideFailure) {
  Folder out("out");
  auto store = lb::MakeS3Store({.endpoint = "http://127.0.0.1:9", .bucket = "b", .region = "r", .secretId = "id", .secretKey = "key"});
  lb::WriteFileAtomic(out.path() / "f", "old");
  lb::ObjectResult r = store->GetFile("k", out.path() / "f");
  EXPECT_EQ(r.kind, lb::ObjectResult::Kind::Client);
  // "key" is the secret here, so this checks that the error text doesn't give it away. The message
  // can't contain that word for any other reason either.
  EXPECT_EQ(r.message.find("key"), std::string::npos);
  EXPECT_EQ(lb::ReadFile(out.path() / "f"), "old");
}

}  // namespace
