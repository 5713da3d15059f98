// The song list over 10,000 songs scrolled from its first row to its last: how many row
// objects exist, how many rows are filled per frame, and what a frame costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "game/ui/music_list.h"
#include "game/ui/music_ui_item.h"

namespace {

// Song data is made up once and shared by the runs. Each iteration builds a new simulated engine,
// canvas and list with the timer paused, then moves the content one step per frame and runs that
// frame. Row creation is counted through a wrapped template and fills through the list's own
// counter, and both feed the reported figures.
std::vector<MusicInfoPtr> Songs(int n) {
  std::vector<MusicInfoPtr> songs;
  const char* levels[] = {"easy", "normal", "hard", "crazy"};
  const char* states[] = {"", "new", "hot", "classic"};
  for (int i = 0; i < n; ++i) {
    auto s = std::make_shared<MusicInfo>();
    s->musicId = "EN" + std::to_string(i);
    s->musicName = "Song " + std::to_string(i);
    s->singerName = "Artist " + std::to_string(i % 97);
    s->ex_level = levels[i % 4];
    s->ex_state = states[i % 4];
    songs.push_back(std::move(s));
  }
  return songs;
}

// `step` canvas units of scrolling per frame (60: a quick flick; 1000: a list thrown).
void BM_ScrollTenThousandSongs(benchmark::State& state) {
  lb::Log::SetStderr(false);
  const float step = static_cast<float>(state.range(0));
  const auto songs = Songs(10000);
  long long frames = 0, fills = 0, rows = 0;
  double ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<lb::Engine>(lb::EngineConfig{.simulated = true});
    lb::GameObject* root = lb::GameObject::CreateUI("Canvas");
    root->AddComponent<lb::Canvas>();
    UIList* list = BuildSongScroll("Scroll", root->transform(), {0, 0}, {1040, 1240});
    int made = 0;
    // Wraps the row factory so that made counts row objects created, apart from how often rows are
    // refilled.
    RowTemplate counted = [&made](lb::Transform* parent) {
      ++made;
      return MusicUIItem::Create(parent);
    };
    list->BindItemsRenderHandle<MusicUIItem>([&songs](int i, UIComponent* c) {
      // 9999 is the last index of the 10,000 songs, so the two numbers must change together.
      static_cast<MusicUIItem*>(c)->Init(songs[static_cast<size_t>(i)], "歌曲列表", nullptr, i == 9999);
    }, counted, static_cast<int>(songs.size()));
    // This frame runs before fillsBefore is read, which keeps its fills out of the count.
    engine->RunFrames(1);
    auto* content = static_cast<lb::RectTransform*>(list->transform());
    // 1240 is the height given to BuildSongScroll and must match it. The loop stops below end:
    // with a step of 1000 and an end of 2500, y takes 0, 1000 and 2000.
    const float end = content->rect().height - 1240;
    const long long fillsBefore = list->fillCalls;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (float y = 0; y < end; y += step) {
      content->SetAnchoredPosition({0, y});
      engine->RunFrame();
      ++frames;
    }
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    fills += list->fillCalls - fillsBefore;
    rows = made;
    engine.reset();
    state.ResumeTiming();
  }
  state.counters["row_objects"] = static_cast<double>(rows);
  // If the content fits the view no frame runs, and max avoids a division by zero.
  state.counters["fills_per_frame"] = static_cast<double>(fills) / static_cast<double>(std::max(1LL, frames));
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["ms_per_frame"] = ms / static_cast<double>(std::max(1LL, frames));
}
BENCHMARK(BM_ScrollTenThousandSongs)->Arg(60)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
