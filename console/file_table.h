#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "console/file_system.h"

namespace console {

// Seconds of a clock that never goes back and runs in real time (the file
// system's); only differences are used.
using MonotonicClock = std::function<double()>;

// Files opened for appending under the numbers 1 to 255, each with its
// write buffer and column counter. A record that a crash cut short at the
// end of a file is cut off when the file is opened, so that the next record
// is not run on from it.
//
// Every finished line (its carriage return and line feed written) is handed
// to the host at once, and made durable at a line end when a second or more
// has passed since the last time, and at closing: a crash loses at most the
// line being written and the lines of the last second. A write that the
// disk takes only in part is a full disk: the file is cut back to the end of
// its last whole line and the fault thrown.
class FileTable {
 public:
  FileTable(FileSystem& file_system, MonotonicClock clock);
  ~FileTable();

  void open_for_append(std::string_view name, int number);
  bool is_open(int number) const;
  // Writes bytes of the PC character set unchanged; never wraps.
  void write_text(int number, std::string_view text);
  // Carriage return and line feed.
  void write_line_end(int number);
  // Bytes from the file's start to where the next byte written goes.
  std::uint64_t position(int number) const;
  // Printable characters written since the last carriage return.
  int column(int number) const;
  // Whether some file holds part of a line: a record not yet finished.
  bool holds_unfinished_line() const;
  // Writes every buffer and closes every file; harmless when none is open.
  // Every file is closed even when writing one fails; the first failure is
  // thrown afterwards.
  void close_all();

 private:
  struct OpenFile;
  OpenFile& open_file(int number) const;
  void write_buffer(OpenFile& file);
  void cut_back_to_line_start(OpenFile& file);

  FileSystem& file_system_;
  MonotonicClock clock_;
  std::unique_ptr<OpenFile> files_[256];
};

}  // namespace console
