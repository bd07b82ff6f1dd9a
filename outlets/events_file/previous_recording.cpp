/*
 * Works out how long the recording before lay dead, using the events file's last line and the data
 * file.
 */
#include "outlets/events_file/previous_recording.h"

#include <algorithm>
#include <variant>

#include "event_lines/line_reading.h"
#include "event_lines/wall_time.h"

namespace outlets {

std::optional<double> unclean_gap(const std::string& last_line, std::int64_t records_now,
                                  std::optional<double> last_record_elapsed, double now_utc_seconds) {
  const auto read = event_lines::read_event_line(last_line);
  const auto* line = std::get_if<event_lines::EventLine>(&read);
  // An unreadable line, or an end event, leaves nothing to report.
  if (line == nullptr || std::holds_alternative<event_lines::Ended>(*line)) return std::nullopt;
  const event_lines::Moment& last = event_lines::moment_of(*line);
  const std::optional<event_lines::WallTime> seen = event_lines::parse_wall_time(last.time);
  if (!seen) return std::nullopt;
  const bool records_followed = records_now > last.record && last_record_elapsed;
  // Example: the last line is at elapsed 100 and the data file's last record is at 130.5, with
  // more records than the line told. The sign of life moves on by 30.5 s, so a start 90 s after
  // the line's time gives a gap of 59.5.
  const double later = records_followed ? std::max(0.0, *last_record_elapsed - last.elapsed) : 0.0;
  return now_utc_seconds - (event_lines::utc_seconds(*seen) + later);
}

}  // namespace outlets
