#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/file_system.h"
#include "console/file_table.h"

namespace outlets {

// A text file that receives whole lines at its end, as the data file does:
// each line is handed to the host in one write, and a write the disk takes
// only in part is cut back off, so the file holds whole lines only. What
// was written is made durable at once the first time, then whenever a
// second or more of the monotonic clock has passed, and at closing.
class AppendedLines {
 public:
  // Writing starts at the end of the file's last whole line: a last line
  // cut short (by a crash, a power cut) is cut off, so that the file holds
  // whole lines only.
  AppendedLines(std::unique_ptr<console::HostFile> file, console::MonotonicClock clock);
  ~AppendedLines();
  AppendedLines(const AppendedLines&) = delete;
  AppendedLines& operator=(const AppendedLines&) = delete;

  // Writes the text and a line feed; throws console::Fault (the file left
  // as it was before the line) when the disk refuses it.
  void append(std::string_view line);
  // Makes the lines written durable if the last time was a second or more
  // ago.
  void sync_if_due();
  // Makes every line written durable.
  void sync();
  // The file's last line without its line feed; empty in an empty file.
  std::string last_line();

 private:
  void cut_back();

  std::unique_ptr<console::HostFile> file_;
  console::MonotonicClock clock_;
  std::uint64_t end_ = 0;
  bool synced_ = true;
  double last_sync_;
};

}  // namespace outlets
