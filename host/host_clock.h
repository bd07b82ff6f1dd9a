#pragma once

#include "console/types.h"

namespace host {

// The host clock: real time, or virtual time that advances only as the
// program waits (and by a microsecond per port access), so that runs are
// deterministic.
class HostClock {
 public:
  virtual ~HostClock() = default;
  virtual console::DateTime now() = 0;
  // Seconds since the program started, at microsecond resolution.
  virtual double seconds_since_start() = 0;
  // One idle step of a polling loop: a short sleep, or a jump of virtual
  // time to the next hundredth of a second.
  virtual void idle() = 0;
  // The time one access on the board's bus takes (virtual clock only).
  virtual void port_access() = 0;
  // Lets time pass until the given moment without spinning (used by the
  // simulated board while it is busy).
  virtual void wait_until(double seconds_since_start) = 0;
};

}  // namespace host
