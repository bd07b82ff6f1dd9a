#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "chartview/recordings.h"

namespace chartview {

// Turns a data file's bytes, in blocks of any size as they are read, into
// records. A line is read once its line end (LF, or CR LF) has come; lines
// that are not records are counted. An end-of-file mark (code 26) ends the
// data: nothing after it is read.
class DataReader {
 public:
  explicit DataReader(Recordings& recordings) : recordings_(recordings) {}

  // The file's whole size, when it is known before reading.
  void expect_bytes(std::size_t total) { bytes_expected_ = total; }
  void take(std::string_view bytes);
  // No more bytes will come: a last line without its line end was cut short
  // (a recording that was killed in the middle of a record) and is counted
  // as unreadable.
  void finish();
  bool ended_by_mark() const { return ended_by_mark_; }

 private:
  void read_line(std::string_view line, std::size_t end_offset);
  void end_at_mark();

  Recordings& recordings_;
  std::string pending_;  // the start of a line whose end has not come yet
  bool ended_by_mark_ = false;
  std::size_t bytes_expected_ = 0;
  std::size_t bytes_taken_ = 0;
};

}  // namespace chartview
