#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outlets/web/span_meanings.h"
#include "record_index/columns.h"
#include "record_index/events_log.h"
#include "record_index/recordings.h"

namespace outlets::web {

// One data file as the review's answers tell of it.
struct ReviewedFile {
  std::string name;
  const record_index::Recordings* recordings = nullptr;
  const record_index::EventsLog* events = nullptr;  // none without an events file
  // Where the recording that runs now starts in the file; none when none runs.
  std::optional<std::uint64_t> ongoing_from;
  // While the file is being indexed, the share read so far: its recordings
  // are those read before.
  std::optional<double> indexed;
};

// The recorded channels' numbers, as the recording's start tells them or,
// without one, from its number of readings.
std::vector<int> channel_numbers(const record_index::Recording& recording, const record_index::RecordingEvents* told);

// The board a recording read as the events tell it, e.g. "Model 627 at 0x300
// (simulated)" or "sigrok demo" for an instrument; empty when they do not.
std::string board_text(const record_index::RecordingEvents& told);

// /recordings: every file's recordings, the PC's host name and the board.
std::string recordings_json(const std::vector<ReviewedFile>& files, const std::string& host, const std::string& board);

// What /history answers for one recording's span.
struct HistoryAnswer {
  std::size_t file = 0;
  std::size_t number = 0;  // from 1
  const record_index::Recording* recording = nullptr;
  const record_index::RecordingEvents* told = nullptr;
  double from = 0.0;
  double to = 0.0;
  std::size_t records = 0;  // in the span
  std::vector<record_index::ColumnSummary> columns;
  // Each channel's meaning at the span's first record, and the changes of
  // meaning within the span.
  quantities::ChannelMeanings meanings;
  std::vector<SpanChange> changes;
  bool indexing = false;  // the file is being read anew: this is what was read before
};
std::string history_json(const HistoryAnswer& answer);

// {"error":"why"}, and "indexing":true when the answer is to come once the
// file has been indexed.
std::string error_json(const std::string& why, bool indexing = false);

}  // namespace outlets::web
