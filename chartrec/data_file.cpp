/*
 * Keeps the recording's data file as file number 3 on the console, one record per scan, built from
 * fields written one at a time. It tracks the file's starting length and the count of records
 * ended, and does nothing while no file is open.
 */
#include "chartrec/data_file.h"

#include "chart/data_record.h"

namespace chartrec {

void DataFile::open(const std::string& name) {
  name_ = name;
  // The state is reset first, so opening with an empty name after an earlier recording leaves no
  // file open.
  open_ = false;
  bytes_before_ = 0;
  records_ = 0;
  if (name.empty()) return;
  console_.open_for_append(name, data_file_number);
  open_ = true;
  // Taken right after opening for append, this position is the length the file already had.
  bytes_before_ = console_.file_position(data_file_number);
}

std::uint64_t DataFile::bytes() const { return open_ ? console_.file_position(data_file_number) : 0; }

void DataFile::write_elapsed(float seconds) { write_field(chart::elapsed_field, seconds); }

void DataFile::write_reading(float millivolts) { write_field(chart::reading_field, millivolts); }

void DataFile::write_field(std::string_view field_template, float value) {
  if (!open_) return;
  // The file is selected before every print, so each field goes to the data file and not to the
  // last output the console used.
  console_.select_file_output(data_file_number);
  console_.print_formatted(field_template, value);
}

void DataFile::end_record() {
  if (!open_) return;
  console_.select_file_output(data_file_number);
  console_.print_text("", console::Ending::line_end);
  // A record is counted only when its line end is written, not as its fields arrive.
  ++records_;
}

void DataFile::close() {
  console_.close_files();
  open_ = false;
}

}  // namespace chartrec
