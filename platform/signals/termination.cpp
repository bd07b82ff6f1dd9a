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

TerminationHandlers::TerminationHandlers()
    : actions_{{SIGTERM, calling(note_request)}, {SIGHUP, calling(note_request)}, {SIGINT, calling(note_request)}} {}

}  // namespace platform
