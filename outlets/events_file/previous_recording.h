#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace outlets {

// How the recording before a new one in the same files ended, told by the
// events file's last line and the data file: when it ended without its end
// event (a crash, a kill, a power cut), the seconds from its last sign of
// life to the new start; none when it ended cleanly or nothing can be told.
// Its last sign of life is the last line's moment, moved on to the data
// file's last record when records followed that line.
std::optional<double> unclean_gap(const std::string& last_line, std::int64_t records_now,
                                  std::optional<double> last_record_elapsed, double now_utc_seconds);

}  // namespace outlets
