/*
 * Wraps one listener and rewrites the cause carried by recording ends and program ends; every
 * other event, and the mark queries, pass straight through.
 */
#include "runner/signalled_ends.h"

#include <utility>

namespace runner {

SignalledEnds::SignalledEnds(events::ProgramEvents& listener, std::function<bool()> signalled)
    : listener_(listener), signalled_(std::move(signalled)) {}

events::EndCause SignalledEnds::cause_of(events::EndCause told) const {
  // Only a user break is changed, and only when the signal check is true at the moment it is
  // asked; a typed break with no signal stays a user break.
  return told == events::EndCause::user_break && signalled_() ? events::EndCause::signal : told;
}

void SignalledEnds::tell(const events::ProgramEvent& event) {
  if (const auto* end = std::get_if<events::RecordingEnd>(&event)) {
    listener_.tell(events::RecordingEnd{cause_of(end->cause), end->fault_message});
    return;
  }
  if (const auto* end = std::get_if<events::ProgramEnd>(&event)) {
    listener_.tell(events::ProgramEnd{{cause_of(end->how.cause), end->how.fault_message}});
    return;
  }
  listener_.tell(event);
}

}  // namespace runner
