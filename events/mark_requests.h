#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace events {

// A mark asked for from outside the program, numbered when asked.
struct MarkRequest {
  int number = 0;  // 1 to 9
  std::string note;
};

// The number after the last mark's, 9 followed by 1; 1 when there was none
// (0).
int mark_number_after(int last);

// Marks asked for on another thread (the web server's), waiting for the
// program's loop to place them. Bounded: a full queue refuses more. The
// loop never waits here: a lock held by the asking side leaves the marks for
// its next turn.
class MarkRequests {
 public:
  static constexpr std::size_t capacity = 16;

  // The asking side: false when full, or when no recording takes marks.
  bool ask(MarkRequest request);
  // Whether the loop last said marks are taken (a recording that keeps
  // them runs).
  bool open() const;

  // The loop's side, each turn: whether marks are taken now; those waiting
  // are dropped once not.
  void set_open(bool taken);
  // The marks waiting, oldest first; none when the asking side holds the
  // lock at this moment.
  std::deque<MarkRequest> take_waiting();
  // The recording is over: nothing more is taken, nothing waiting is kept.
  void close();

 private:
  mutable std::mutex mutex_;
  std::deque<MarkRequest> waiting_;
  bool open_ = false;
};

}  // namespace events
