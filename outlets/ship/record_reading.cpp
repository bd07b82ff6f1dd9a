#include "outlets/ship/record_reading.h"

#include <cstring>

namespace outlets::ship {
namespace {

// The layout reads up to its reach from the line's start: a line nearer the
// end of the bytes is read from a padded copy.
bool read_at_sight(const chart::RecordLayout& layout, std::string_view bytes, std::size_t start, double* values) {
  const std::size_t available = bytes.size() - start;
  if (available >= chart::RecordLayout::reach) return layout.read(bytes.data() + start, values);
  char padded[chart::RecordLayout::reach] = {};
  std::memcpy(padded, bytes.data() + start, available);
  return layout.read(padded, values);
}

}  // namespace

std::optional<RecordFields> RecordReading::read(std::string_view bytes, std::size_t start, std::size_t end) {
  if (layout_ && layout_->length() == end - start) {
    double values[chart::RecordLayout::most_fields] = {};
    if (read_at_sight(*layout_, bytes, start, values)) {
      return RecordFields{values[0], {values[1], values[2]}, layout_->fields() - 1};
    }
  }
  const std::string_view line = bytes.substr(start, end - start);
  std::optional<RecordFields> record = record_fields(line.substr(0, line.size() - 1));
  if (record) {
    if (auto learnt = chart::RecordLayout::of_line(line)) layout_ = learnt;
  }
  return record;
}

}  // namespace outlets::ship
