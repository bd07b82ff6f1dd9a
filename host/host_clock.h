#pragma once

#include "console/host_interface.h"
#include "console/types.h"

namespace host {

// The host clock: real time, or virtual time that advances only as the
// program waits (and by a microsecond per port access), so that runs are
// deterministic. Its idle step is a short sleep, or a jump of virtual time
// to the next hundredth of a second; its seconds since the start have
// microsecond resolution.
class HostClock : public console::Clock {
 public:
  // The time one access on the board's bus takes (virtual clock only).
  virtual void port_access() = 0;
  // Lets time pass until the given moment without spinning (used by the
  // simulated board while it is busy).
  virtual void wait_until(double seconds_since_start) = 0;
};

}  // namespace host
