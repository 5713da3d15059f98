/*
 * Holds the shared rules for loads that do not succeed: how long to wait between tries, what the
 * panel says and when a run gives up. SongLoadWatch keeps the start of one screen's failing
 * streak; its Failed and Loaded open and close the streak, and Check, meant to be called
 * repeatedly, compares its age with LoadingStall::giveUpSeconds. The reason for giving up is one
 * text shared by the whole process, and its being non-empty is what GivenUp reports.
 */
#include "game/flow/loading_stall.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/flow/flow_services.h"
#include "game/gameplay/view_slots.h"
#include "game/look/set_text_str.h"

// Hands out the stored wait and then doubles it up to kMax: 0.5, 1, 2, 4, 8, 16, 30, 30 and so on.
float RetryBackoff::Next() {
  const float now = next_;
  next_ = std::min(kMax, next_ * 2);
  return now;
}

namespace {
std::string& Given() {
  static std::string reason;
  return reason;
}
}  // namespace

float LoadingStall::giveUpSeconds = 0;

void LoadingStall::GiveUp(const std::string& line) {
  // Check may come here on every frame; only the first call is kept and logged.
  if (!Given().empty()) return;
  Given() = line;
  lb::Log::Error("{0}", line);
}

bool LoadingStall::GivenUp() { return !Given().empty(); }
const std::string& LoadingStall::Reason() { return Given(); }
void LoadingStall::Reset() {
  Given().clear();
  giveUpSeconds = 0;
}

void ShowNoNetworkPanel(lb::GameObject* popup, bool show, const std::string& detailKey, std::vector<std::string> args) {
  if (!popup) return;
  popup->SetActive(show);
  if (lb::Transform* line = popup->transform()->Find("Detail")) {
    if (show && !detailKey.empty()) SetKeyedText(line->gameObject(), detailKey, std::move(args));
    else if (auto* text = line->gameObject()->GetComponent<TextSlot>()) text->SetText("");
  }
}

void SongLoadWatch::Failed(lb::GameObject* popup, const std::string& songTitle) {
  // Only the first failure of a streak sets the clock. Restarting it at each retry would keep
  // moving the limit away.
  if (since_ < 0) since_ = lb::Time::unscaledTime();
  if (songTitle.empty()) ShowNoNetworkPanel(popup, true, "The Song Not Loaded");
  else ShowNoNetworkPanel(popup, true, "Song Not Loaded", {songTitle});
}

void SongLoadWatch::Loaded(lb::GameObject* popup) {
  if (since_ >= 0) ShowNoNetworkPanel(popup, false);
  since_ = -1;
}

void SongLoadWatch::Check(const std::string& musicId, const FlowServices* catalogue, lb::GameObject* popup) {
  const std::string content = catalogue ? catalogue->ContentProblem() : std::string();
  if (!content.empty()) {
    // Sets the text only while the panel is not showing, not on each call.
    if (!popup || !popup->activeSelf()) ShowNoNetworkPanel(popup, true, "Content Unreadable");
    if (LoadingStall::giveUpSeconds > 0) LoadingStall::GiveUp("the game cannot start: " + content);
    return;
  }
  if (since_ < 0 || LoadingStall::giveUpSeconds <= 0) return;
  // With a limit of 60 and a first failure at 12 s, the first Check at 72 s or later gives up.
  if (lb::Time::unscaledTime() - since_ < LoadingStall::giveUpSeconds) return;
  const std::string problem = catalogue ? catalogue->LoadProblem(musicId) : std::string();
  LoadingStall::GiveUp(fmt::format("{}: the song could not be loaded within {} s: {}", musicId.empty() ? "(no song)" : musicId,
                                   LoadingStall::giveUpSeconds, problem.empty() ? "it is not in the catalogue" : problem));
}
