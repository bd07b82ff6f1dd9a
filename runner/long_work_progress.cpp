/*
 * Reports how far display-less work has got on a terminal's standard error. It turns a termination
 * signal into a break, and gives the exit status and message used when such work is ended by a
 * signal.
 */
#include "runner/long_work_progress.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <utility>

#include "console/fault.h"
#include "platform/error_line.h"
#include "platform/signals/termination.h"

namespace runner {

LongWorkProgress::LongWorkProgress(std::string what)
    : what_(std::move(what)), shown_(isatty(STDERR_FILENO) == 1) {}

LongWorkProgress::~LongWorkProgress() {
  // Six extra columns cover the space, the three-digit percentage and the percent sign that step
  // writes. Blanking over them leaves the cursor at the start of a clean line.
  if (printed_) std::cerr << '\r' << std::string(what_.size() + 6, ' ') << '\r' << std::flush;
}

void LongWorkProgress::step(double share_done) {
  // This is checked before the throttle, so a signal ends the work even when nothing is printed or
  // standard error is not a terminal.
  if (platform::termination_requested().load()) throw console::UserBreak();
  const auto now = std::chrono::steady_clock::now();
  if (!shown_ || now < next_print_) return;
  // Prints at most four times a second. The first call prints at once because next_print_ starts
  // at construction time.
  next_print_ = now + std::chrono::milliseconds(250);
  // The share is truncated, not rounded: 0.375 prints " 37%". The carriage return redraws the same
  // line.
  std::fprintf(stderr, "\r%s %3d%%", what_.c_str(), static_cast<int>(share_done * 100.0));
  std::fflush(stderr);
  printed_ = true;
}

int ended_by_signal(std::string_view program_name) {
  platform::print_error_line(program_name, "a termination signal (SIGTERM, SIGHUP or SIGINT) ended it");
  return 1;
}

}  // namespace runner
