// Events files as chartview reads them: any bytes are read as far as they
// are sound, every mark and alarm read is one the recorder can make, and
// every start's wall time is written back as it was read.
//
// Input: the events file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "record_index/events_log.h"
#include "event_lines/wall_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const record_index::EventsLog log = record_index::parse_events_log(text);
  for (const record_index::RecordingEvents& recording : log.recordings) {
    for (const record_index::MarkEvent& mark : recording.marks) {
      if (mark.number < 1 || mark.number > 9) std::abort();
    }
    for (const record_index::AlarmSpan& span : recording.alarms) {
      if (span.channel < 0 || span.channel > 1) std::abort();
    }
    const auto again = event_lines::parse_wall_time(event_lines::wall_time_text(recording.start));
    if (!again || again->local_seconds != recording.start.local_seconds ||
        again->utc_offset_minutes != recording.start.utc_offset_minutes) {
      std::abort();
    }
  }
  return 0;
}
