#pragma once

#include <string_view>

#include "chartview/arguments.h"
#include "chartview/view.h"
#include "console/console.h"
#include "record_index/events_log.h"
#include "record_index/recordings.h"

namespace runner {

// An export may not overwrite the file it is made from, and only one goes
// to standard output; throws console::UsageError.
void refuse_export_over_input(const chartview::Arguments& arguments);

// Writes the exports the arguments ask for (--csv, --png), each beside its
// target and renamed into place when whole; returns the exit status.
int export_view(const console::ProgramIdentity& viewer, const chartview::Arguments& arguments,
                const record_index::Recordings& recordings, const chartview::View& view,
                const record_index::EventsLog* events);

}  // namespace runner
