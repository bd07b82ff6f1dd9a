#include "platform/terminal/resize_wake_up.h"

#include <atomic>

#include "platform/signals/wake_up.h"

namespace platform {
namespace {

std::atomic<bool> resized{false};
// The action found at the start, for the handler to pass the signal on.
struct sigaction handler_before {};

void note_resize(int signal, siginfo_t* info, void* context) {
  if ((handler_before.sa_flags & SA_SIGINFO) != 0) {
    handler_before.sa_sigaction(signal, info, context);
  } else if (handler_before.sa_handler != SIG_DFL && handler_before.sa_handler != SIG_IGN) {
    handler_before.sa_handler(signal);
  }
  resized.store(true);
  wake_up_waits();
}

// Notes the action found before this one is installed, so that a resize
// that comes at once already finds it.
struct sigaction passing_on_resize() {
  sigaction(SIGWINCH, nullptr, &handler_before);
  return calling_with_details(note_resize);
}

}  // namespace

ResizeWakeUp::ResizeWakeUp() : action_(SIGWINCH, passing_on_resize()) {
  // A resize before this point is looked for once.
  resized.store(true);
}

bool ResizeWakeUp::take_resize() { return resized.exchange(false); }

}  // namespace platform
