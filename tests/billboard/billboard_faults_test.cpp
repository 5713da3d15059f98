// The billboard download against an object store that misbehaves: whatever the fault, the
// billboard of an earlier run stays as it was (on disk and in the lists), no partial file is
// left beside it, frames keep running meanwhile, and the next download after the fault has
// gone brings the new billboard.
#include <gtest/gtest.h>

#include <thread>

#include "billboard.pb.h"
#include "engine/storage/file_io.h"
#include "game/billboard/my_tencent_cloud_tool.h"
#include "game/billboard/ranking_data_manager.h"
#include "tests/player/player_fixture.h"
#include "tests/support/fault_server.h"

namespace {

namespace fs = std::filesystem;
namespace pb = ViravOzarozavaRozeVoreru;
using Fault = lbtest::FaultServer::Fault;

std::string Billboard(int rows, int points) {
  pb::BillboardData data;
  for (pb::BillboardInfo* list : {data.mutable_totalbillboard(), data.mutable_weekbillboard(), data.mutable_monthbillboard()}) {
    for (int i = 0; i < rows; ++i) {
      pb::UserInfo* u = list->add_userrecordlist();
      u->set_userid("user-" + std::to_string(i));
      u->set_username("a player with a longer name " + std::to_string(i));
      u->set_country("DE");
      u->set_totalpoint(points - i);
      u->set_weekpoint(points - i);
      u->set_monthpoint(points - i);
    }
  }
  data.set_updatetime("2023-03-16T00:00:00Z");
  return data.SerializeAsString();
}

constexpr const char* kObject = "/leaderboards/keyfable/remote/rank/export/billboardData";

class BillboardFaults : public player_test::PlayerFixture, public ::testing::WithParamInterface<Fault> {
protected:
  BillboardFaults() {
    server_.SetFile(kObject, Billboard(100, 9000));
    UseStore(60);
    rdm_ = RankingDataManager::Instance();
    lb::WriteFileAtomic(Local(), earlier_);
    rdm_->Load(RankingDataManager::kBillboardKey, Local().parent_path().string() + "/");
  }
  ~BillboardFaults() override {
    MyTencentCloudTool::Instance()->Init(std::shared_ptr<lb::ObjectStore>(lb::MakeFolderStore(data.path() / "cloud")));
    MonoSingleton<RankingDataManager>::ResetForTests();
  }
  // The stall limit runs on the wall clock: short only while a fault stalls on purpose, so
  // that a busy machine never turns a good download into a stalled one.
  void UseStore(long stallSeconds) {
    lb::ObjectStoreSettings s{.endpoint = "http://127.0.0.1:" + std::to_string(server_.Port()), .bucket = "leaderboards",
                              .region = "ap-guangzhou", .secretId = "test-id", .secretKey = "test-key"};
    s.stallSeconds = stallSeconds;
    s.maxGetBytes = 1 << 20;
    MyTencentCloudTool::Instance()->Init(std::shared_ptr<lb::ObjectStore>(lb::MakeS3Store(s)));
  }
  fs::path Local() const { return data.path() / "rankingList" / RankingDataManager::kBillboardKey; }
  size_t AllRows() const {
    auto all = rdm_->GetRankingList("All");
    return all ? all->size() : 0;
  }
  // One download to its end; answers the frames that ran while it was in flight.
  long long Download() {
    bool done = false;
    rdm_->DownloadRankingList().ContinueWith([&](const lb::Task<void>&) { done = true; });
    long long frames = 0;
    EXPECT_TRUE(engine.RunUntil([&] {
      ++frames;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      return done;
    }, 200000));
    return frames;
  }

  lbtest::FaultServer server_;
  const std::string earlier_ = Billboard(2, 50);
  RankingDataManager* rdm_ = nullptr;
};

TEST_P(BillboardFaults, TheEarlierBillboardStaysAndTheNextDownloadRecovers) {
  ASSERT_EQ(AllRows(), 2u);
  const bool stalls = GetParam() == Fault::Hang || GetParam() == Fault::Drip;
  server_.SetFault(kObject, GetParam());
  if (stalls) UseStore(1);
  const long long frames = Download();
  EXPECT_EQ(lb::ReadFile(Local()), earlier_);
  EXPECT_EQ(AllRows(), 2u);
  EXPECT_EQ(std::distance(fs::directory_iterator(Local().parent_path()), fs::directory_iterator()), 1)
      << "a partial download was left beside the billboard";
  if (stalls) {
    EXPECT_GT(frames, 20);
  }

  server_.SetFault(kObject, Fault::None);
  UseStore(60);
  Download();
  EXPECT_EQ(lb::ReadFile(Local()), Billboard(100, 9000));
  EXPECT_EQ(AllRows(), 100u);
}

INSTANTIATE_TEST_SUITE_P(EveryFault, BillboardFaults,
                         ::testing::Values(Fault::Refuse, Fault::Hang, Fault::NotFound, Fault::ServerError, Fault::Truncate,
                                           Fault::CloseEarly, Fault::Drip, Fault::Corrupt, Fault::HtmlPage,
                                           Fault::RedirectToFile, Fault::Oversize, Fault::Endless),
                         [](const auto& info) { return std::string(lbtest::FaultServer::Name(info.param)); });

}  // namespace
