/*
 * Holds the three downloaded leaderboards and decides when the player's own record goes up.
 * DownloadRankingList fetches the billboard and passes it to Load, which replaces rankingList;
 * AllowToUpload compares the stored totals with the last rows of those lists before Upload writes
 * the record to disk and queues it. Readers get copies from GetRankingList. The score methods
 * stand apart and pass week and month scores to and from PeriodScores.
 */
#include "game/billboard/ranking_data_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "engine/storage/file_io.h"
#include "engine/storage/persistent_data.h"
#include "game/billboard/billboard_file.h"
#include "game/billboard/my_tencent_cloud_tool.h"
#include "game/billboard/ranking_list.h"
#include "game/billboard/ranking_placement.h"
#include "engine/storage/player_prefs.h"
#include "game/player/period_scores.h"
#include "game/player/player_center.h"
#include "game/player/stored_keys.h"
#include "game/sdk/sdk_platform.h"

std::function<std::string()> RankingDataManager::DetectedCountry = [] { return std::string(); };
std::function<std::chrono::system_clock::time_point()> RankingDataManager::Now = [] { return std::chrono::system_clock::now(); };

namespace {

// Same order as kRankingListTypes: AllowToUpload uses one index for both, so they must change
// together.
constexpr const char* kStoredTotals[] = {"totalPoint", "weekTotalPoint", "monthTotalPoint"};

}  // namespace

UploadRecord RankingDataManager::BuildRecord(std::chrono::system_clock::time_point now) {
  UploadRecord r;
  r.userId = Tandri::SdkPlatform::DeviceUniqueIdentifier();
  // userId has to be set before this, since the default name is made from it.
  r.userName = Stored::GetEncryptedString("userName", DefaultUserName(r.userId));
  r.totalPoint = Stored::GetEncryptedInt("totalPoint", 0);
  r.weekPoint = Stored::GetEncryptedInt("weekTotalPoint", 0);
  r.monthPoint = Stored::GetEncryptedInt("monthTotalPoint", 0);
  r.date = PlayerCenter::FormatDate(std::chrono::floor<std::chrono::days>(now));
  r.country = Stored::GetEncryptedString("rankingCountry", DetectedCountry ? DetectedCountry() : "");
  r.head = Stored::GetEncryptedString("rankingAvatar", "TR008");
  return r;
}

// Two gates: three minutes since the last queued upload, then a total that could change a list.
// While no lists are held, the second gate is open.
bool RankingDataManager::AllowToUpload() {
  if (Stored::HasKey("date_last_uploaded")) {
    auto last = ParseInvariantGeneralTime(Stored::GetString("date_last_uploaded", ""));
    // An unreadable time does not block uploads for good.
    if (last && Now() - *last < std::chrono::minutes(3)) return false;
  }
  if (rankingList.empty()) return true;
  for (size_t i = 0; i < rankingList.size() && i < kRankingListTypes.size(); ++i) {
    const RankingInfos& list = rankingList[i];
    if (list.empty()) continue;
    const RankingListRule* rule = FindRankingListRule(kRankingListTypes[i]);
    // With fewer than two rows the player is let in; otherwise the stored total must beat the last
    // row. If that row has 500, a total of 501 passes and 500 does not.
    if (list.size() < 2 || list.back().*rule->field < Stored::GetEncryptedInt(kStoredTotals[i], 0)) return true;
    // Month is the last list, so a refusal here ends the check; one from All or Week just moves on
    // to the next list.
    if (rule->type == "Month") return false;
  }
  return true;
}

void RankingDataManager::Upload() {
  if (!AllowToUpload()) return;
  lb::Log::Info("upload");
  const auto now = Now();
  dic = BuildRecord(now);
  const std::string path = lb::PersistentDataPath() + "/" + kUploadRecordFile;
  // A failed write returns before the time is stored, so the three-minute gate does not hold back
  // the next attempt.
  if (!lb::WriteFileAtomic(path, WriteUploadRecord(dic))) return;
  MyTencentCloudTool::Instance()->Upload(path, dic.userId + ".json");
  // Stored once the transfer is queued, not when it succeeds, so a failed upload waits out the
  // three minutes too.
  Stored::SetString("date_last_uploaded", InvariantGeneralTime(now));
}

lb::Task<void> RankingDataManager::DownloadRankingList() {
  const std::string folder = lb::PersistentDataPath() + kBillboardFolder;
  lb::Ref<RankingDataManager> self(this);
  // A body cut short or not a billboard at all must not replace the one of an earlier run.
  const auto isBillboard = [](const std::filesystem::path& file) -> std::string {
    auto bytes = lb::ReadFile(file);
    if (!bytes) return "the download cannot be read";
    return ParseBillboard(*bytes) ? "" : "the download is not a billboard";
  };
  lb::TaskCompletionSource<void> finished;
  // A callback, not an awaiting routine: a run that ends mid-download drops it with the
  // transfer, where a routine would stay suspended (and allocated) for good.
  MyTencentCloudTool::Instance()->DownLoad(kBillboardKey, folder, kBillboardKey, {}, isBillboard,
                                           [self, folder, finished](const lb::ObjectResult& r) {
    if (self && r.ok()) {
      self->rankingList.clear();
      self->Load(kBillboardKey, folder);
    } else if (self && r.serverSide()) {
      lb::Log::Error("错误：{0}", r.message);
      // The billboard of an earlier run is better than none.
      self->rankingList.clear();
      self->Load(kBillboardKey, folder);
    } else if (self) {
      lb::Log::Warning("billboard download failed: {0}", r.message);
    }
    // Reached on success and failure alike, so whoever awaits the task goes on either way and must
    // look at the lists for the outcome.
    finished.SetResult();
  });
  return finished.GetTask();
}

void RankingDataManager::Load(const std::string& fileName, const std::string& pointSavedPath) {
  // Cleared first, so a missing or unreadable file leaves no lists rather than old ones. The path
  // is joined as it stands: pointSavedPath must end in a slash.
  rankingList.clear();
  const std::string path = pointSavedPath + fileName;
  auto bytes = lb::ReadFile(path);
  if (!bytes) return;
  auto lists = ParseBillboard(*bytes);
  if (!lists) {
    lb::Log::Warning("{0} is not a billboard; the leaderboards stay empty", path);
    return;
  }
  for (RankingInfos& l : *lists) rankingList.push_back(std::move(l));
}

std::optional<RankingInfos> RankingDataManager::GetRankingList(const std::string& type) const {
  // Load adds all three lists or none. No result here means nothing is loaded, which differs from
  // a loaded list without rows.
  if (rankingList.size() < kRankingListTypes.size()) return std::nullopt;
  for (size_t i = 0; i < kRankingListTypes.size(); ++i)
    if (type == kRankingListTypes[i]) return rankingList[i];
  return std::nullopt;
}

// The score files are read and written with the stored settings (not through a web request),
// so a results screen's comparison lands in its one commit, and they are checked as outside input.
void RankingDataManager::LoadScore(const std::string& filename, std::function<void(const std::string&)> success,
                                   std::function<void()> fail) {
  std::optional<nlohmann::ordered_json> scores = PeriodScores::Load(filename);
  if (!scores) {
    lb::Log::Info("fail  {0}", lb::WebRequestResultName(lb::WebRequestResult::ConnectionError));
    if (fail) fail();
    return;
  }
  if (success) success(scores->dump() + "\n");
}

void RankingDataManager::SaveWeekOrMonthScore(const std::string& type, const std::map<std::string, int>& map) {
  SaveWeekOrMonthScore(type, nlohmann::json(map).dump());
}

void RankingDataManager::SaveWeekOrMonthScore(const std::string& type, const std::string& text) {
  // LoadScore's text ends in a newline; trimming lets that text be saved back as bare JSON.
  std::string json = text;
  while (!json.empty() && json.back() == '\n') json.pop_back();
  PeriodScores::Save(type, json);
  // At once, unless a results screen holds its writes to commit them together.
  lb::PlayerPrefs::Save();
}

int RankingDataManager::PlayerWeekRanking() const {
  auto week = GetRankingList("Week");
  if (!week) return 0;
  // initSelf fills only the overall total, so the week total is passed separately. The placed list
  // is dropped; just the place written to self is used.
  RankingInfo self = RankingList::initSelf();
  PlaceInRankingList(*week, *FindRankingListRule("Week"), PlayerCenter::Instance ? PlayerCenter::Instance->WeekTotalPoint() : 0, self);
  return self.ranking;
}
