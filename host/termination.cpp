/*
 * Records SIGTERM, SIGHUP and SIGINT in one atomic flag that the rest of the program reads.
 */
#include "host/termination.h"

#include <signal.h>

namespace host {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

void note_request(int) { requested.store(true); }

}  // namespace

const std::atomic<bool>& termination_requested() { return requested; }

void install_termination_handlers() {
  struct sigaction action {};
  action.sa_handler = note_request;
  sigemptyset(&action.sa_mask);
  // One action serves all three signals; its empty mask adds no signal to block while the handler
  // runs.
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal_number, &action, nullptr);
}

}  // namespace host
