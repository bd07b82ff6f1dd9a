#pragma once

#include <vector>

#include "record_index/recordings.h"

namespace record_index {

// What the records under one column of a view hold: the times of its first
// and last record and each channel's lowest and highest reading.
struct ColumnSummary {
  double first_time = 0.0;
  double last_time = 0.0;
  Span span[2];
};

// The span from..to (from <= to) cut into `columns` equal columns, each
// holding the records at or after its start and before the next column's
// (the last one up to `to` itself): so every record of the span is in
// exactly one column, and a single record's reading always shows. Columns
// without a record are left out. Found from the blocks' pyramid: only the
// blocks a column's edge falls in are read again.
std::vector<ColumnSummary> summarize_columns(const Recording& recording, double from, double to, int columns);

}  // namespace record_index
