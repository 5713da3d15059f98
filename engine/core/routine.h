#pragma once
// Engine routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   lb::Routine Blink() {
//     co_await lb::WaitForSeconds{0.5f};   // scaled time: stops while timeScale is 0
//     co_await lb::NextFrame{};
//     co_await OtherRoutine();             // runs it to its end first
//   }
//   StartCoroutine(Blink());
#include <coroutine>
#include <functional>
#include <memory>

namespace lb {

class Object;
struct RoutineState;

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, FixedUpdate, Until, Child };

class Routine {
public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;
    long long suspendedFrame = 0;
    std::function<bool()> until;
    std::shared_ptr<RoutineState> child;
    RoutineState* state = nullptr;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();
  Handle Release() { Handle h = h_; h_ = {}; return h; }
  bool Valid() const { return static_cast<bool>(h_); }

  // co_await on a routine runs it as a child; the parent goes on when it ends.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

private:
  Handle h_;
};

// A started routine; empty once it ends or is stopped.
class RoutineHandle {
public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const;
  void Stop() const;
  const std::weak_ptr<RoutineState>& State() const { return state_; }

private:
  std::weak_ptr<RoutineState> state_;
};

namespace detail {
void SetWait(Routine::promise_type& p, WaitKind kind, double param);
}

struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), WaitKind::Seconds, seconds); }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), WaitKind::SecondsRealtime, seconds); }
  void await_resume() const noexcept {}
};

// Resumes in the routine phase of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

// Resumes after LateUpdate of this frame, before rendering ends the frame.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), WaitKind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

// Resumes after the next physics step.
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), WaitKind::FixedUpdate, 0); }
  void await_resume() const noexcept {}
};

// Checked once a frame in the routine phase; goes on at once when already true.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) const {
    h.promise().until = predicate;
    detail::SetWait(h.promise(), WaitKind::Until, 0);
  }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(Routine::Handle h) const {
    auto p = predicate;
    h.promise().until = [p] { return !p(); };
    detail::SetWait(h.promise(), WaitKind::Until, 0);
  }
  void await_resume() const noexcept {}
};

// Waits for a routine started elsewhere.
struct WaitForRoutine {
  RoutineHandle handle;
  bool await_ready() const { return !handle.IsRunning(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace lb
