#include "platform/terminal/resize_wake_up.h"

#include <atomic>

#include "platform/signals/wake_up.h"

namespace platform {
namespace {

std::atomic<bool> resized{false};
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

}  // namespace

ResizeWakeUp::ResizeWakeUp() {
  struct sigaction action {};
  action.sa_sigaction = note_resize;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, &handler_before);
  // A resize before this point is looked for once.
  resized.store(true);
}

ResizeWakeUp::~ResizeWakeUp() { sigaction(SIGWINCH, &handler_before, nullptr); }

bool ResizeWakeUp::take_resize() { return resized.exchange(false); }

}  // namespace platform
