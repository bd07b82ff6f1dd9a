#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "events/program_events.h"

namespace outlets {

// Tells the service manager what the program's listeners hear: READY=1
// once the first scan is whole in the data file (or the first readout line
// is shown), a STATUS= line kept current (at a change of state at once,
// otherwise at most once a second), WATCHDOG=1 from the program's own loop
// when a quarter of the watchdog interval has passed since the last one, and
// STOPPING=1 at the end. A loop that is held (a board that stopped
// answering, the pause key) sends no WATCHDOG=1. Paced by the real
// monotonic clock, whatever clock the program runs on.
class ServiceNotifier : public events::ProgramEvents {
 public:
  // What the status line says the program is doing.
  enum class Activity { starting, menu, measuring, recording, paused, ended };

  using Send = std::function<void(std::string_view message)>;
  using Seconds = std::function<double()>;

  ServiceNotifier(Send send, std::optional<std::chrono::microseconds> watchdog_interval, Seconds monotonic_seconds);

  void tell(const events::ProgramEvent& event) override;
  // What another part adds to a recording's status line, after a semicolon.
  void add_to_status(std::function<std::string()> more) { more_status_ = std::move(more); }

 private:
  void on(events::ProgramState state);
  void on(const events::PauseChange& change);
  void on(const events::RecordingStart& start);
  void on(const events::Scan& scan);
  void on(const events::RecordingEnd& end);
  void on(const events::MeterReading& reading);
  void on(events::LoopTurn);
  // Events the status line does not tell; every event is named here, so
  // that a new one is a choice to make.
  void on(const events::ChartRestart&) {}
  void on(const events::Mark&) {}
  void on(const events::AlarmChange&) {}
  void on(const events::ProgramEnd&) {}
  void on(const events::MeaningChange&) {}
  void set_activity(Activity activity);
  std::string activity_text() const;
  void become_ready();
  void status_changed(bool at_once);
  std::string status_line() const;

  Send send_;
  std::optional<double> watchdog_every_;
  Seconds seconds_;
  std::string last_line_;
  double last_watchdog_ = 0.0;
  double last_status_;
  bool status_due_ = false;
  bool ready_ = false;
  bool recording_told_ = false;

  // What the status line tells; an end keeps the recording's end cause
  // when one was told.
  Activity activity_ = Activity::starting;
  std::optional<events::EndCause> end_cause_;
  std::string data_file_;
  std::int64_t scans_ = 0;
  std::int64_t missed_ = 0;
  std::uint64_t data_file_bytes_ = 0;
  std::optional<events::MeterReading> reading_;
  std::function<std::string()> more_status_;
};

}  // namespace outlets
