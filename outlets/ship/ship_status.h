#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace outlets::ship {

// How far the shipper has got, for those who watch it.
struct ShipStatus {
  std::string store;  // the write URL
  std::string file;   // the data file being shipped; empty before a recording names one
  std::uint64_t acknowledged_bytes = 0;  // of the data file, the store's
  std::uint64_t file_bytes = 0;
  std::int64_t lag_records = 0;    // records written that the store has not acknowledged
  double seconds_behind = 0.0;     // of recording time, from the last record acknowledged to the newest
  std::int64_t records_shipped = 0;  // acknowledged since the program started
  std::int64_t errors = 0;          // posts that failed: no answer, 5xx, 429 or a refusal
  std::int64_t skipped_lines = 0;   // passed over: lines the store refused as bad, records no start times
  std::optional<double> last_success;  // seconds since 1970 UTC of the last acknowledgement
  double unanswered_seconds = 0.0;  // since posts began to fail; 0 while the store answers
  std::string last_error;           // the last failure's words
};

}  // namespace outlets::ship
