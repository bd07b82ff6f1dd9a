#include "runner/program_listeners.h"

#include <chrono>
#include <utility>

#include "outlets/ship/ship_report.h"
#include "platform/clocks/local_time_offset.h"
#include "platform/signals/termination.h"
#include "platform/signals/wake_up.h"

namespace runner {
namespace {

// The service manager that started the program hears what its listeners
// hear, paced by the file system's monotonic clock; without one nobody is
// added.
std::unique_ptr<outlets::ServiceNotifier> service_notifier(const platform::ServiceManager& manager,
                                                           console::FileSystem& files) {
  if (!manager.listening()) return nullptr;
  return std::make_unique<outlets::ServiceNotifier>(
      [&manager](std::string_view message) { manager.notify(message); }, manager.watchdog_interval(),
      [&files] { return files.monotonic_seconds(); });
}

// A wait for the data file's earlier records ends on a termination signal.
// A wake-up that another waiting thread took is made up within a second.
outlets::EndWatch signalled_end_watch() {
  return {.end_requested = [] { return platform::termination_requested().load(); },
          .wait_for_wake = [] { platform::wait_for_input_or_wake_up(-1, std::chrono::seconds(1)); },
          .wake = [] { platform::wake_up_waits(); }};
}

}  // namespace

ProgramListeners::ProgramListeners(const HostOptions& options, console::Console& console, console::FileSystem& files,
                                   console::Clock& clock, event_lines::MachineFacts machine,
                                   events::ProgramEvents* live_view, outlets::ship::Shipper* shipper)
    : notifier_(service_notifier(service_manager_, files)),
      alarms_(options.alarms, listeners_, [&console] { console.beep(); }),
      signalled_ends_(alarms_, [] { return platform::termination_requested().load(); }) {
  if (options.events_file) {
    file_writer_ = std::make_unique<outlets::EventsFileWriter>(files, clock, platform::local_utc_offset_minutes,
                                                               std::move(machine), signalled_end_watch());
    listeners_.add(*file_writer_);
  }
  if (live_view) listeners_.add(*live_view);
  if (shipper) listeners_.add(*shipper);
  if (notifier_) listeners_.add(*notifier_);
  if (notifier_ && shipper) {
    notifier_->add_to_status([shipper] { return outlets::ship::ship_summary(shipper->status()); });
  }
  console.on_pause([this](bool paused) { events().tell(events::PauseChange{paused}); });
}

}  // namespace runner
