#pragma once
// Calls from the game into the platform that hosts it (on a phone, the platform's own call
// bridge; on desktop, the native host of this folder), and the text messages the host sends
// back to named engine objects.
//
//   lb::NativeObject activity = lb::NativeBridge::CurrentActivity();
//   lb::NativeBridge::Call(activity, "login", {});
//   // ... later the host answers with NativeMessages::Send("(unsdk_callback)", "OnLoginSuc", json)
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace lb {

// An object on the host side, known by its class and a handle the host hands out.
struct NativeObject {
  std::string className;
  int64_t handle = 0;
  explicit operator bool() const { return handle != 0; }
};

// One argument or answer crossing the bridge.
class NativeValue {
public:
  using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, NativeObject>;
  NativeValue() = default;
  NativeValue(bool b) : v_(b) {}                            // NOLINT
  NativeValue(int v) : v_(static_cast<int64_t>(v)) {}      // NOLINT
  NativeValue(int64_t v) : v_(v) {}                         // NOLINT
  NativeValue(double v) : v_(v) {}                          // NOLINT
  NativeValue(const char* s) : v_(std::string(s)) {}        // NOLINT
  NativeValue(std::string s) : v_(std::move(s)) {}          // NOLINT
  NativeValue(NativeObject o) : v_(std::move(o)) {}         // NOLINT

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  // False for anything that is not a bool.
  bool AsBool() const;
  // Texts as they are; nullopt for anything that is not a text.
  std::optional<std::string> AsText() const;
  NativeObject AsObject() const;
  // For log lines: texts as they are, others in a short form.
  std::string ToString() const;
  const Storage& storage() const { return v_; }

private:
  Storage v_;
};

// A call the host cannot answer (no such method or class), as the platform's bridge raises it.
class NativeCallError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class NativeHost {
public:
  virtual ~NativeHost() = default;
  // The activity that hosts the game.
  virtual NativeObject CurrentActivity() = 0;
  // An instance method of `target`, or (isStatic) a static method of target.className.
  // Throws NativeCallError for a method it does not have.
  virtual NativeValue Invoke(const NativeObject& target, bool isStatic, const std::string& method,
                             const std::vector<NativeValue>& args) = 0;
};

class NativeBridge {
public:
  // The host in use; the desktop host unless one was set.
  static NativeHost& Host();
  // Tests and phone builds put their own host in; null goes back to the desktop host.
  static void SetHost(std::shared_ptr<NativeHost> host);

  static NativeObject CurrentActivity() { return Host().CurrentActivity(); }
  static NativeValue Call(const NativeObject& target, const std::string& method, const std::vector<NativeValue>& args = {});
  static NativeValue CallStatic(const std::string& className, const std::string& method,
                                const std::vector<NativeValue>& args = {});
};

// An engine component that takes messages by method name ("OnLoginSuc", text).
class MessageReceiver {
public:
  virtual ~MessageReceiver() = default;
  // True when the method is one it knows.
  virtual bool ReceiveMessage(const std::string& method, const std::string& argument) = 0;
};

class NativeMessages {
public:
  // Safe from any thread. Delivered on the main thread, at the task-continuation point of a
  // frame, to the components of the first active object of that name; a message nobody
  // takes is logged and dropped.
  static void Send(std::string objectName, std::string method, std::string argument);
  // Delivers at once (main thread only); false when nobody took it.
  static bool Deliver(const std::string& objectName, const std::string& method, const std::string& argument);
};

}  // namespace lb
