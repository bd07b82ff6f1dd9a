#include "platform/signals/termination.h"

#include "platform/signals/wake_up.h"

namespace platform {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

// The flag first, so that a wait the wake-up ends finds it set.
void note_request(int) {
  requested.store(true);
  wake_up_waits();
}

}  // namespace

const std::atomic<bool>& termination_requested() { return requested; }

TerminationHandlers::TerminationHandlers() {
  struct sigaction action {};
  action.sa_handler = note_request;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(handled); ++i) sigaction(handled[i], &action, &previous_[i]);
}

TerminationHandlers::~TerminationHandlers() {
  for (std::size_t i = 0; i < std::size(handled); ++i) sigaction(handled[i], &previous_[i], nullptr);
}

}  // namespace platform
