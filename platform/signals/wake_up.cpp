#include "platform/signals/wake_up.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {
namespace {

// Made before main, so that a signal handler never finds it missing.
const int wake_up_descriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

void take_wake_up() {
  std::uint64_t count = 0;
  while (read(wake_up_descriptor, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

}  // namespace

void wake_up_waits() {
  const int saved_errno = errno;
  const std::uint64_t one = 1;
  if (write(wake_up_descriptor, &one, sizeof one) < 0) {
    // Already at the counter's limit: the wake-up is pending all the same.
  }
  errno = saved_errno;
}

bool wait_for_input_or_wake_up(int descriptor, std::chrono::nanoseconds limit) {
  if (limit < std::chrono::nanoseconds::zero()) limit = std::chrono::nanoseconds::zero();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  const timespec timeout{static_cast<time_t>(seconds.count()), static_cast<long>((limit - seconds).count())};
  pollfd watched[2] = {{wake_up_descriptor, POLLIN, 0}, {descriptor, POLLIN, 0}};
  const nfds_t count = descriptor >= 0 ? 2 : 1;
  if (ppoll(watched, count, &timeout, nullptr) <= 0) return false;
  if ((watched[0].revents & POLLIN) != 0) take_wake_up();
  return count == 2 && (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace platform
