#pragma once

#include <string>
#include <string_view>

#include "events/program_events.h"
#include "json/json_text.h"
#include "outlets/web/watched_program.h"

namespace outlets::web {

// /status and the data of a stream's `state` event: all the page shows.
std::string status_json(const WatchedProgram& program);
// /status of a viewer's server: the program, the PC and the board.
std::string viewer_status_json(const WatchedProgram& program);

// A meter readout line as JSON, in /status and in `reading` events.
void write_meter_reading(json::JsonText& json, const events::MeterReading& reading);

}  // namespace outlets::web
