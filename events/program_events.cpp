/*
 * Gives the names under which program states and end causes are written, and finds a cause from
 * its name.
 */
#include "events/program_events.h"

namespace events {

std::string_view state_name(ProgramState state) {
  switch (state) {
    case ProgramState::menu:
      return "menu";
    case ProgramState::recording:
      return "recording";
    case ProgramState::paused:
      return "paused";
    case ProgramState::ended:
      return "ended";
  }
  // A value outside the listed states is named "menu".
  return "menu";
}

std::string_view end_cause_name(EndCause cause) {
  switch (cause) {
    case EndCause::exit_key:
      return "exit_key";
    case EndCause::user_break:
      return "break";
    case EndCause::signal:
      return "signal";
    case EndCause::fault:
      return "fault";
  }
  return "fault";
}

std::optional<EndCause> end_cause_named(std::string_view name) {
  // The search writes each cause's name and compares, so it always agrees with end_cause_name:
  // "break", not "user_break", finds user_break.
  for (const EndCause cause : {EndCause::exit_key, EndCause::user_break, EndCause::signal, EndCause::fault}) {
    if (end_cause_name(cause) == name) return cause;
  }
  return std::nullopt;
}

}  // namespace events
