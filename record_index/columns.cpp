/*
 * Cuts a time span into equal columns and summarizes each column that has records: its first and
 * last time and each channel's span, each column taking the records from the previous column's
 * end.
 */
#include "record_index/columns.h"

#include <algorithm>

namespace record_index {

std::vector<ColumnSummary> summarize_columns(const Recording& recording, double from, double to, int columns) {
  std::vector<ColumnSummary> summaries;
  if (recording.size() == 0 || columns < 1) return summaries;
  const double width = (to - from) / columns;
  const std::size_t end = recording.first_record_after(to);
  std::size_t first = recording.first_record_from(from);
  for (int column = 0; column < columns && first < end; ++column) {
    const std::size_t last =
        column + 1 == columns ? end : std::min(end, recording.first_record_from(from + width * (column + 1)));
    if (last <= first) continue;
    ColumnSummary& summary = summaries.emplace_back();
    summary.first_time = recording.time(first);
    summary.last_time = recording.time(last - 1);
    for (int channel = 0; channel < recording.channels; ++channel) {
      summary.span[channel] = recording.span(channel, first, last);
    }
    first = last;
  }
  return summaries;
}

}  // namespace record_index
