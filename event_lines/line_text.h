#pragma once

#include <string>

#include "event_lines/event_line.h"

namespace event_lines {

// The event as one JSON line, without its line feed.
std::string line_text(const EventLine& line);

}  // namespace event_lines
