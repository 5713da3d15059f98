/*
 * Carries calls with text arguments from the game to the Android side by two routes. The activity
 * wrapper looks up the current activity once at construction, logs each call when log mode is on
 * and then forwards it, letting exceptions reach the caller. The ad bridge also fetches its object
 * once, but its calls go through an Invoke that catches standard exceptions, logs an error and
 * yields nullopt, which the methods with a result turn into false or no text.
 */
#include "game/sdk/android_bridge.h"

#include "engine/core/log.h"
#include "game/sdk/tandri_sdk.h"

#include <fmt/format.h>

namespace Tandri {
namespace {
const char* kTag = "[AndroidPlexaPlayerInstance] ";

void L(const std::string& text) { TandriSdk::Log(kTag + text); }

// "Call" or "CallStatic" lines, by the number of arguments.
void LogCall(const char* kind, const std::string& method, const std::vector<std::string>& p) {
  // Tested before any formatting, so the message is not built when logging is off.
  if (!TandriSdk::LOG_MODE) return;
  switch (p.size()) {
    case 0:
    // One argument shares the line used for none, so its value does not appear in the log.
    case 1: L(fmt::format("{0} methodName:{1}", kind, method)); break;
    case 2: L(fmt::format("{0} methodName:{1} param1:{2} param2:{3}", kind, method, p[0], p[1])); break;
    default:
      L(fmt::format("{0} methodName:{1} param1:{2} param2:{3} param3：{4}", kind, method, p[0], p[1], p[2]));
  }
}

void LogReturn(const std::string& method, const std::vector<std::string>& p) {
  if (!TandriSdk::LOG_MODE) return;
  switch (p.size()) {
    case 0: L("CallReturn methodName:" + method); break;
    case 1: L(fmt::format("CallReturn methodName:{0} param1:{1}", method, p[0])); break;
    // The callers here pass at most two arguments, so this branch is the two-argument case, and
    // reading p[1] relies on that.
    default: L(fmt::format("CallReturn methodName:{0} param1:{1}  param2:{2}", method, p[0], p[1]));
  }
}

// Each parameter becomes a native value made from a string, so numbers and flags have to be passed
// to the ad bridge as text.
std::vector<lb::NativeValue> Values(const std::vector<std::string>& p) { return {p.begin(), p.end()}; }

}  // namespace

AndroidPlexaPlayerInstance::AndroidPlexaPlayerInstance() : activity_(lb::NativeBridge::CurrentActivity()) {}

lb::NativeValue AndroidPlexaPlayerInstance::Invoke(bool isStatic, const std::string& method,
                                                   const std::vector<lb::NativeValue>& args) {
  // A static call needs just the class name kept in activity_, while an instance call goes to the
  // activity object itself.
  if (isStatic) return lb::NativeBridge::CallStatic(activity_.className, method, args);
  return lb::NativeBridge::Call(activity_, method, args);
}

void AndroidPlexaPlayerInstance::Call(const std::string& method) {
  LogCall("Call", method, {});
  Invoke(false, method, {});
}
void AndroidPlexaPlayerInstance::Call(const std::string& method, const std::string& p1) {
  LogCall("Call", method, {p1});
  Invoke(false, method, {p1});
}
void AndroidPlexaPlayerInstance::Call(const std::string& method, const std::string& p1, const std::string& p2) {
  LogCall("Call", method, {p1, p2});
  Invoke(false, method, {p1, p2});
}
void AndroidPlexaPlayerInstance::Call(const std::string& method, const std::string& p1, const std::string& p2,
                                      const std::string& p3) {
  LogCall("Call", method, {p1, p2, p3});
  Invoke(false, method, {p1, p2, p3});
}
void AndroidPlexaPlayerInstance::CallStatic(const std::string& method) {
  LogCall("CallStatic", method, {});
  Invoke(true, method, {});
}
void AndroidPlexaPlayerInstance::CallStatic(const std::string& method, const std::string& p1) {
  LogCall("CallStatic", method, {p1});
  Invoke(true, method, {p1});
}
void AndroidPlexaPlayerInstance::CallStatic(const std::string& method, const std::string& p1, const std::string& p2) {
  LogCall("CallStatic", method, {p1, p2});
  Invoke(true, method, {p1, p2});
}
void AndroidPlexaPlayerInstance::CallStatic(const std::string& method, const std::string& p1, const std::string& p2,
                                            const std::string& p3) {
  LogCall("CallStatic", method, {p1, p2, p3});
  Invoke(true, method, {p1, p2, p3});
}
bool AndroidPlexaPlayerInstance::CallReturnBool(const std::string& method) {
  // Written before the call, so the line shows the request and not the answer, and it is there
  // even when the call throws.
  LogReturn(method, {});
  return Invoke(false, method, {}).AsBool();
}
std::optional<std::string> AndroidPlexaPlayerInstance::CallReturnText(const std::string& method) {
  LogReturn(method, {});
  return Invoke(false, method, {}).AsText();
}
std::optional<std::string> AndroidPlexaPlayerInstance::CallReturnText(const std::string& method,
                                                                      const std::string& p1) {
  LogReturn(method, {p1});
  return Invoke(false, method, {p1}).AsText();
}
std::optional<std::string> AndroidPlexaPlayerInstance::CallReturnText(const std::string& method, const std::string& p1,
                                                                      const std::string& p2) {
  LogReturn(method, {p1, p2});
  return Invoke(false, method, {p1, p2}).AsText();
}

LumoAdBridge::LumoAdBridge() {
  // A failed lookup does not stop construction: bridge_ keeps its default value, and the lookup is
  // not repeated later.
  try {
    bridge_ = lb::NativeBridge::CallStatic(kClassName, "getInstance").AsObject();
  } catch (const std::exception& e) {
    lb::Log::Error("[LumoAdBridge] getInstance: {0}", e.what());
  }
}

std::optional<lb::NativeValue> LumoAdBridge::Invoke(const std::string& method, const std::vector<std::string>& params) {
  try {
    // Thrown inside the try, so a missing object takes the same path as a failed native call: an
    // error line with the method name, then nullopt.
    if (!bridge_) throw lb::NativeCallError("no ad bridge object");
    return lb::NativeBridge::Call(bridge_, method, Values(params));
  } catch (const std::exception& e) {
    lb::Log::Error("[LumoAdBridge] {0}: {1}", method, e.what());
    return std::nullopt;
  }
}

// Drops the result, so the error log is the one place where a failure shows.
void LumoAdBridge::Call(const std::string& method, const std::vector<std::string>& params) { Invoke(method, params); }

bool LumoAdBridge::CallReturnBool(const std::string& method, const std::vector<std::string>& params) {
  auto v = Invoke(method, params);
  // False stands both for a native false and for a call that failed.
  return v && v->AsBool();
}

std::optional<std::string> LumoAdBridge::CallReturnText(const std::string& method,
                                                        const std::vector<std::string>& params) {
  auto v = Invoke(method, params);
  // Two cases give nullopt: the call failed, or its answer holds no text.
  return v ? v->AsText() : std::nullopt;
}

}  // namespace Tandri
