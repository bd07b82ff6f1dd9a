#include "runner/signalled_ends.h"

#include <utility>

namespace runner {

SignalledEnds::SignalledEnds(events::ProgramEvents& listener, std::function<bool()> signalled)
    : listener_(listener), signalled_(std::move(signalled)) {}

void SignalledEnds::tell(const events::ProgramEvent& event) {
  const auto* end = std::get_if<events::RecordingEnd>(&event);
  if (end && end->cause == events::EndCause::user_break && signalled_()) {
    listener_.tell(events::RecordingEnd{events::EndCause::signal, end->fault_message});
    return;
  }
  listener_.tell(event);
}

}  // namespace runner
