#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace chartrec {

// The recording's data file, file number 3, where each scan leaves one
// record. A record reaches the file a field at a time as the scan goes: the
// elapsed time when the scan is counted, each reading as it is plotted, the
// line end when every channel is in. Without a file every call does nothing.
class DataFile {
 public:
  explicit DataFile(console::Console& console) : console_(console) {}

  // Opens the named file for appending; an empty name records no file.
  void open(const std::string& name);
  bool is_open() const { return open_; }
  // The name as the user typed it; empty without a file.
  const std::string& name() const { return name_; }
  // The file's length before this recording, and now, with the records
  // this recording has ended in it.
  std::uint64_t bytes_before() const { return bytes_before_; }
  std::uint64_t bytes() const;
  std::int64_t records() const { return records_; }

  void write_elapsed(float seconds);
  void write_reading(float millivolts);
  void end_record();
  // Closes every open file: the data file is the only one.
  void close();

 private:
  void write_field(std::string_view field_template, float value);

  console::Console& console_;
  std::string name_;
  bool open_ = false;
  std::uint64_t bytes_before_ = 0;
  std::int64_t records_ = 0;
};

inline constexpr int data_file_number = 3;

}  // namespace chartrec
