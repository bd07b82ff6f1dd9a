/*
 * Keeps a reviewed span from mixing two meanings of a channel. channel_meanings_at maps the
 * meanings from data columns to channel numbers. changes_within keeps the meaning-change events
 * that fall strictly inside the span. split_at_changes cuts each summary column that straddles a
 * change in two and recomputes both halves from the recording. history() calls them in that order
 * over the same span.
 */
#include "outlets/web/span_meanings.h"

#include "outlets/web/review_json.h"

namespace outlets::web {

namespace {

record_index::ColumnSummary summary_of(const record_index::Recording& recording, std::size_t first, std::size_t end) {
  record_index::ColumnSummary summary;
  summary.first_time = recording.time(first);
  // The caller must pass end > first, since the last time is taken at end - 1.
  summary.last_time = recording.time(end - 1);
  for (int channel = 0; channel < recording.channels; ++channel) {
    summary.span[channel] = recording.span(channel, first, end);
  }
  return summary;
}

}  // namespace

quantities::ChannelMeanings channel_meanings_at(const record_index::Recording& recording,
                                                const record_index::RecordingEvents* told, std::size_t record) {
  const quantities::ChannelMeanings by_column = record_index::meanings_at(recording, told, record);
  const std::vector<int> channels = channel_numbers(recording, told);
  quantities::ChannelMeanings meanings;
  for (std::size_t column = 0; column < channels.size(); ++column) {
    // With only channel 1 on, column 0's meaning lands at index 1 and index 0 keeps its default.
    meanings[static_cast<std::size_t>(channels[column])] = by_column[column];
  }
  return meanings;
}

std::vector<SpanChange> changes_within(const record_index::Recording& recording,
                                       const record_index::RecordingEvents* told, std::size_t first, std::size_t end) {
  std::vector<SpanChange> changes;
  if (!told) return changes;
  for (const record_index::MeaningChangeEvent& change : told->meaning_changes) {
    // Changes on channels that are not among the data columns, and changes at record 0 or before
    // it, are skipped.
    if (!record_index::data_column(recording, *told, change.channel) || change.place.records <= 0) continue;
    const auto record = static_cast<std::size_t>(change.place.records);
    // A change at `first` is left out because the meanings at the first record already include it.
    if (record <= first || record >= end) continue;
    changes.push_back({change.channel, record, recording.time(record), change.meaning});
  }
  return changes;
}

void split_at_changes(std::vector<record_index::ColumnSummary>& columns, const record_index::Recording& recording,
                      const std::vector<SpanChange>& changes) {
  for (const SpanChange& change : changes) {
    for (auto column = columns.begin(); column != columns.end(); ++column) {
      // A column is a candidate when the change's time lies in (first_time, last_time].
      if (!(column->first_time < change.elapsed && change.elapsed <= column->last_time)) continue;
      const std::size_t first = recording.first_record_from(column->first_time);
      const std::size_t end = recording.first_record_after(column->last_time);
      // A change whose record is not strictly inside the column's records leaves the columns as
      // they are.
      if (!(first < change.record && change.record < end)) break;
      *column = summary_of(recording, change.record, end);
      // The later half overwrites the column and the earlier half is inserted before it, keeping
      // time order; since the insert invalidates the iterator, the loop breaks.
      columns.insert(column, summary_of(recording, first, change.record));
      break;
    }
  }
}

}  // namespace outlets::web
