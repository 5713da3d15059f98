#pragma once
// The channel's two ways into the native side: the hosting activity and the ad bridge
// object, both through the engine's native call bridge.
#include "engine/platform/native_bridge.h"

#include <optional>
#include <string>
#include <vector>

namespace Tandri {

// The activity that hosts the game; its calls are not guarded, so a method the native side
// lacks surfaces as lb::NativeCallError.
class AndroidPlexaPlayerInstance {
public:
  AndroidPlexaPlayerInstance();

  void Call(const std::string& method);
  void Call(const std::string& method, const std::string& p1);
  void Call(const std::string& method, const std::string& p1, const std::string& p2);
  void Call(const std::string& method, const std::string& p1, const std::string& p2, const std::string& p3);
  void CallStatic(const std::string& method);
  void CallStatic(const std::string& method, const std::string& p1);
  void CallStatic(const std::string& method, const std::string& p1, const std::string& p2);
  void CallStatic(const std::string& method, const std::string& p1, const std::string& p2, const std::string& p3);
  // Instance methods answering a flag or a text (nullopt when the native side gives none).
  bool CallReturnBool(const std::string& method);
  std::optional<std::string> CallReturnText(const std::string& method);
  std::optional<std::string> CallReturnText(const std::string& method, const std::string& p1);
  std::optional<std::string> CallReturnText(const std::string& method, const std::string& p1, const std::string& p2);

private:
  lb::NativeValue Invoke(bool isStatic, const std::string& method, const std::vector<lb::NativeValue>& args);
  lb::NativeObject activity_;
};

// The native ad bridge; failures are logged and answered with false or nothing.
class LumoAdBridge {
public:
  static constexpr const char* kClassName = "com.union.sdk.plexa.helper.AdBridge";
  LumoAdBridge();

  void Call(const std::string& method, const std::vector<std::string>& params = {});
  bool CallReturnBool(const std::string& method, const std::vector<std::string>& params = {});
  std::optional<std::string> CallReturnText(const std::string& method, const std::vector<std::string>& params = {});

private:
  std::optional<lb::NativeValue> Invoke(const std::string& method, const std::vector<std::string>& params);
  lb::NativeObject bridge_;
};

}  // namespace Tandri
