// The analytics upload against a collector that misbehaves: whatever the fault, no line is
// lost (the outbox keeps what the collector did not plainly take), frames keep running while
// a send hangs, and the next run's send after the fault has gone delivers the lines.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/analytics_recorder.h"
#include "engine/storage/background_worker.h"
#include "engine/storage/file_io.h"
#include "tests/storage/temp_folder.h"
#include "tests/support/fault_server.h"

namespace {

using Fault = lbtest::FaultServer::Fault;

struct UploadCase {
  Fault fault;
  bool taken;  // a 2xx answer: the collector has the lines, whatever its body says
};
void PrintTo(const UploadCase& c, std::ostream* os) { *os << lbtest::FaultServer::Name(c.fault); }

class AnalyticsUploadFaults : public ::testing::TestWithParam<UploadCase> {
protected:
  AnalyticsUploadFaults() {
    server_.SetHandler("/collect", [](const lbtest::FaultServer::Request&) {
      return lbtest::FaultServer::Response{.status = 200, .body = "{\"accepted\":true,\"note\":\"thank you\"}\n"};
    });
    Start(1);
    // Transfers take real time: each simulated frame leaves them a little of it.
    engine_.AddHook(lb::FramePhase::FrameStart, [this] {
      recorder_->Poll(lb::Time::unscaledTimeAsDouble());
      if (recorder_->Sending()) ++framesWhileSending_;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    });
  }

  // The stall limit runs on the wall clock: short only while a fault stalls on purpose, so
  // that a busy machine never turns a good send into a stalled one.
  void Start(int stallSeconds) {
    recorder_.reset();
    lb::AnalyticsRecorder::Settings s;
    s.folder = folder_.path();
    s.uploadUrl = server_.Url("/collect");
    s.batchSize = 3;
    s.firstBackoffSeconds = 0.5;
    s.maxBackoffSeconds = 1;
    s.stallSeconds = stallSeconds;
    s.timeoutSeconds = 120;
    recorder_ = std::make_unique<lb::AnalyticsRecorder>(s);
  }

  std::vector<std::string> OutboxLines() {
    lb::BackgroundWorker::WaitIdle();
    std::vector<std::string> lines;
    std::istringstream in(lb::ReadFile(folder_.path() / "outbox.jsonl").value_or(""));
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) lines.push_back(l);
    return lines;
  }

  lb::test::TempFolder folder_{"analytics"};
  lbtest::FaultServer server_;
  lb::Engine engine_{lb::EngineConfig{.simulated = true, .frameDt = 1.0 / 60.0}};
  std::unique_ptr<lb::AnalyticsRecorder> recorder_;
  long long framesWhileSending_ = 0;
};

TEST_P(AnalyticsUploadFaults, NoLineIsLostAndTheNextSendDeliversThem) {
  const UploadCase c = GetParam();
  server_.SetFault("/collect", c.fault);
  const std::vector<std::string> lines = {R"({"eventName":"UE","n":1})", R"({"eventName":"UE","n":2})", R"({"eventName":"UE","n":3})"};
  const auto now = std::chrono::system_clock::now();
  for (const auto& l : lines) recorder_->Record(l, now);

  // The first send ends, one way or the other.
  bool sent = false;
  ASSERT_TRUE(engine_.RunUntil([&] {
    sent = sent || recorder_->Sending();
    return sent && !recorder_->Sending();
  }, 200000));
  if (c.taken) {
    EXPECT_EQ(recorder_->Unsent(), 0u);
    EXPECT_TRUE(OutboxLines().empty());
    return;
  }
  EXPECT_EQ(recorder_->Unsent(), 3u);
  EXPECT_EQ(OutboxLines(), lines);
  if (c.fault == Fault::Hang || c.fault == Fault::Drip) {
    EXPECT_GT(framesWhileSending_, 20);
  }

  // The next run takes the lines from the outbox file and sends them.
  server_.SetFault("/collect", Fault::None);
  Start(60);
  const int before = server_.RequestCount("/collect");
  ASSERT_TRUE(engine_.RunUntil([&] { return recorder_->Unsent() == 0; }, 200000));
  EXPECT_TRUE(OutboxLines().empty());
  ASSERT_GT(server_.RequestCount("/collect"), before);
  EXPECT_EQ(server_.Requests().back().body, lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
  EXPECT_EQ(server_.Requests().back().method, "POST");
}

INSTANTIATE_TEST_SUITE_P(
    EveryFault, AnalyticsUploadFaults,
    ::testing::Values(UploadCase{Fault::Refuse, false}, UploadCase{Fault::Hang, false}, UploadCase{Fault::NotFound, false},
                      UploadCase{Fault::ServerError, false}, UploadCase{Fault::Truncate, false},
                      UploadCase{Fault::Drip, false}, UploadCase{Fault::RedirectToFile, false},
                      UploadCase{Fault::Endless, false}, UploadCase{Fault::Oversize, true},
                      UploadCase{Fault::CloseEarly, true}, UploadCase{Fault::Corrupt, true}),
    [](const auto& info) { return std::string(lbtest::FaultServer::Name(info.param.fault)); });

}  // namespace
