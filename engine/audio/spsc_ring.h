#pragma once
// Single-producer single-consumer ring: the game thread hands commands to the audio thread
// (and the audio thread hands spent buffers back) without either side ever waiting.
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace lb {

template <typename T>
class SpscRing {
public:
  // Capacity is rounded up to a power of two; one slot stays free to tell full from empty.
  explicit SpscRing(size_t capacity) {
    size_t n = 2;
    while (n < capacity + 1) n <<= 1;
    mask_ = n - 1;
    slots_ = std::make_unique<T[]>(n);
  }

  // Producer side. False when full; the value is left untouched then.
  bool TryPush(T&& value) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t next = (tail + 1) & mask_;
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = std::move(value);
    tail_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side. False when empty.
  bool TryPop(T& out) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    out = std::move(slots_[head]);
    slots_[head] = T{};  // drop what the slot still holds so nothing outlives its use here
    head_.store((head + 1) & mask_, std::memory_order_release);
    return true;
  }

  bool Empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }
  size_t Capacity() const { return mask_; }

private:
  size_t mask_ = 0;
  std::unique_ptr<T[]> slots_;
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace lb
