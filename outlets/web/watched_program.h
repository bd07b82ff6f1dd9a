#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "events/alarm.h"
#include "events/program_events.h"
#include "outlets/ship/ship_status.h"

namespace outlets::web {

// A text that differs at each call, across starts of the program too.
std::string new_run_id();

// What the page, /status and /metrics show, kept up to date from the
// program's events on the server thread.
struct WatchedProgram {
  // An alarm the program watches, and whether it is on.
  struct WatchedAlarm {
    explicit WatchedAlarm(const events::AlarmRule& watched) : rule(watched) {}
    events::AlarmRule rule;
    bool active = false;
  };

  WatchedProgram(std::string name, std::string program_version, const std::vector<events::AlarmRule>& rules = {})
      : program_name(std::move(name)), version(std::move(program_version)), alarms(rules.begin(), rules.end()) {}

  std::string program_name;  // "chartrec", "voltmon" or "chartview"
  std::string version;
  std::string host;   // the PC's host name
  std::string board;  // the board the events file's start names; empty while none does
  std::string store;  // the store a lab's server reads the recorders from; empty: none
  // Tells this start of the program from any other, so that a page can
  // tell a restarted program's recording from the one it was showing.
  std::string run = new_run_id();

  events::ProgramState state = events::ProgramState::menu;
  bool paused = false;  // held by the pause key, in whatever state
  std::int64_t recordings = 0;  // recordings started since the program started
  std::optional<events::RecordingSettings> settings;
  std::string data_file_name;  // as the user typed it; empty without a data file
  std::string data_file_path;
  std::uint64_t data_file_bytes = 0;
  std::int64_t data_file_records = 0;
  std::int64_t scans = 0;         // scans of the current (or last) recording
  std::int64_t missed_scans = 0;  // of those, taken more than two intervals late
  std::int64_t stale_scans = 0;   // of those, reading an instrument's latest sample again
  std::int64_t marks = 0;         // placed in the current (or last) recording, by key or page
  float elapsed = 0.0f;
  std::array<std::optional<float>, 2> millivolts{};
  std::optional<events::RecordingEnd> end;  // how the last recording ended
  std::optional<events::RecordingEnd> program_end;  // how the program ended, once it has, when told

  std::optional<events::MeterReading> reading;  // the meter's latest readout line
  // Every alarm is off when a recording starts, and told as it changes.
  std::vector<WatchedAlarm> alarms;

  // Events the server could not take since the program started: it fell
  // behind by the whole handoff.
  std::uint64_t events_lost = 0;
  // Requests whose login was wrong, and those with a login refused unread
  // while their address was held for wrong logins.
  std::uint64_t failed_logins = 0;
  std::uint64_t held_logins = 0;
  // The shipper's, as it was at the last /status or /metrics; none without one.
  std::optional<ship::ShipStatus> ship;

  bool has_data_file() const { return !data_file_path.empty(); }

  // Takes one event into the state.
  void apply(const events::ProgramEvent& event);
};

}  // namespace outlets::web
