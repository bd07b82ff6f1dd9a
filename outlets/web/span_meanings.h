#pragma once

#include <cstddef>
#include <vector>

#include "quantities/channel_meaning.h"
#include "record_index/columns.h"
#include "record_index/events_log.h"
#include "record_index/recordings.h"

// What a reviewed span's readings mean where a meter's rotary switch turned
// during it: the channels' meanings at its first record and each change
// after, so that a page never reads one meaning's numbers in another's unit.
namespace outlets::web {

// A channel that measures something else from one of the span's records on.
struct SpanChange {
  int channel = 0;
  std::size_t record = 0;  // the first record in the new meaning
  double elapsed = 0.0;    // that record's time
  quantities::ChannelMeaning meaning;
};

// Each channel's meaning (by channel, not by data column) at the record.
quantities::ChannelMeanings channel_meanings_at(const record_index::Recording& recording,
                                                const record_index::RecordingEvents* told, std::size_t record);

// The changes that fall after the span's first record and before `end`,
// the first record past the span, in the order they came.
std::vector<SpanChange> changes_within(const record_index::Recording& recording,
                                       const record_index::RecordingEvents* told, std::size_t first, std::size_t end);

// Each column that holds records of both sides of a change cut in two
// there, so that no column mixes two meanings' readings.
void split_at_changes(std::vector<record_index::ColumnSummary>& columns, const record_index::Recording& recording,
                      const std::vector<SpanChange>& changes);

}  // namespace outlets::web
