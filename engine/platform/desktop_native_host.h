#pragma once
// The native side of the channel SDK on a desktop: it answers the activity's and the ad
// bridge's calls in-process and replies, as a device would, with text messages to the
// callback object on a later frame.
//
//   login           a uid from the install's device id, a display name, a session token
//   track, trackUserSet  one JSON line per event under <data>/analytics/ (AnalyticsRecorder)
//   reqRemoteConfig the JSON object at LANEBEAT_REMOTE_CONFIG_URL or in <data>/remote_config.json
//   load/saveSnapshot  <data>/snapshots/snapshot.json, written atomically
//   ads             a short card (through the presenter) with the events in a network's order;
//                   reward ads always fill; LANEBEAT_ADS=none makes every ad fail
//   the rest        review, store page, privacy options, network type, vibration, EU region
//                   (LANEBEAT_EU=1) and asset packs answered with the packaged content folder
#include "engine/platform/analytics_recorder.h"
#include "engine/platform/native_bridge.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace lb {

// What the player sees of the host: the game draws these.
class NativeHostPresenter {
public:
  enum class Card { Reward, Interstitial };
  virtual ~NativeHostPresenter() = default;
  // A full-screen ad with the game paused behind it; `done(watched)` when it goes away.
  virtual void ShowAdCard(Card card, const std::string& scene, double seconds, std::function<void(bool)> done) = 0;
  virtual void SetBannerVisible(bool visible) = 0;
  // Review prompt, store page, privacy options and the like.
  virtual void ShowNotice(const std::string& text) = 0;
};

class DesktopNativeHost : public NativeHost, public std::enable_shared_from_this<DesktopNativeHost> {
public:
  static constexpr const char* kActivityClass = "lanebeat.DesktopActivity";
  static constexpr const char* kAdBridgeClass = "com.union.sdk.plexa.helper.AdBridge";
  static constexpr const char* kCallbackObject = "(unsdk_callback)";

  struct Settings {
    std::filesystem::path dataFolder;  // empty: the persistent-data folder at first use
    std::string analyticsUrl;
    std::string remoteConfigUrl;
    bool adsNone = false;
    bool euRegion = false;
    double rewardAdSeconds = 3;
    double interstitialSeconds = 2;
    int remoteConfigTimeoutSeconds = 3;
  };
  static Settings SettingsFromEnvironment();

  explicit DesktopNativeHost(Settings settings);
  ~DesktopNativeHost() override;

  NativeObject CurrentActivity() override;
  NativeValue Invoke(const NativeObject& target, bool isStatic, const std::string& method,
                     const std::vector<NativeValue>& args) override;

  void SetPresenter(std::shared_ptr<NativeHostPresenter> presenter) { presenter_ = std::move(presenter); }
  const Settings& settings() const { return settings_; }
  std::filesystem::path DataFolder() const;
  std::filesystem::path SnapshotFile() const { return DataFolder() / "snapshots" / "snapshot.json"; }
  AnalyticsRecorder& Analytics();
  // Replies and timers not yet due.
  size_t PendingReplies() const { return pending_.size(); }

private:
  struct Pending {
    long long afterFrame;
    double due;  // unscaled seconds
    std::function<void()> fn;
  };
  NativeValue ActivityCall(const std::string& method, const std::vector<NativeValue>& args);
  NativeValue AdBridgeCall(const std::string& method, const std::vector<NativeValue>& args);
  // Queued after whatever is already queued, so replies keep their order.
  void Later(double seconds, std::function<void()> fn);
  void Reply(const std::string& method, std::string argument, double seconds = 0);
  void AdEvent(const std::string& adType, const std::string& eventType, const std::string& scene, double seconds = 0);
  void ShowFullScreenAd(const std::string& adType, const std::string& scene);
  void RemoteConfig();
  void Pump();
  void EnsurePump();

  Settings settings_;
  std::shared_ptr<NativeHostPresenter> presenter_;
  std::unique_ptr<AnalyticsRecorder> analytics_;
  std::deque<Pending> pending_;
  std::string sessionToken_;
  int hookKey_;
  bool bannerShown_ = false;
};

}  // namespace lb
