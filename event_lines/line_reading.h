#pragma once

#include <string_view>
#include <variant>

#include "event_lines/event_line.h"

namespace event_lines {

// Why a line cannot be read: it is not a sound event line, or a start of a
// layout newer than this program reads.
enum class LineFault { damaged, newer_format };

// The event one line tells (its line feed removed). A line is sound when it
// is one JSON object with the event's name, its elapsed time and a whole
// number of records; a start must also give its layout, a wall time and the
// data file's bytes before it. Other members are read where they are given:
// those missing are left as the event's defaults, and an alarm without its
// channel, kind and state is passed over as an OtherEvent.
std::variant<EventLine, LineFault> read_event_line(std::string_view line);

}  // namespace event_lines
