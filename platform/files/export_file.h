#pragma once

#include <string>

#include "console/data_source.h"

namespace platform {

// The file an export writes. A regular file (or a name where nothing is yet)
// is written as a temporary file beside it and renamed into place only when
// whole, so that an export cut short by a signal or a full disk leaves
// whatever stood there before. Anything else (a device, a FIFO) is written
// directly, and never removed; so is standard output, named "-".
class ExportFile : public console::ByteSink {
 public:
  static constexpr const char* standard_output = "-";

  // Throws std::runtime_error naming the file when it cannot be written.
  explicit ExportFile(std::string path);
  // A file that was not finished is removed: the temporary one only.
  ~ExportFile() override;
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  void write(std::string_view bytes) override;
  // Puts the whole file in place (made durable first); throws as above.
  void finish();

 private:
  [[noreturn]] void fail() const;

  std::string path_;
  std::string temporary_;  // empty when the target is written directly
  int descriptor_ = -1;
};

}  // namespace platform
