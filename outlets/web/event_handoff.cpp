#include "outlets/web/event_handoff.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace outlets::web {

EventHandoff::EventHandoff(std::size_t capacity)
    : slots_(std::bit_ceil(capacity)), mask_(slots_.size() - 1), wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (wake_fd_ < 0) throw std::runtime_error(std::string("cannot make a wake-up for the web server: ") +
                                             std::strerror(errno));
}

EventHandoff::~EventHandoff() { close(wake_fd_); }

void EventHandoff::signal_wake_up() {
  const std::uint64_t one = 1;
  // Non-blocking: a full counter already means "wake up".
  [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
}

void EventHandoff::clear_wake_up() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t taken = read(wake_fd_, &count, sizeof count);
  // Cleared before the ring is read, so that an event handed over from now
  // on signals again; the fence pairs with the program's (see hand_over).
  wake_pending_.store(false, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

}  // namespace outlets::web
