#pragma once

#include <signal.h>

namespace platform {

// While it lives, SIGXFSZ is ignored: a write beyond the file size limit
// (ulimit -f) then fails with EFBIG and is reported as a full disk, the file
// cut back to its last whole line, where the signal's default would kill the
// program in the middle of a line. The action found before is restored at
// its end.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored();
  ~FileSizeSignalIgnored();
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

}  // namespace platform
