#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace outlets {

// What every line of the events file tells first, as the writer writes it.
struct EventHead {
  std::string event;
  std::string time;
  double elapsed = 0.0;
  std::int64_t record = 0;
};

// The head of one line the writer wrote; none for any other line.
std::optional<EventHead> read_event_head(std::string_view line);

// How the recording before a new one in the same files ended, when it did
// not end with its end event (a crash, a kill, a power cut).
struct UncleanEnd {
  // Seconds from the previous recording's last sign of life to the new
  // start.
  double gap = 0.0;
};

// What the events file's last line and the data file tell of the previous
// recording: none when it ended cleanly or nothing can be told. Its last
// sign of life is the last line's moment, moved on to the data file's last
// record when records followed that line.
std::optional<UncleanEnd> unclean_end(const std::string& last_line, std::int64_t records_now,
                                      std::optional<double> last_record_elapsed, double now_utc_seconds);

}  // namespace outlets
