#pragma once

#include <memory>

#include "console/console.h"
#include "console/file_system.h"
#include "console/host_interface.h"
#include "events/alarm_watch.h"
#include "events/listeners.h"
#include "outlets/events_file/events_file_writer.h"
#include "outlets/service/service_notifier.h"
#include "outlets/ship/shipper.h"
#include "platform/service/service_manager.h"
#include "runner/options.h"
#include "runner/signalled_ends.h"

namespace runner {

// Every listener of a program, composed here as its options and its host
// ask: the events file writer (unless --events=off), the live view's
// listener (with --serve), the shipper to a store (with --ship, whose state
// the status line tells too), the service manager's notifier (when one
// started the program), all behind the watch of the --alarm alarms, whose
// changes every listener is told and which ring the console's bell; an end
// that a termination signal caused told as the signal's. The console's
// pause key is told to them too.
class ProgramListeners {
 public:
  ProgramListeners(const HostOptions& options, console::Console& console, console::FileSystem& files,
                   console::Clock& clock, event_lines::MachineFacts machine, events::ProgramEvents* live_view,
                   outlets::ship::Shipper* shipper);

  // What the program tells.
  events::ProgramEvents& events() { return signalled_ends_; }
  // How an end told as `told` is heard by every listener.
  events::EndCause cause_of(events::EndCause told) const { return signalled_ends_.cause_of(told); }

 private:
  std::unique_ptr<outlets::EventsFileWriter> file_writer_;
  const platform::ServiceManager service_manager_;
  std::unique_ptr<outlets::ServiceNotifier> notifier_;
  events::Listeners listeners_;
  events::AlarmWatch alarms_;
  SignalledEnds signalled_ends_;
};

}  // namespace runner
