#pragma once

#include <chrono>

#include "console/host_interface.h"
#include "console/types.h"

namespace host {

// What can end an idle step early besides the clock: keys typed, window
// events, a terminal resize, a termination signal.
class EventWait {
 public:
  virtual ~EventWait() = default;
  // Returns when one of those events comes, or once the limit has passed.
  virtual void wait_for_event(std::chrono::nanoseconds limit) = 0;
};

// The host clock: real time, or virtual time that advances only as the
// program waits (and by a microsecond per port access), so that runs are
// deterministic. Its seconds since the start have microsecond resolution.
class HostClock : public console::Clock {
 public:
  // The finest step of the time of day that a program sees.
  static constexpr std::chrono::milliseconds step{10};

  // An idle step where nobody watches a display: real time waits until the
  // clock's next hundredth of a second (or a termination signal), virtual
  // time jumps there.
  void idle() override = 0;
  // An idle step in a display someone watches, which the display's events
  // end early. Virtual time also lets a hundredth of real time pass, so that
  // waiting for a person does not spin a core.
  virtual void idle_until_event(EventWait& events) = 0;
  // The time one access on the board's bus takes (virtual clock only).
  virtual void port_access() = 0;
  // Lets time pass until the given moment without spinning; a termination
  // signal ends it early.
  virtual void wait_until(double seconds_since_start) = 0;
  // Lets time pass while the simulated board is busy until busy_end
  // (infinite when its busy bit never clears). The real clock sleeps to the
  // end in one wait, or to step_end when there is no end. The virtual clock
  // moves only to step_end, the next moment the board model lets a status
  // read see: the results of virtual runs depend on those moments.
  virtual void wait_while_busy(double step_end, double busy_end) = 0;
};

// The host clock as one display's console sees it: its idle steps wait on
// the display's events, when it has any.
class DisplayClock final : public console::Clock {
 public:
  DisplayClock(HostClock& clock, EventWait* events) : clock_(clock), events_(events) {}

  console::DateTime now() override { return clock_.now(); }
  double seconds_since_start() override { return clock_.seconds_since_start(); }
  void idle() override {
    if (events_ != nullptr) {
      clock_.idle_until_event(*events_);
    } else {
      clock_.idle();
    }
  }

 private:
  HostClock& clock_;
  EventWait* events_;
};

}  // namespace host
