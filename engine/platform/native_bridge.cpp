/*
 * Carries calls from the game to the current host, and text messages from the host to engine
 * objects. Outgoing calls pass through Host(), which builds the desktop host on first need, and
 * end in its Invoke. Incoming messages are posted to the main thread by Send, where Deliver finds
 * the named object and offers the text to its receivers.
 */
#include "engine/platform/native_bridge.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/platform/desktop_native_host.h"

#include <fmt/format.h>

#include <mutex>

namespace lb {
namespace {

std::mutex gHostMutex;
std::shared_ptr<NativeHost> gHost;

}  // namespace

bool NativeValue::AsBool() const {
  const bool* b = std::get_if<bool>(&v_);
  return b && *b;
}

std::optional<std::string> NativeValue::AsText() const {
  if (const auto* s = std::get_if<std::string>(&v_)) return *s;
  return std::nullopt;
}

// Any other kind of value gives an object with handle 0, which tests as false.
NativeObject NativeValue::AsObject() const {
  if (const auto* o = std::get_if<NativeObject>(&v_)) return *o;
  return {};
}

std::string NativeValue::ToString() const {
  struct V {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return fmt::format("{}", d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const NativeObject& o) const { return fmt::format("{}#{}", o.className, o.handle); }
  };
  return std::visit(V{}, v_);
}

// The reference does not share ownership, so don't keep it across SetHost, which may destroy the
// host behind it.
NativeHost& NativeBridge::Host() {
  std::lock_guard lock(gHostMutex);
  if (!gHost) gHost = std::make_shared<DesktopNativeHost>(DesktopNativeHost::SettingsFromEnvironment());
  return *gHost;
}

void NativeBridge::SetHost(std::shared_ptr<NativeHost> host) {
  std::lock_guard lock(gHostMutex);
  gHost = std::move(host);
}

NativeValue NativeBridge::Call(const NativeObject& target, const std::string& method,
                               const std::vector<NativeValue>& args) {
  return Host().Invoke(target, false, method, args);
}

NativeValue NativeBridge::CallStatic(const std::string& className, const std::string& method,
                                     const std::vector<NativeValue>& args) {
  // A static call has no instance, so the target carries the class name and handle 0.
  return Host().Invoke(NativeObject{className, 0}, true, method, args);
}

void NativeMessages::Send(std::string objectName, std::string method, std::string argument) {
  // The lambda owns its strings because it runs after Send has returned.
  MainThread::Post([objectName = std::move(objectName), method = std::move(method), argument = std::move(argument)] {
    Deliver(objectName, method, argument);
  });
}

bool NativeMessages::Deliver(const std::string& objectName, const std::string& method, const std::string& argument) {
  GameObject* go = GameObject::Find(objectName);
  bool taken = false;
  if (go) {
    // ReceiveMessage stands left of the || so that each receiver gets the message even after one
    // has taken it; swapping the operands would stop at the first taker.
    for (MessageReceiver* r : go->GetComponents<MessageReceiver>()) taken = r->ReceiveMessage(method, argument) || taken;
  }
  if (!taken) {
    Log::Warning("SendMessage {0}.{1}: no receiver{2}", objectName, method, go ? " takes it" : " (no such object)");
  }
  return taken;
}

}  // namespace lb
