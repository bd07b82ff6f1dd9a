#include "host/program_listeners.h"

#include <chrono>
#include <utility>

namespace host {
namespace {

double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgramListeners::ProgramListeners(const HostOptions& options, console::FileSystem& files, console::Clock& clock,
                                   std::function<void()> bell, MachineFacts machine)
    : alarms_(options.alarms, listeners_, std::move(bell)) {
  if (options.events_file) {
    file_writer_ = std::make_unique<EventsFileWriter>(files, clock, monotonic_seconds, std::move(machine));
    listeners_.add(*file_writer_);
  }
}

}  // namespace host
