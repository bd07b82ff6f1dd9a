#pragma once

namespace console {

// The time a board operation runs on: the time-of-day clock and the idle
// step of its waits, where break keys do not act. It shows nothing and
// reads no key, so an operation that holds only this role cannot print.
class OperationTiming {
 public:
  virtual ~OperationTiming() = default;
  virtual float seconds_since_midnight() = 0;
  virtual void idle_within_operation() = 0;
};

}  // namespace console
