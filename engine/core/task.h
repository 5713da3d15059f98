/*
 * Carries the result of a coroutine, or of callback-style code, to whoever waits for it. The
 * promise and its Task handles share one state through a shared_ptr, so the result outlives the
 * coroutine frame. Finishing marks that state done and posts the stored continuations to the main
 * thread; a waiter that comes later finds it done and goes straight on. The completion source
 * fills the same kind of state and does its writing on the main thread.
 */
#pragma once
// Asynchronous methods. A Task starts at once; whoever awaits it goes on on the main thread
// (at the task-continuation point of a frame) once it has a result.
//
//   lb::Task<int> LoadCount() { auto text = co_await ReadAsync(); co_return Parse(text); }
#include "engine/core/main_thread.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lb {

namespace detail {

// The outcome, value or error, has to be in place before Finish, because waiters read it once done
// is true.
template <typename T>
struct TaskState {
  bool done = false;
  std::optional<T> value;
  std::exception_ptr error;
  std::vector<std::function<void()>> continuations;
  void SetValue(T v) { value = std::move(v); Finish(); }
  void Finish() {
    done = true;
    // Moving the list out posts each continuation once and lets go of the Task copies that
    // ContinueWith stored in it.
    auto c = std::move(continuations);
    for (auto& fn : c) MainThread::Post(std::move(fn));
  }
};

// Needs its own version because std::optional<void> is not allowed.
template <>
struct TaskState<void> {
  bool done = false;
  std::exception_ptr error;
  std::vector<std::function<void()>> continuations;
  void Finish() {
    done = true;
    auto c = std::move(continuations);
    for (auto& fn : c) MainThread::Post(std::move(fn));
  }
};

template <typename T, typename Derived>
struct TaskPromiseBase {
  std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
  std::suspend_never initial_suspend() noexcept { return {}; }
  // Not suspending at the end lets the frame free itself; no handle to it is kept, and the result
  // already sits in the shared state.
  std::suspend_never final_suspend() noexcept { return {}; }
  void unhandled_exception() { state->error = std::current_exception(); state->Finish(); }
};

}  // namespace detail

template <typename T = void>
class Task {
public:
  using State = detail::TaskState<T>;
  struct promise_type : detail::TaskPromiseBase<T, promise_type> {
    Task get_return_object() { return Task(this->state); }
    void return_value(T v) { this->state->SetValue(std::move(v)); }
  };

  Task() = default;
  explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}
  static Task FromResult(T v) { auto s = std::make_shared<State>(); s->value = std::move(v); s->done = true; return Task(s); }

  bool IsCompleted() const { return state_ && state_->done; }
  bool IsFaulted() const { return state_ && state_->error != nullptr; }
  // Valid once completed without error.
  const T& Result() const { return *state_->value; }
  // Calls fn on the main thread once done (at once when already done).
  void ContinueWith(std::function<void(const Task&)> fn) const {
    // The captured copy keeps the state alive until the callback has run.
    Task self = *this;
    if (state_->done) fn(self);
    else state_->continuations.push_back([fn = std::move(fn), self] { fn(self); });
  }

  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(std::coroutine_handle<> h) const { state_->continuations.push_back([h] { h.resume(); }); }
  // Copies the value instead of moving it out, so several waiters on one Task can each read it. A
  // stored exception surfaces here, inside the awaiting code.
  T await_resume() const {
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }

private:
  std::shared_ptr<State> state_;
};

// A promise type may have return_value or return_void but not both, hence the specialisation.
template <>
class Task<void> {
public:
  using State = detail::TaskState<void>;
  struct promise_type : detail::TaskPromiseBase<void, promise_type> {
    Task get_return_object() { return Task(this->state); }
    void return_void() { this->state->Finish(); }
  };

  Task() = default;
  explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}
  static Task Completed() { auto s = std::make_shared<State>(); s->done = true; return Task(s); }

  bool IsCompleted() const { return state_ && state_->done; }
  bool IsFaulted() const { return state_ && state_->error != nullptr; }
  void ContinueWith(std::function<void(const Task&)> fn) const {
    Task self = *this;
    if (state_->done) fn(self);
    else state_->continuations.push_back([fn = std::move(fn), self] { fn(self); });
  }

  bool await_ready() const noexcept { return state_->done; }
  void await_suspend(std::coroutine_handle<> h) const { state_->continuations.push_back([h] { h.resume(); }); }
  void await_resume() const {
    if (state_->error) std::rethrow_exception(state_->error);
  }

private:
  std::shared_ptr<State> state_;
};

// Completes a Task from callback-style code; SetResult may be called from any thread.
template <typename T = void>
class TaskCompletionSource {
public:
  TaskCompletionSource() : state_(std::make_shared<detail::TaskState<T>>()) {}
  Task<T> GetTask() const { return Task<T>(state_); }
  // Testing U rather than T lets the overload that does not fit drop out, instead of breaking the
  // class for that T.
  template <typename U = T, typename = std::enable_if_t<!std::is_void_v<U>>>
  void SetResult(U v) const {
    auto s = state_;
    // done is tested inside the closure, so on the main thread: of two results posted from
    // different threads, the first to run wins and the second is ignored.
    Complete([s, v = std::move(v)]() mutable { if (!s->done) s->SetValue(std::move(v)); });
  }
  template <typename U = T, typename = std::enable_if_t<std::is_void_v<U>>>
  void SetResult() const {
    auto s = state_;
    Complete([s] { if (!s->done) s->Finish(); });
  }
  void SetException(std::exception_ptr e) const {
    auto s = state_;
    Complete([s, e] { if (!s->done) { s->error = e; s->Finish(); } });
  }

private:
  static void Complete(std::function<void()> fn) {
    if (MainThread::IsMainThread()) fn();
    else MainThread::Post(std::move(fn));
  }
  std::shared_ptr<detail::TaskState<T>> state_;
};

// Completes after the given seconds of real time (simulated time in the simulated clock).
Task<void> Delay(float seconds);

}  // namespace lb
