// The keyed archive: the channel's snapshot with its local mirror, and the on-device server.
#include "engine/platform/desktop_native_host.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/file_io.h"
#include "engine/storage/player_prefs.h"
#include "game/sdk/cloud_archive.h"
#include "game/sdk/lumo_google_sdk.h"
#include "sdk_fixture.h"
#include "tests/storage/temp_folder.h"

using namespace Tandri;
using sdk_test::SdkFixture;

namespace {

// Runs the archive through the facade, with a desktop host standing in for the native side. The
// temporary folder outlives Restart(), so files written in one run are there for the next.
struct ArchiveTest : SdkFixture {
  lb::test::TempFolder dir;
  std::shared_ptr<lb::DesktopNativeHost> host;

  ArchiveTest() {
    appConfig = R"({"CHANNEL":"LumoGoogle"})";
    // The folder has to be known before Restart() creates the facade, since the local copy is kept
    // there too.
    SdkPlatform::TestOverrides().persistentDataPath = dir.path().string();
    Restart();
  }
  // The bridge is global, so the host is detached before its folder goes away.
  ~ArchiveTest() override { lb::NativeBridge::SetHost(nullptr); }

  // A new run: a new native side over the same folder and a new facade.
  LumoGoogleSdk* Restart() {
    lb::DesktopNativeHost::Settings s;
    s.dataFolder = dir.path();
    host = std::make_shared<lb::DesktopNativeHost>(s);
    lb::NativeBridge::SetHost(host);
    TandriSdk::SetInstanceNull();
    return sdk();
  }
  // Gives null if the configured channel did not produce a LumoGoogleSdk.
  LumoGoogleSdk* sdk() { return dynamic_cast<LumoGoogleSdk*>(TandriSdk::Instance()->Implementation()); }
  // Engine time and background work take turns. A job started during one slice finishes in
  // WaitIdle, and a later slice can deliver its result, which a single long run would not ensure.
  void Settle(double seconds = 0.5) {
    for (int i = 0; i < 3; ++i) {
      engine.RunSeconds(seconds / 3);
      lb::BackgroundWorker::WaitIdle();
    }
  }
  void LogIn() {
    TandriSdk::Instance()->Login(nullptr, nullptr);
    Settle();
  }
  // An empty result means the success callback did not run. Settling comes before the return
  // because both callbacks write to variables of this call by reference.
  std::optional<CloudArchiveGetDateResult> Get(const std::string& key, std::string* error = nullptr) {
    std::optional<CloudArchiveGetDateResult> got;
    TandriSdk::Instance()->CloudArchive_GetData(
        key, [&](CloudArchiveGetDateResult r) { got = r; }, [&](std::string e) { if (error) *error = e; });
    Settle();
    return got;
  }
};

TEST_F(ArchiveTest, NothingWorksBeforeALogin) {
  std::string error;
  EXPECT_FALSE(Get("x", &error));
  EXPECT_EQ(error, "no login,please login");
  // SetData gets no callback here, so the refusal can only be seen in the log.
  TandriSdk::Instance()->CloudArchive_SetData("x", 1, "v");
  EXPECT_TRUE(log.Contains("no login,please login"));
}

TEST_F(ArchiveTest, SnapshotSavedInOneRunLoadsInTheNext) {
  LogIn();
  TandriSdk::Instance()->CloudArchive_SetData("progress", 3, "{\"level\":7}");
  Settle();
  EXPECT_FALSE(std::filesystem::exists(host->SnapshotFile())) << "uploads wait for the check";
  int begun = 0, ended = 0;
  int t1 = TandriSdk::OnCloudArchiveSyncBeginEvent.Subscribe([&] { ++begun; });
  int t2 = TandriSdk::OnCloudArchiveSyncEndEvent.Subscribe([&] { ++ended; });
  TandriSdk::Instance()->CloudArchive_UploadSync();
  Settle();
  TandriSdk::OnCloudArchiveSyncBeginEvent.Unsubscribe(t1);
  TandriSdk::OnCloudArchiveSyncEndEvent.Unsubscribe(t2);
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(ended, 1);
  // The content is itself JSON but is stored as a string, so its quotes are escaped inside the
  // snapshot.
  EXPECT_EQ(lb::ReadFile(host->SnapshotFile()), R"([{"key":"progress","version":3,"data":"{\"level\":7}"}])");

  // A new run on a device without the local copy: the snapshot alone brings it back.
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().ends_with("_archive.bin")) std::filesystem::remove(e.path());
  Restart();
  LogIn();
  auto got = Get("progress");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Version, 3);
  EXPECT_EQ(got->Content, "{\"level\":7}");
  auto missing = Get("nothing");
  ASSERT_TRUE(missing);
  // An unknown key is no failure: the success callback runs with version -1 and empty content.
  EXPECT_EQ(missing->Version, -1);
  EXPECT_EQ(missing->Content, "");
}

TEST_F(ArchiveTest, TheNewerOfSnapshotAndLocalCopyWins) {
  struct Case {
    const char* snapshot;
    const char* local;
    const char* expected;
  };
  // The higher version wins: 7 beats 4 for the local copy, 9 beats 7 for the snapshot. Even
  // version 0 beats an empty snapshot, and a side that cannot be parsed loses to the one that can.
  const Case cases[] = {
      {R"([{"key":"a","version":4,"data":"cloud"}])", R"([{"key":"a","version":7,"data":"local"}])", "local"},
      {"[]", R"([{"key":"a","version":0,"data":"local"}])", "local"},
      {R"([{"key":"a","version":9,"data":"cloud"}])", R"([{"key":"a","version":7,"data":"local"}])", "cloud"},
      {"not json", R"([{"key":"a","version":1,"data":"local"}])", "local"},
      {R"([{"key":"a","version":2,"data":"cloud"}])", "garbage", "cloud"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.snapshot);
    lb::WriteFileAtomic(host->SnapshotFile(), c.snapshot);
    Restart();
    LogIn();
    // The path is known only after the login, and the file is read no earlier than the Get below,
    // so the local copy is planted between the two.
    std::string local = sdk()->ArchiveLoader()->localArchivePath;
    ASSERT_FALSE(local.empty());
    lb::WriteFileAtomic(local, c.local);
    auto got = Get("a");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Content, c.expected);
    lb::BackgroundWorker::WaitIdle();
    EXPECT_EQ(LumoGoogleCloudArchiveData::Parse(*lb::ReadFile(local))->items.at(0).data, c.expected)
        << "the local copy holds the result";
    // Removed so that the next case does not log in with this case's copy on disk.
    std::filesystem::remove(local);
  }
}

TEST_F(ArchiveTest, RepeatedSetsKeepOneEntryAndUploadOnceAtTheNextCheck) {
  LogIn();
  TandriSdk::Instance()->CloudArchive_SetData("k", 1, "one");
  TandriSdk::Instance()->CloudArchive_SetData("k", 2, "two");
  Settle();
  std::vector<std::string> keys;
  TandriSdk::Instance()->CloudArchive_GetKeys(
      [&](CloudArchiveGetKeysResult r) {
        for (auto& k : r.KeyVersion) keys.push_back(k.key + "@" + std::to_string(k.version));
      },
      nullptr);
  Settle();
  EXPECT_EQ(keys, (std::vector<std::string>{"k@2"}));
  int uploads = 0;
  int t = TandriSdk::OnCloudArchiveSyncBeginEvent.Subscribe([&] { ++uploads; });
  // The three short settles so far add 1.5 s, so this ends at 28.5 s, just before the check. Four
  // more seconds reach 32.5 s and pass it; another 31 reach 63.5 s.
  Settle(27);  // the first check comes 30 s after the login
  EXPECT_EQ(uploads, 0);
  Settle(4);
  EXPECT_EQ(uploads, 1);
  Settle(31);
  TandriSdk::OnCloudArchiveSyncBeginEvent.Unsubscribe(t);
  EXPECT_EQ(uploads, 1) << "nothing changed since";
  EXPECT_EQ(LumoGoogleCloudArchiveData::Parse(*lb::ReadFile(host->SnapshotFile()))->items.at(0).data, "two");
}

TEST_F(ArchiveTest, AUserIdThatIsNoPlainNameNeverBecomesAPath) {
  auto* loader = sdk()->ArchiveLoader();
  // The id tries to climb out with "..", yet the file has to end up directly in the data folder.
  loader->Initialize("../../etc/evil");
  EXPECT_EQ(std::filesystem::path(loader->localArchivePath).parent_path(), dir.path());
  EXPECT_EQ(loader->localArchivePath.find(".."), std::string::npos);
}

// Only the key is required, so {"key":"b"} passes. Fields that are present need the right type: a
// version of "1" or 1.5 is refused, as is data that is a number.
TEST(ArchiveJson, ParsesOnlyArraysOfWellFormedEntries) {
  const std::pair<const char*, bool> cases[] = {
      {R"([{"key":"a","version":1,"data":"x"},{"key":"b"}])", true},
      {"[]", true},
      {"{}", false},
      {R"([{"version":1}])", false},
      {R"([{"key":1}])", false},
      {R"([{"key":"a","version":"1"}])", false},
      {R"([{"key":"a","data":5}])", false},
      {R"([{"key":"a","version":1.5}])", false},
      {"[1]", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(LumoGoogleCloudArchiveData::Parse(text).has_value(), ok) << text;
  auto a = LumoGoogleCloudArchiveData::Parse(R"([{"key":"b","version":5,"data":"é"},{"key":"a","version":-2,"data":""}])");
  EXPECT_EQ(a->ToJson(), R"([{"key":"b","version":5,"data":"é"},{"key":"a","version":-2,"data":""}])");
  // The argument is the answer for an empty archive; with versions 5 and -2 the result is 5.
  EXPECT_EQ(a->HighestVersion(-1), 5);
  EXPECT_EQ(LumoGoogleCloudArchiveData{}.HighestVersion(-1), -1);
}

struct LocalServerTest : SdkFixture {};

TEST_F(LocalServerTest, ChannelsWithoutCloudArchivesKeepItInStoredSettings) {
  appConfig = R"({"CHANNEL":99})";
  // Stored settings can outlast a run, so the key is removed before the server starts reading it.
  lb::PlayerPrefs::DeleteKey(LocalHostCloudArchiveServer::kPrefsKey);
  TandriSdk* sdk = TandriSdk::Instance();
  ASSERT_TRUE(sdk->UseLocalHostCloudArchiveServer());
  sdk->CloudArchive_SetData("b", 2, "bee");
  sdk->CloudArchive_SetData("a", 1, "ay");
  sdk->CloudArchive_SetData("b", 3, "bee3");
  std::optional<CloudArchiveGetDateResult> got, missing;
  sdk->CloudArchive_GetData("b", [&](CloudArchiveGetDateResult r) { got = r; }, nullptr);
  sdk->CloudArchive_GetData("zz", [&](CloudArchiveGetDateResult r) { missing = r; }, nullptr);
  // Checked without letting engine time pass, so the on-device server has to answer within the
  // call.
  ASSERT_TRUE(got && missing);
  EXPECT_EQ(got->Version, 3);
  EXPECT_EQ(got->Content, "bee3");
  // A missing key gives version 0 here, unlike the -1 of the snapshot archive.
  EXPECT_EQ(missing->Version, 0);
  EXPECT_EQ(missing->Content, "");
  EXPECT_EQ(lb::PlayerPrefs::GetString(LocalHostCloudArchiveServer::kPrefsKey),
            R"({"b":{"Key":"b","Version":3,"Content":"bee3"},"a":{"Key":"a","Version":1,"Content":"ay"}})");
  // A restart reads the stored map back, in its order.
  auto* server = LocalHostCloudArchiveServer::Get();
  // Starting again replaces the map in memory with the stored one. Setting "b" twice kept its
  // place, so the order is still b, a. An interval of 0 becomes 5.
  server->StartServer(0);
  EXPECT_EQ(server->AutoSyncTime, 5);
  std::vector<std::string> keys;
  server->GetKeys([&](CloudArchiveGetKeysResult r) { for (auto& k : r.KeyVersion) keys.push_back(k.key); }, nullptr);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
  // Unreadable settings have to leave an empty map, not the two entries held from before.
  lb::PlayerPrefs::SetString(LocalHostCloudArchiveServer::kPrefsKey, "{broken");
  server->StartServer(30);
  EXPECT_TRUE(server->Cloud.empty());
  lb::PlayerPrefs::DeleteKey(LocalHostCloudArchiveServer::kPrefsKey);
}

}  // namespace
