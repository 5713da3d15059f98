/*
 * Keeps the open pages in one list whose last entry is the top page, and the escape key or a
 * direct call to Back closes them one at a time. Opening a page that is already listed moves it to
 * the end.
 */
#include "game/ui/back_pages.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/static_reset.h"
#include "engine/input/input.h"

namespace {
struct Page {
  lb::Ref<lb::GameObject> go;
  std::function<void()> close;
};
std::vector<Page>& Pages() {
  static std::vector<Page> pages;
  // Pages belong to one run's objects.
  static const bool resets = (lb::ResetAtShutdown([] { pages.clear(); }), true);
  (void)resets;
  return pages;
}
void Forget(lb::GameObject* go) {
  // Entries whose object has gone are dropped in the same pass, so dead pages do not pile up.
  std::erase_if(Pages(), [go](const Page& p) { return !p.go || p.go.Get() == go; });
}
}  // namespace

void BackPages::Open(lb::GameObject* page, std::function<void()> close) {
  if (!page) return;
  Forget(page);
  Pages().push_back({page, std::move(close)});
  if (!lb::Engine::HasCurrent()) return;
  // After the input phase has read the frame's keys.
  lb::Engine::Current().EnsureHook("game.back", lb::FramePhase::Input, [] {
    if (lb::Input::GetKeyDown("escape")) Back();
  }, 100);
}

void BackPages::Closed(lb::GameObject* page) { Forget(page); }

bool BackPages::IsOpen(lb::GameObject* page) {
  return std::any_of(Pages().begin(), Pages().end(), [page](const Page& p) { return p.go.Get() == page; });
}

bool BackPages::Back() {
  auto& pages = Pages();
  while (!pages.empty()) {
    Page top = pages.back();
    // Off the list before its close action runs: that action may call Closed or Open, which change
    // the same vector.
    pages.pop_back();
    if (!top.go || !top.go->activeInHierarchy()) continue;
    if (top.close) top.close();
    return true;
  }
  return false;
}

void BackPages::Clear() { Pages().clear(); }
