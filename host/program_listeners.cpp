/*
 * Sets up the listeners for a program run. The alarms are always created, with the listener set
 * and the bell. An events-file writer is added only when the options ask for one: it is owned
 * here, registered in the same set, and given a check of the termination flag.
 */
#include "host/program_listeners.h"

#include <utility>

#include "host/termination.h"

namespace host {

ProgramListeners::ProgramListeners(const HostOptions& options, console::FileSystem& files, console::Clock& clock,
                                   std::function<void()> bell, MachineFacts machine)
    : alarms_(options.alarms, listeners_, std::move(bell)) {
  if (options.events_file) {
    file_writer_ = std::make_unique<EventsFileWriter>(files, clock, std::move(machine),
                                                      [] { return termination_requested().load(); });
    // The set keeps a reference, and the writer lives in a unique_ptr owned by this object, so the
    // reference stays valid for this object's lifetime.
    listeners_.add(*file_writer_);
  }
}

}  // namespace host
