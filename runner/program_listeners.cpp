#include "runner/program_listeners.h"

#include <utility>

#include "platform/signals/termination.h"

namespace runner {

ProgramListeners::ProgramListeners(const HostOptions& options, console::FileSystem& files, console::Clock& clock,
                                   std::function<void()> bell, event_lines::MachineFacts machine)
    : alarms_(options.alarms, listeners_, std::move(bell)),
      signalled_ends_(alarms_, [] { return platform::termination_requested().load(); }) {
  if (options.events_file) {
    file_writer_ = std::make_unique<outlets::EventsFileWriter>(files, clock, std::move(machine));
    listeners_.add(*file_writer_);
  }
}

}  // namespace runner
