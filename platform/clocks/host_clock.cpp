#include "platform/clocks/host_clock.h"

#include "platform/signals/wake_up.h"

namespace platform {

namespace {

// No display: only a termination signal ends the wait early.
class SignalOnly final : public EventWait {
 public:
  void wait_for_event(std::chrono::nanoseconds limit) override { wait_for_input_or_wake_up(-1, limit); }
  bool watched() const override { return false; }
};

}  // namespace

void HostClock::idle() {
  SignalOnly signal;
  idle_until_event(signal);
}

void HostClock::idle_until(std::optional<console::DayHundredth> moment) {
  SignalOnly signal;
  idle_until_event(signal, moment);
}

}  // namespace platform
