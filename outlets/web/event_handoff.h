#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "events/program_events.h"

namespace outlets::web {

// Carries the program's events to the server thread. The program's call
// copies the event into a fixed ring and returns: it never blocks, never
// allocates a slot, and wakes the server at most once until the server
// has taken what is there. When the ring is full (a server that cannot keep
// up), the event is counted as lost instead of waiting. One program thread
// hands over, one server thread takes.
class EventHandoff : public events::ProgramEvents {
 public:
  explicit EventHandoff(std::size_t capacity = 4096);
  ~EventHandoff() override;
  EventHandoff(const EventHandoff&) = delete;
  EventHandoff& operator=(const EventHandoff&) = delete;

  // The program's loop turning tells the server nothing.
  void tell(const events::ProgramEvent& event) override {
    if (!std::holds_alternative<events::LoopTurn>(event)) hand_over(event);
  }

  // Readable (for poll or epoll) when events wait to be taken.
  int wake_descriptor() const { return wake_fd_; }

  // Server side: clears the wake-up and calls take(event) for each event
  // handed over, oldest first; returns how many were lost since last time.
  template <typename Take>
  std::uint64_t take_all(Take&& take) {
    clear_wake_up();
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t head = head_.load(std::memory_order_acquire);
    for (; tail != head; ++tail) take(slots_[tail & mask_]);
    tail_.store(tail, std::memory_order_release);
    return lost_.exchange(0, std::memory_order_relaxed);
  }

 private:
  void hand_over(const events::ProgramEvent& event) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    // The server's place is looked up only when the ring seems full, so
    // that the two threads do not pass its cache line to and fro.
    if (head - tail_seen_ == slots_.size()) tail_seen_ = tail_.load(std::memory_order_acquire);
    if (head - tail_seen_ == slots_.size()) {
      lost_.fetch_add(1, std::memory_order_relaxed);
    } else {
      slots_[head & mask_] = event;
      head_.store(head + 1, std::memory_order_release);
    }
    // The server clears the flag, then reads head_; here head_ is written,
    // then the flag read. Without a full fence on both sides each load may
    // pass the store before it, and each side miss the other's write: the
    // event would wait in the ring for the next one.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!wake_pending_.load(std::memory_order_relaxed) && !wake_pending_.exchange(true, std::memory_order_acq_rel)) {
      signal_wake_up();
    }
  }
  void signal_wake_up();
  void clear_wake_up();

  std::vector<events::ProgramEvent> slots_;
  std::size_t mask_;
  int wake_fd_;
  // Each side's own place on a cache line of its own.
  alignas(64) std::atomic<std::size_t> head_{0};  // next slot the program fills
  std::size_t tail_seen_ = 0;                     // the server's place as the program last saw it
  alignas(64) std::atomic<std::size_t> tail_{0};  // next slot the server takes
  alignas(64) std::atomic<std::uint64_t> lost_{0};
  std::atomic<bool> wake_pending_{false};
};

}  // namespace outlets::web
