// Events files as chartview reads them: any bytes are read as far as they
// are sound, every mark and alarm span read points at a record, and every
// start's wall time can be written back.
//
// Input: the events file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chartview/events_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const chartview::EventsLog log = chartview::parse_events_log(text);
  for (const chartview::AlarmSpan& span : log.alarms) {
    if (span.from < 0 || (span.to && *span.to < 0)) std::abort();
  }
  for (const chartview::MarkEvent& mark : log.marks) {
    if (mark.record < 0 || mark.number < 1 || mark.number > 9) std::abort();
  }
  for (const chartview::RecordingStartEvent& start : log.starts) {
    if (chartview::wall_time_text(start.time, 1.5).size() != 28) std::abort();
  }
  return 0;
}
