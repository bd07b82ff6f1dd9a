#pragma once

#include <chrono>
#include <optional>

#include "console/host_interface.h"
#include "console/types.h"

namespace platform {

// What can end an idle step early besides the clock: keys typed, window
// events, a terminal resize, a termination signal, and whatever the display
// must do at a moment of its own (a frame held back, a blinking cursor).
class EventWait {
 public:
  virtual ~EventWait() = default;
  // Returns when one of those events comes, or once the limit has passed.
  virtual void wait_for_event(std::chrono::nanoseconds limit) = 0;
  // Whether a person watches: virtual time waiting for them lets real time
  // pass too, so that it does not spin a core, and moves a hundredth at a
  // time, since their keys may come at any moment.
  virtual bool watched() const { return true; }
  // The next moment, in seconds since the clock's start, at which the
  // display has work of its own (a script's wait over), if it has any.
  virtual std::optional<double> work_due() const { return std::nullopt; }
};

// The host clock: real time, or virtual time that advances only as the
// program waits (and by a microsecond per port access), so that runs are
// deterministic. Its seconds since the start have microsecond resolution.
class HostClock : public console::Clock {
 public:
  // The finest step of the time of day that a program sees.
  static constexpr std::chrono::milliseconds step{10};

  // Idle steps where nobody watches a display: real time waits on a
  // termination signal alone, virtual time jumps.
  void idle() final;
  void idle_until(std::optional<console::DayHundredth> moment) final;
  // An idle step to the clock's next hundredth of a second, which the
  // display's events end early.
  virtual void idle_until_event(EventWait& events) = 0;
  // An idle step that may last until the given hundredth of the day, or
  // without one until an event: see console::Clock::idle_until.
  virtual void idle_until_event(EventWait& events, std::optional<console::DayHundredth> moment) = 0;
  // Whether time passes only as the program waits (a virtual clock), so
  // that whatever takes time must move the clock on itself.
  virtual bool advances_only_as_waited() const = 0;
  // Lets time pass until the given moment without spinning; a termination
  // signal ends it early.
  virtual void wait_until(double seconds_since_start) = 0;
};

// The host clock as one display's console sees it: its idle steps wait on
// the display's events.
class DisplayClock final : public console::Clock {
 public:
  DisplayClock(HostClock& clock, EventWait& events) : clock_(clock), events_(events) {}

  console::DateTime now() override { return clock_.now(); }
  double seconds_since_start() override { return clock_.seconds_since_start(); }
  void idle() override { clock_.idle_until_event(events_); }
  void idle_until(std::optional<console::DayHundredth> moment) override { clock_.idle_until_event(events_, moment); }

 private:
  HostClock& clock_;
  EventWait& events_;
};

}  // namespace platform
