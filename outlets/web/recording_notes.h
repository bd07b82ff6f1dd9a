#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>

#include "events/program_events.h"

namespace outlets::web {

// The marks and alarm changes of the recording now shown, as the stream
// tells them, kept so that a client that connects or comes back is told
// them before its scans: the latest marks, and each alarm's last change.
class RecordingNotes {
 public:
  static constexpr std::size_t mark_limit = 1000;

  void add_mark(std::string text);
  void set_alarm(const events::AlarmChange& change, std::string text);
  // A new recording: it has none yet.
  void clear();

  // The marks in the order they came, then the alarms.
  std::string text() const;

 private:
  std::deque<std::string> marks_;
  std::map<std::string, std::string> alarms_;
};

}  // namespace outlets::web
