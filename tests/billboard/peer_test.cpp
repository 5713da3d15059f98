// The leaderboard loop against a real S3 server (s3rver) behind a proxy that checks every
// request's SigV4 signature, the exporter program, and the batch query on DuckDB.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "billboard.pb.h"
#include "engine/net/object_storage.h"
#include "engine/storage/file_io.h"
#include "game/billboard/my_tencent_cloud_tool.h"
#include "game/billboard/ranking_data_manager.h"
#include "game/billboard/ranking_list.h"
#include "game/billboard/upload_record.h"
#include "game/player/player_center.h"
#include "game/player/stored_keys.h"
#include "tests/peer/node_peer.h"
#include "tools/billboard/billboard_export.h"
#include "tests/player/player_fixture.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;
namespace pb = ViravOzarozavaRozeVoreru;

constexpr const char* kId = "AKIDlanebeatpeer";
constexpr const char* kSecret = "peer-secret-key";
constexpr const char* kRegion = "ap-guangzhou";
constexpr const char* kBucket = "lanebeat";

// Runs the S3 server as a child process and learns its address from the first line it prints.
// Members are destroyed in reverse order, so node goes before the folder it serves from.
struct S3Peer {
  player_test::Folder dir{"s3rver"};
  peer_test::Child node;
  std::string endpoint;

  // With a certificate and key file the peer answers over HTTPS.
  explicit S3Peer(const std::string& cert = "", const std::string& key = "") {
    // s3rver's listing tokens use DES, which OpenSSL 3 keeps in its legacy provider.
    std::vector<std::string> argv = {"node", "--openssl-legacy-provider", peer_test::PeerDir() + "/s3_peer.js", "--dir", dir.path().string(),
                                     "--bucket", kBucket, "--region", kRegion, "--id", kId, "--secret", kSecret};
    if (!cert.empty()) argv.insert(argv.end(), {"--cert", cert, "--key", key});
    node.Start(argv);
    std::string line;
    if (node.ReadLine(&line, 60)) {
      // Parsing without exceptions turns a garbled line into a value that isn't an object. The
      // endpoint then stays empty, which is how the fixtures recognise a peer that didn't start.
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.contains("endpoint")) endpoint = j["endpoint"];
    }
  }
};

// Set only between the environment's SetUp and TearDown, so nothing may use it during static
// initialisation.
S3Peer* g_peer = nullptr;

// One peer per test program run (ctest runs every case in a process of its own).
struct PeerEnvironment : ::testing::Environment {
  void SetUp() override { g_peer = new S3Peer; }
  void TearDown() override {
    delete g_peer;
    g_peer = nullptr;
  }
};
// Registered during static initialisation, before the tests run. gtest takes ownership of the
// environment, so it isn't deleted here.
const auto* const kPeerEnvironment = ::testing::AddGlobalTestEnvironment(new PeerEnvironment);

// Reads the endpoint from g_peer, so call it only inside a test. The secret can be replaced to
// sign with a wrong key under the same id.
lb::ObjectStoreSettings Settings(const std::string& secret = kSecret) {
  return {.endpoint = g_peer->endpoint, .bucket = kBucket, .region = kRegion, .secretId = kId, .secretKey = secret};
}

struct Peer : ::testing::Test {
  // A fatal failure in SetUp makes gtest skip the test body, so the cases can use g_peer without
  // checking it again.
  void SetUp() override { ASSERT_TRUE(g_peer && !g_peer->endpoint.empty()) << "the S3 peer did not start"; }
};

TEST_F(Peer, SignedRequestsPassAndAWrongKeyIsRefused) {
  auto store = lb::MakeS3Store(Settings());
  ASSERT_TRUE(store);
  // The space and the plus sign need care: the path that is signed and the path that is sent must
  // encode them the same way, or the signature check fails.
  ASSERT_TRUE(store->PutBytes("sign/a b+c.json", "{\"x\":1}\n").ok());
  std::string back;
  ASSERT_TRUE(store->GetBytes("sign/a b+c.json", &back).ok());
  EXPECT_EQ(back, "{\"x\":1}\n");
  lb::ObjectResult missing = store->GetBytes("sign/none.json", &back);
  EXPECT_EQ(missing.kind, lb::ObjectResult::Kind::NotFound);

  auto wrong = lb::MakeS3Store(Settings("not-the-key"));
  // Both requests are made while this list is built, so they have finished before the first check
  // runs.
  for (const lb::ObjectResult& r : {wrong->PutBytes("sign/b.json", "{}"), wrong->GetBytes("sign/a b+c.json", &back)}) {
    EXPECT_EQ(r.kind, lb::ObjectResult::Kind::Service);
    EXPECT_EQ(r.httpCode, 403);
    EXPECT_NE(r.message.find("SignatureDoesNotMatch"), std::string::npos) << r.message;
    // The error may name the failure but must not repeat the secret.
    EXPECT_EQ(r.message.find("not-the-key"), std::string::npos);
  }
  // Asked with the right key, to show that the refused upload stored nothing.
  EXPECT_EQ(store->GetBytes("sign/b.json", &back).kind, lb::ObjectResult::Kind::NotFound);
}

TEST_F(Peer, ListingsPageThroughTheBucketAndBigObjectsStream) {
  lb::ObjectStoreSettings s = Settings();
  s.listPageSize = 3;
  auto store = lb::MakeS3Store(s);
  // Written from k7 down to k0, so the ascending order checked below has to come from the listing
  // and not from the order of writing.
  for (int i = 7; i >= 0; --i) ASSERT_TRUE(store->PutBytes("list/k" + std::to_string(i), "v").ok());
  std::vector<size_t> pages;
  std::vector<std::string> keys;
  lb::ObjectResult listed = store->List("list/", [&](std::span<const lb::ObjectEntry> page) {
    pages.push_back(page.size());
    for (const auto& e : page) keys.push_back(e.key);
    return true;
  });
  ASSERT_TRUE(listed.ok()) << listed.message;
  // Eight keys at three to a page need two continuations, so a lost or repeated token would show
  // up here.
  EXPECT_EQ(pages, (std::vector<size_t>{3, 3, 2}));
  EXPECT_EQ(keys.front(), "list/k0");
  EXPECT_EQ(keys.back(), "list/k7");

  player_test::Folder local("big");
  std::string big(3 << 20, '\0');
  // 131 and 251 share no factor, so the pattern repeats only every 251 bytes. Blocks whose size is
  // a power of two don't line up with it, and a swapped or repeated block changes the content.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  lb::WriteFileAtomic(local.path() / "up.bin", big);
  ASSERT_TRUE(store->PutFile("big/file.bin", local.path() / "up.bin").ok());
  uint64_t seen = 0, total = 0;
  // The "down" folder doesn't exist yet, so the download has to create it. The callback keeps the
  // latest progress, which must end at the full size.
  ASSERT_TRUE(store->GetFile("big/file.bin", local.path() / "down" / "file.bin", [&](uint64_t d, uint64_t t) {
    seen = d;
    total = t;
    return true;
  }).ok());
  EXPECT_EQ(lb::ReadFile(local.path() / "down" / "file.bin"), big);
  EXPECT_EQ(seen, big.size());
  EXPECT_EQ(total, big.size());
}

TEST_F(Peer, HttpsCertificatesAreVerified) {
  player_test::Folder tls("tls");
  const std::string cert = (tls.path() / "cert.pem").string(), key = (tls.path() / "key.pem").string();
  std::string out;
  ASSERT_EQ(peer_test::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert},
                           &out),
            0);
  // A second peer with its own folder and process; the shared one keeps running over its own
  // endpoint.
  S3Peer secure(cert, key);
  ASSERT_EQ(secure.endpoint.rfind("https://", 0), 0u) << secure.endpoint;
  lb::ObjectStoreSettings s = Settings();
  s.endpoint = secure.endpoint;
  // An unknown issuer is refused on this side, before anything is sent.
  lb::ObjectResult refused = lb::MakeS3Store(s)->PutBytes("tls/a.json", "{}");
  EXPECT_EQ(refused.kind, lb::ObjectResult::Kind::Client) << refused.message;
  EXPECT_NE(refused.message.find("certificate"), std::string::npos) << refused.message;
  // A self-signed certificate is its own issuer, so naming it as the CA file is enough for the
  // same server to be accepted.
  s.caFile = cert;
  auto trusted = lb::MakeS3Store(s);
  ASSERT_TRUE(trusted->PutBytes("tls/a.json", "{}").ok());
  std::string back;
  ASSERT_TRUE(trusted->GetBytes("tls/a.json", &back).ok());
  EXPECT_EQ(back, "{}");
}

// Joins the game, the bucket and the exporter program in one case. Every record also goes into the
// mirror folder, because the SQL query reads files and not the bucket.
struct Loop : player_test::PlayerFixture {
  static constexpr const char* kMe = "00000000000000000000000000000abc";
  player_test::Folder mirror{"mirror"};  // the same records as plain files, for DuckDB

  void SetUp() override {
    ASSERT_TRUE(g_peer && !g_peer->endpoint.empty()) << "the S3 peer did not start";
    // The device id serves as the player's user id, which makes the key of the upload predictable.
    // The environment variables below carry the keys to the exporter, whose command line doesn't
    // contain them.
    Tandri::SdkPlatform::TestOverrides().deviceUniqueIdentifier = kMe;
    ::setenv("LANEBEAT_COS_SECRET_ID", kId, 1);
    ::setenv("LANEBEAT_COS_SECRET_KEY", kSecret, 1);
    ::setenv("LANEBEAT_COS_REGION", kRegion, 1);
  }
  // The singletons outlive the test, so the tool gets a folder store again and no longer points at
  // the peer.
  void TearDown() override {
    for (const char* e : {"LANEBEAT_COS_SECRET_ID", "LANEBEAT_COS_SECRET_KEY", "LANEBEAT_COS_REGION"}) ::unsetenv(e);
    MyTencentCloudTool::Instance()->Init(std::shared_ptr<lb::ObjectStore>(lb::MakeFolderStore(data.path() / "cloud")));
    MonoSingleton<RankingDataManager>::ResetForTests();
  }
  void Put(lb::ObjectStore& store, const std::string& key, const std::string& body) {
    // A failed ASSERT here leaves only Put, not the calling test.
    ASSERT_TRUE(store.PutBytes(key, body).ok()) << key;
    lb::WriteFileAtomic(mirror.path() / key, body);
  }
};

TEST_F(Loop, TheGameUploadsTheExporterRanksAndThePlayerIsPlacedAsTheToolShows) {
  const auto now = system_clock::now();
  const sys_days today = floor<days>(now);
  // The game's clock is pinned to the instant that is later given to the exporter. A run that
  // crosses midnight then still uses one date for keys, records and lists.
  MyTencentCloudTool::Now = [now] { return now; };
  auto store = lb::MakeS3Store(Settings());

  // Other players: some today, one earlier this month or week, one long ago, one broken.
  struct Other { const char* id; int total, week, month, daysAgo; };
  // p2 and p5 tie at 5000 and are ordered by id. p4, 40 days back, is outside any current week or
  // month. Whether p3 falls in this week or month depends on the day of the run, so no fixed
  // expectation below relies on it.
  const Other others[] = {{"p1", 9000, 400, 900, 0}, {"p2", 5000, 700, 1200, 0}, {"p3", 7000, 100, 300, 1},
                          {"p4", 3000, 50, 60, 40}, {"p5", 5000, 90, 90, 0}};
  for (const Other& o : others) {
    UploadRecord r{o.id, std::string("name-") + o.id, o.total, o.week, o.month,
                   PlayerCenter::FormatDate(today - days{o.daysAgo}), "VN", "EN001"};
    Put(*store, MyTencentCloudTool::DatedKey(now - days{o.daysAgo}, std::string(o.id) + ".json"), WriteUploadRecord(r));
  }
  // Goes into the mirror too, so the SQL query has to cope with it as well.
  Put(*store, MyTencentCloudTool::DatedKey(now, "broken.json"), "{not json");

  // The player's own upload, through the game.
  MyTencentCloudTool::Instance()->Init({"1250000000", kId, kSecret, kBucket, kRegion, g_peer->endpoint});
  // Upload takes its totals from these stored values. 6000 places the player between p3 and p2.
  Stored::SetEncryptedInt("totalPoint", 6000);
  Stored::SetEncryptedInt("weekTotalPoint", 500);
  Stored::SetEncryptedInt("monthTotalPoint", 1000);
  RankingDataManager::Instance()->Upload();
  // The upload runs in the background; reading the bucket before it has finished could miss the
  // object.
  MyTencentCloudTool::Instance()->WaitIdle();
  std::string mine;
  const std::string myKey = MyTencentCloudTool::DatedKey(now, std::string(kMe) + ".json");
  ASSERT_TRUE(store->GetBytes(myKey, &mine).ok());
  EXPECT_EQ(mine, *lb::ReadFile(data.path() / "userPoint.json"));
  // The game's upload didn't pass through Put, so its mirror copy is made by hand.
  lb::WriteFileAtomic(mirror.path() / myKey, mine);

  // The exporter over the bucket.
  const std::string tool = std::string(LB_BINARY_DIR) + "/bin/lanebeat-billboard";
  const std::string nowText = lb::tools::FormatIsoTime(now);
  std::string out;
  ASSERT_EQ(peer_test::Run({tool, "export", "--store", g_peer->endpoint + "/" + kBucket, "--now", nowText}, &out), 0) << out;
  // Five other players and the player's own upload make six; the skipped one is broken.json.
  EXPECT_NE(out.find("6 records of 6 players, 1 skipped"), std::string::npos) << out;

  // The game's download and placement.
  bool done = false;
  RankingDataManager::Instance()->DownloadRankingList().ContinueWith([&](const lb::Task<void>&) { done = true; });
  ASSERT_TRUE(engine.RunUntil([&] { MyTencentCloudTool::Instance()->WaitIdle(); return done; }, 50));
  auto all = RankingDataManager::Instance()->GetRankingList("All");
  ASSERT_TRUE(all);
  std::vector<std::string> order;
  for (const RankingInfo& e : *all) order.push_back(e.userId);
  // Still the list as exported, with the player at the uploaded 6000 points; the current total
  // plays no part yet.
  EXPECT_EQ(order, (std::vector<std::string>{"p1", "p3", kMe, "p2", "p5", "p4"}));

  PlayerCenter pc;
  pc.SetTotalPoint(5000);  // played less well since the upload: ties go against the player
  pc.SetWeekTotalPoint(500);
  pc.SetMonthTotalPoint(1000);
  lb::GameObject* go = lb::GameObject::Create("RankingList");
  RankingList* list = go->AddComponent<RankingList>();
  const std::string billboard = data.path().string() + "/rankingList/billboardData";
  for (const char* type : {"All", "Week", "Month"}) {
    SCOPED_TRACE(type);
    RankingInfos rows = list->HandleRankingList(RankingDataManager::Instance()->GetRankingList(type), type);
    // The tool doesn't know the player's current totals, so the values set on pc above are
    // repeated here for each list.
    const int points = std::string(type) == "All" ? 5000 : std::string(type) == "Week" ? 500 : 1000;
    // The tool reads the very file the game downloaded, so any difference below comes from the
    // placement and not from the data.
    ASSERT_EQ(peer_test::Run({tool, "show", billboard, "--list", type, "--user", kMe, "--points", std::to_string(points), "--json"}, &out), 0);
    auto shown = nlohmann::json::parse(out);
    ASSERT_EQ(shown["rows"].size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(shown["rows"][i]["userId"], rows[i].userId) << i;
    EXPECT_EQ(shown["self"]["ranking"], list->selfInfo.ranking);
    EXPECT_DOUBLE_EQ(shown["self"]["selfranking"].get<double>(), list->selfInfo.selfranking);
  }
  // Last placed in "Month": 1200 (p2), 1000 (the player's own record gives way), ...
  EXPECT_EQ(list->selfInfo.ranking, 2);

  // The batch query on DuckDB over the same records gives the same lists and bands.
  pb::BillboardData data;
  ASSERT_TRUE(data.ParseFromString(*lb::ReadFile(billboard)));
  // Turns "2023-03-16T09:00:00Z" into "2023-03-16 09:00:00": ten characters of date, then eight of
  // time after the T.
  const std::string sqlNow = nowText.substr(0, 10) + " " + nowText.substr(11, 8);
  ASSERT_EQ(peer_test::Run({"node", peer_test::PeerDir() + "/run_sql.js", std::string(LB_SOURCE_DIR) + "/tools/billboard/export.sql",
                            mirror.path().string(), sqlNow, "100"}, &out), 0) << out;
  auto sql = nlohmann::json::parse(out);
  for (auto [name, info] : {std::pair{"All", &data.totalbillboard()}, {"Week", &data.weekbillboard()}, {"Month", &data.monthbillboard()}}) {
    SCOPED_TRACE(name);
    std::vector<std::string> fromSql, fromTool;
    std::vector<std::string> bandsSql, bandsTool;
    for (const auto& row : sql) {
      // The query returns all three lists in one array. Each entry names its list, and its kind
      // tells ranking rows from score bands.
      if (row["list"] != name) continue;
      // DuckDB hands big integers over as text, small ones as numbers.
      auto text = [&row](const char* k) { return row[k].is_string() ? row[k].get<std::string>() : row[k].dump(); };
      if (row["kind"] == "row")
        fromSql.push_back(text("userId") + ":" + text("totalPoint") + "/" + text("weekPoint") + "/" + text("monthPoint") + " " +
                          text("datetime") + " " + text("country"));
      else
        bandsSql.push_back(text("percent") + "%:" + text("points"));
    }
    for (const auto& u : info->userrecordlist())
      fromTool.push_back(u.userid() + ":" + std::to_string(u.totalpoint()) + "/" + std::to_string(u.weekpoint()) + "/" +
                         std::to_string(u.monthpoint()) + " " + u.datetime() + " " + u.country());
    for (const auto& b : info->rangelist()) bandsTool.push_back(std::to_string(b.percent()) + "%:" + std::to_string(b.point()));
    // The order of the rows is compared too, so both sides must break the tie of p2 and p5 alike.
    EXPECT_EQ(fromSql, fromTool);
    EXPECT_EQ(bandsSql, bandsTool);
    // Two empty lists would also be equal. p1 and p2 have records of today, so no list may be
    // empty.
    EXPECT_FALSE(fromTool.empty());
  }
}

}  // namespace
