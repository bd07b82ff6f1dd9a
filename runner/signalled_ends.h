#pragma once

#include <functional>

#include "events/program_events.h"

namespace runner {

// The program sees a termination signal as a break, as it sees Ctrl+Break;
// here, where the signal is known, an end that it caused is told as the
// signal's to every listener alike.
class SignalledEnds : public events::ProgramEvents {
 public:
  SignalledEnds(events::ProgramEvents& listener, std::function<bool()> signalled);

  void tell(const events::ProgramEvent& event) override;
  // How an end told as `told` is heard: the one place that tells a break
  // that a signal caused from one typed.
  events::EndCause cause_of(events::EndCause told) const;
  bool takes_marks() const override { return listener_.takes_marks(); }
  events::MarkRequests* mark_requests() override { return listener_.mark_requests(); }

 private:
  events::ProgramEvents& listener_;
  std::function<bool()> signalled_;
};

}  // namespace runner
