#pragma once

#include <optional>
#include <string_view>

#include "chart/record_layout.h"
#include "outlets/ship/line_protocol.h"

namespace outlets::ship {

// A data file's lines read as records, one after the other: a line of the
// last record's layout at sight, any other as record_fields reads it, the
// same numbers either way.
class RecordReading {
 public:
  // The record of the whole line at [start, end) of bytes, its LF included;
  // none when it is not a record.
  std::optional<RecordFields> read(std::string_view bytes, std::size_t start, std::size_t end);

 private:
  std::optional<chart::RecordLayout> layout_;
};

}  // namespace outlets::ship
