/*
 * Installs the ignore action for SIGXFSZ on construction, keeps the action it replaced and
 * reinstates that action on destruction.
 */
#include "platform/signals/file_size_signal.h"

namespace platform {

FileSizeSignalIgnored::FileSizeSignalIgnored() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, &previous_);
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous_, nullptr); }

}  // namespace platform
