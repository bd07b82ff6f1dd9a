#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/file_system.h"

namespace console {

// Files opened for appending under the numbers 1 to 255, each with its
// write buffer and column counter.
class FileTable {
 public:
  explicit FileTable(FileSystem& file_system);
  ~FileTable();

  void open_for_append(std::string_view name, int number);
  bool is_open(int number) const;
  // Writes bytes of the PC character set unchanged; never wraps.
  void write_text(int number, std::string_view text);
  // Carriage return and line feed.
  void write_line_end(int number);
  // Printable characters written since the last carriage return.
  int column(int number) const;
  // Writes every buffer and closes every file; harmless when none is open.
  void close_all();

 private:
  struct OpenFile;
  FileSystem& file_system_;
  std::unique_ptr<OpenFile> files_[256];
};

}  // namespace console
