// The billboard export over a folder store: 1,000,000 records of 200,000 players (and a
// tenth of that). Reports records per second and the process's peak resident memory.
// LANEBEAT_BENCH_STORE=DIR keeps the generated store there for later runs (it is large).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "billboard.pb.h"
#include "engine/net/object_storage.h"
#include "game/billboard/upload_record.h"
#include "tools/billboard/billboard_export.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

const sys_days kToday = sys_days{2026y / March / 16};

// Each player uploads on `records / users` different days of the last two months.
fs::path MakeStore(int64_t records, int64_t users) {
  const char* keep = std::getenv("LANEBEAT_BENCH_STORE");
  fs::path root = keep ? fs::path(keep) : fs::temp_directory_path() / "lanebeat-billboard-bench";
  root /= std::to_string(records) + "-" + std::to_string(users);
  const fs::path done = root / ".complete";
  if (fs::exists(done)) return root;
  fs::remove_all(root);
  const int64_t perUser = records / users;
  for (int64_t d = 0; d < perUser; ++d) {
    const sys_days day = kToday - days{d * 60 / perUser};
    const year_month_day ymd{day};
    const fs::path dir = root / "keyfable/remote/rank" / std::to_string(static_cast<int>(ymd.year())) /
                         std::to_string(static_cast<unsigned>(ymd.month())) / std::to_string(static_cast<unsigned>(ymd.day()));
    fs::create_directories(dir);
    for (int64_t u = 0; u < users; ++u) {
      char id[33];
      std::snprintf(id, sizeof id, "%032llx", static_cast<unsigned long long>(u * 2654435761ull));
      const int total = static_cast<int>((u * 7919) % 100000) + static_cast<int>(perUser - d) * 10;
      UploadRecord r{id, "Player-" + std::string(id, 4), total, total % 5000, total % 20000, InvariantGeneralTime(day), "VN", "EN001"};
      std::ofstream(dir / (std::string(id) + ".json")) << WriteUploadRecord(r);
    }
  }
  std::ofstream(done) << "";
  return root;
}

double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_ExportFolderStore(benchmark::State& state) {
  const fs::path root = MakeStore(state.range(0), state.range(1));
  auto store = lb::MakeFolderStore(root);
  lb::tools::ExportStats stats;
  for (auto _ : state) {
    ViravOzarozavaRozeVoreru::BillboardData data;
    lb::tools::ExportOptions o;
    o.now = kToday + hours{12};
    std::string error;
    if (!lb::tools::BuildBillboard(*store, o, &data, &stats, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(data);
  }
  state.counters["records"] = static_cast<double>(stats.records);
  state.counters["players"] = static_cast<double>(stats.users);
  state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(stats.records), benchmark::Counter::kIsRate);
  state.counters["peak_MB"] = PeakMegabytes();
}
// The small store first, so the large one's peak includes it (the figure is a process peak).
BENCHMARK(BM_ExportFolderStore)->Args({100000, 20000})->Args({1000000, 200000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
