#include "chartrec/data_file.h"

#include "chart/data_record.h"

namespace chartrec {

void DataFile::open(const std::string& name) {
  name_ = name;
  open_ = false;
  if (name.empty()) return;
  console_.open_for_append(name, data_file_number);
  open_ = true;
}

void DataFile::write_elapsed(float seconds) { write_field(chart::elapsed_field, seconds); }

void DataFile::write_reading(float millivolts) { write_field(chart::reading_field, millivolts); }

void DataFile::write_field(std::string_view field_template, float value) {
  if (!open_) return;
  console_.select_file_output(data_file_number);
  console_.print_formatted(field_template, value);
}

void DataFile::end_record() {
  if (!open_) return;
  console_.select_file_output(data_file_number);
  console_.print_text("", console::Ending::line_end);
}

}  // namespace chartrec
