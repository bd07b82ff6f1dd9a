#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "record_index/long_work.h"

namespace runner {

// Work done without a display: a termination signal ends it as a break
// (console::UserBreak), and a terminal on standard error is shown how far
// it has got.
class LongWorkProgress : public record_index::LongWork {
 public:
  explicit LongWorkProgress(std::string what);
  ~LongWorkProgress() override;
  LongWorkProgress(const LongWorkProgress&) = delete;
  LongWorkProgress& operator=(const LongWorkProgress&) = delete;

  void step(double share_done) override;

 private:
  std::string what_;
  bool shown_;
  bool printed_ = false;
  std::chrono::steady_clock::time_point next_print_ = std::chrono::steady_clock::now();
};

// Work without a display ends as a break only by a termination signal: the
// exit status, the reason told on standard error.
int ended_by_signal(std::string_view program_name);

}  // namespace runner
