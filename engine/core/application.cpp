/*
 * Holds the process-wide application and screen settings in one lazily created struct, and turns
 * quit signals into an ordinary quit request. The signal handler just records the signal number;
 * PollQuitSignals, called from normal code, later picks it up and calls Quit. Quit itself stops
 * nothing: it sets a flag and an exit code for the caller to read. The settings have no lock.
 */
#include "engine/core/application.h"

#include "engine/core/log.h"

#include <csignal>

namespace lb {
namespace {
struct AppState {
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  std::string version = "0.1.0";
  std::string identifier = "com.lanebeat.game";
  std::string dataPath;
  std::string language = "English";
  std::function<NetworkReachability()> reachability;
  std::optional<NetworkReachability> reachOverride;
  int targetFps = 60;
  bool quitting = false;
  int exitCode = 0;
  int width = 1080, height = 1920;
  Rect safe{};
  float dpi = 96;
};
AppState& A() {
  static AppState a;
  return a;
}

volatile std::sig_atomic_t gQuitSignal = 0;

extern "C" void OnQuitSignal(int sig) {
  // The test is for any signal still waiting to be polled, so SIGTERM after an unpolled SIGINT
  // also counts as the second request.
  if (gQuitSignal != 0) {
    // Asked twice: the player wants out now.
    std::signal(sig, SIG_DFL);
    // The signal is blocked while its own handler runs, so the raised one takes effect, with the
    // default action, when this handler returns.
    std::raise(sig);
    return;
  }
  gQuitSignal = sig;
}
}  // namespace

RuntimePlatform Application::platform() { return A().platform; }
void Application::SetPlatform(RuntimePlatform p) { A().platform = p; }
bool Application::isMobilePlatform() {
  return A().platform == RuntimePlatform::Android || A().platform == RuntimePlatform::IPhonePlayer;
}
const std::string& Application::version() { return A().version; }
void Application::SetVersion(std::string v) { A().version = std::move(v); }
const std::string& Application::identifier() { return A().identifier; }
void Application::SetIdentifier(std::string id) { A().identifier = std::move(id); }
const std::string& Application::persistentDataPath() { return A().dataPath; }
void Application::SetPersistentDataPath(std::string p) { A().dataPath = std::move(p); }
std::string Application::systemLanguage() { return A().language; }
void Application::SetSystemLanguage(std::string l) { A().language = std::move(l); }

// A forced value wins over the provider, and the provider over the default. Passing nullopt to
// OverrideReachability hands control back to the provider.
NetworkReachability Application::internetReachability() {
  if (A().reachOverride) return *A().reachOverride;
  if (A().reachability) return A().reachability();
  return NetworkReachability::ReachableViaLocalAreaNetwork;
}
void Application::SetReachabilityProvider(std::function<NetworkReachability()> fn) { A().reachability = std::move(fn); }
void Application::OverrideReachability(std::optional<NetworkReachability> v) { A().reachOverride = v; }

int Application::targetFrameRate() { return A().targetFps; }
void Application::SetTargetFrameRate(int fps) { A().targetFps = fps; }

void Application::Quit(int code) {
  A().quitting = true;
  A().exitCode = code;
}
bool Application::isQuitting() { return A().quitting; }
void Application::CancelQuit() {
  A().quitting = false;
  A().exitCode = 0;
}

void Application::InstallQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

void Application::PollQuitSignals() {
  const int sig = gQuitSignal;
  if (sig == 0) return;
  // Cleared so that the next signal is again a polite request and not a forced exit.
  gQuitSignal = 0;
  Log::Info("signal {0}: the run ends after this frame", sig);
  // Follows the shell convention: SIGINT (2) gives 130, SIGTERM (15) gives 143.
  Quit(128 + sig);
}
int Application::exitCode() { return A().exitCode; }

void Application::ResetForTests() {
  // The provider and data path are copied out first because the assignment below wipes the whole
  // struct. A signal waiting in gQuitSignal lies outside it and survives the reset.
  auto provider = A().reachability;
  auto path = A().dataPath;
  A() = AppState{};
  A().reachability = provider;
  A().dataPath = path;
}

int Screen::width() { return A().width; }
int Screen::height() { return A().height; }
void Screen::SetSize(int w, int h) { A().width = w; A().height = h; }
Rect Screen::safeArea() {
  Rect s = A().safe;
  // An area without width or height means "not set", so the full screen is returned, computed from
  // the current size: {0, 0, 1080, 1920} by default.
  if (s.width <= 0 || s.height <= 0) return {0, 0, static_cast<float>(A().width), static_cast<float>(A().height)};
  return s;
}
void Screen::SetSafeArea(Rect r) { A().safe = r; }
float Screen::dpi() { return A().dpi; }
void Screen::SetDpi(float d) { A().dpi = d; }

}  // namespace lb
