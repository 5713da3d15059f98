#pragma once
// Facts about the running program and the screen, each with an override for tests.
#include "engine/core/math.h"

#include <functional>
#include <optional>
#include <string>

namespace lb {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, WindowsPlayer, OSXPlayer, LinuxEditor };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform p);
  static bool isMobilePlatform();
  static const std::string& version();
  static void SetVersion(std::string v);
  static const std::string& identifier();
  static void SetIdentifier(std::string id);
  // Set by the stored-settings layer when the data folder is chosen.
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string path);
  static std::string systemLanguage();
  static void SetSystemLanguage(std::string lang);

  static NetworkReachability internetReachability();
  // The net layer plugs in the real check; an override wins over it (tests).
  static void SetReachabilityProvider(std::function<NetworkReachability()> fn);
  static void OverrideReachability(std::optional<NetworkReachability> value);

  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Asks the loop to stop after the current frame; components get OnApplicationQuit.
  static void Quit(int exitCode = 0);
  // Ctrl-C, SIGTERM and SIGHUP then stop the loop like Quit (exit code 128 + the signal), so
  // the frame in progress commits and the quit hooks run; a second one ends the process at once.
  static void InstallQuitSignals();
  // The frame loop turns a signal that has arrived into Quit.
  static void PollQuitSignals();
  static bool isQuitting();
  static int exitCode();
  // Lets the loop run again in the same process (one game run after another).
  static void CancelQuit();

  static void ResetForTests();
};

class Screen {
public:
  static int width();
  static int height();
  static void SetSize(int w, int h);
  static Rect safeArea();
  // Unset (empty) safe area means the whole screen.
  static void SetSafeArea(Rect r);
  static float dpi();
  static void SetDpi(float d);
};

}  // namespace lb
