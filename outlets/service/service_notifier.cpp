/*
 * Turns the program's events into service-manager notifications sent through the send callback:
 * READY=1 at the first scan or meter reading, STATUS= lines, WATCHDOG=1 on loop turns and
 * STOPPING=1 at the end. Each event updates the activity and counters, and status_changed builds
 * the line from them. A change of state is sent at once, while new scans and readouts are held to
 * one line a second, the rest sent by a later loop turn.
 */
#include "outlets/service/service_notifier.h"

#include <cstdio>
#include <limits>
#include <utility>

#include "console/cp437.h"

namespace outlets {
namespace {

constexpr double seconds_between_statuses = 1.0;
// WATCHDOG=1 comes at least every half interval, so one late loop turn does
// not miss it.
constexpr double watchdog_messages_per_interval = 4.0;

std::string volts_text(float volts) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5f V", static_cast<double>(volts));
  return text;
}

}  // namespace

ServiceNotifier::ServiceNotifier(Send send, std::optional<std::chrono::microseconds> watchdog_interval,
                                 Seconds monotonic_seconds)
    : send_(std::move(send)),
      seconds_(std::move(monotonic_seconds)),
      last_status_(-std::numeric_limits<double>::infinity()) {
  // e.g. a 20 s interval sends WATCHDOG=1 every 5 s; without an interval none is ever sent.
  if (watchdog_interval) {
    watchdog_every_ = std::chrono::duration<double>(*watchdog_interval).count() / watchdog_messages_per_interval;
  }
  // last_status_ starts at minus infinity, so the line sent here is never held back; the watchdog
  // counts from construction.
  last_watchdog_ = seconds_();
  status_changed(true);
}

void ServiceNotifier::tell(const events::ProgramEvent& event) {
  // Calls the on overload for whichever event the variant holds.
  std::visit([this](const auto& e) { on(e); }, event);
}

// The end of a recording told its cause just before; the line keeps it.
void ServiceNotifier::on(events::ProgramState state) {
  switch (state) {
    case events::ProgramState::menu:
      set_activity(Activity::menu);
      break;
    case events::ProgramState::recording:
      // The meter measures without a recording.
      set_activity(recording_told_ ? Activity::recording : Activity::measuring);
      break;
    case events::ProgramState::paused:
      set_activity(Activity::paused);
      break;
    case events::ProgramState::ended:
      // An end already set by RecordingEnd is left as it is, since set_activity would forget its
      // cause.
      if (activity_ != Activity::ended) set_activity(Activity::ended);
      break;
  }
  status_changed(true);
  if (state == events::ProgramState::ended) send_("STOPPING=1");
}

void ServiceNotifier::on(const events::PauseChange& change) {
  if (change.paused) {
    set_activity(Activity::paused);
  } else {
    // Resuming goes back to measuring once a meter reading has been seen, else to recording.
    set_activity(reading_ ? Activity::measuring : Activity::recording);
  }
  status_changed(true);
}

void ServiceNotifier::on(const events::RecordingStart& start) {
  recording_told_ = true;
  data_file_ = console::cp437_text_to_utf8(start.data_file_path);
  scans_ = missed_ = 0;
  // No line is sent here; the new file and counts show with the next scan or change of state.
  data_file_bytes_ = start.data_file_bytes_before;
}

void ServiceNotifier::on(const events::Scan& scan) {
  scans_ = scan.number;
  // One per scan flagged missed.
  if (scan.missed) ++missed_;
  data_file_bytes_ = scan.data_file_bytes;
  // The first scan or reading makes the service ready, and that call sends the status itself.
  if (!ready_) return become_ready();
  status_changed(false);
}

void ServiceNotifier::on(const events::RecordingEnd& end) {
  set_activity(Activity::ended);
  // The cause is set after set_activity, which would clear it.
  end_cause_ = end.cause;
  status_changed(true);
}

void ServiceNotifier::on(const events::MeterReading& reading) {
  reading_ = reading;
  set_activity(Activity::measuring);
  if (!ready_) return become_ready();
  status_changed(false);
}

void ServiceNotifier::on(events::LoopTurn) {
  const double now = seconds_();
  if (watchdog_every_ && now - last_watchdog_ >= *watchdog_every_) {
    send_("WATCHDOG=1");
    last_watchdog_ = now;
  }
  // e.g. a line at 10.0 s and a scan at 10.3 s leave a line due; it goes out at the first loop
  // turn from 11.0 s.
  if (status_due_ && now - last_status_ >= seconds_between_statuses) status_changed(true);
}

// The status line tells the first record with the readiness.
void ServiceNotifier::become_ready() {
  if (ready_) return;
  ready_ = true;
  status_changed(true);
  send_("READY=1");
}

// A change of state is told at once; a new scan or readout with the next
// loop turn a second after the last line. A line the same as the last is
// not told again.
void ServiceNotifier::status_changed(bool at_once) {
  const double now = seconds_();
  if (!at_once && now - last_status_ < seconds_between_statuses) {
    status_due_ = true;
    return;
  }
  status_due_ = false;
  std::string line = status_line();
  // An unchanged line is dropped without moving last_status_, and the due flag is still cleared.
  if (line == last_line_) return;
  send_("STATUS=" + line);
  last_line_ = std::move(line);
  last_status_ = now;
}

// A new activity forgets the end cause of the one before.
void ServiceNotifier::set_activity(Activity activity) {
  activity_ = activity;
  end_cause_.reset();
}

std::string ServiceNotifier::activity_text() const {
  switch (activity_) {
    case Activity::starting:
      return "starting";
    case Activity::menu:
      return "menu";
    case Activity::measuring:
      return "measuring";
    case Activity::recording:
      return "recording";
    case Activity::paused:
      return "paused";
    case Activity::ended:
      return end_cause_ ? "ended by " + std::string(events::end_cause_name(*end_cause_)) : "ended";
  }
  // Reached only for a value the switch does not name.
  return "ended";
}

std::string ServiceNotifier::status_line() const {
  if (activity_ == Activity::starting) return "starting: presence test and calibration";
  if (activity_ == Activity::measuring && !reading_) return "measuring";
  const std::string activity = activity_text();
  // Once a meter reading has been seen, it takes over the line from the scan counts, whatever the
  // activity.
  if (reading_) {
    return activity + ": " + std::to_string(reading_->number) + " readouts, channel " +
           std::to_string(reading_->channel) + ", last " + volts_text(reading_->volts);
  }
  if (activity_ == Activity::menu) return activity;
  std::string line = activity + ": " + std::to_string(scans_) + " scans, " + std::to_string(missed_) + " missed";
  if (data_file_.empty()) return line + ", no data file";
  line += ", " + data_file_ + " " + std::to_string(data_file_bytes_) + " bytes";
  // more_status_, when set, adds its text only after a data file is named.
  if (more_status_) line += "; " + more_status_();
  return line;
}

}  // namespace outlets
