#pragma once

#include <string>

#include "outlets/web/watched_program.h"

namespace outlets::web {

// /metrics in the Prometheus text format 0.0.4, in base units (volts,
// seconds, bytes). Series that have no value yet (no recording, a channel
// not recorded, no data file) are left out rather than shown as 0.
std::string metrics_text(const WatchedProgram& program);

}  // namespace outlets::web
