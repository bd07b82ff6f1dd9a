#pragma once

#include <functional>
#include <memory>

#include "console/file_system.h"
#include "console/host_interface.h"
#include "events/alarm_watch.h"
#include "events/listeners.h"
#include "outlets/events_file/events_file_writer.h"
#include "runner/options.h"
#include "runner/signalled_ends.h"

namespace runner {

// Who listens to a program, as its options ask: the events file writer
// (unless --events=off) and any listener added, all behind the watch of the
// --alarm alarms, whose changes every listener is told; an end that a
// termination signal caused told as the signal's.
class ProgramListeners {
 public:
  ProgramListeners(const HostOptions& options, console::FileSystem& files, console::Clock& clock,
                   std::function<void()> bell, event_lines::MachineFacts machine);

  // What the program tells.
  events::ProgramEvents& events() { return signalled_ends_; }
  void add(events::ProgramEvents& listener) { listeners_.add(listener); }

 private:
  std::unique_ptr<outlets::EventsFileWriter> file_writer_;
  events::Listeners listeners_;
  events::AlarmWatch alarms_;
  SignalledEnds signalled_ends_;
};

}  // namespace runner
