#pragma once
// Statics that point into one engine's world (instance pointers, hooks a scene installs)
// go back to their start value when that engine shuts down, so the next engine of the
// process (the next test, the next run of a tool) never reaches the last one's objects.
#include <functional>

namespace lb {

// Adds a reset that every engine runs as it shuts down, after its objects are gone and its
// shutdown hooks have run. Register once per static; resets run in registration order.
void ResetAtShutdown(std::function<void()> reset);
// Runs every registered reset (the engine's destructor does).
void RunShutdownResets();

// The static pointer to a type's one live object ("the ball", "the results screen"): reads
// and assigns as a plain pointer, and reads as none once the engine that made it is gone.
template <typename T>
class InstancePtr {
public:
  InstancePtr() {
    ResetAtShutdown([this] { ptr_ = nullptr; });
  }
  InstancePtr(const InstancePtr&) = delete;
  InstancePtr& operator=(const InstancePtr&) = delete;
  InstancePtr& operator=(T* p) {
    ptr_ = p;
    return *this;
  }
  operator T*() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T* get() const { return ptr_; }

private:
  T* ptr_ = nullptr;
};

}  // namespace lb
