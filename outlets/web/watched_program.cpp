/*
 * Keeps the page's picture of the program up to date. apply visits each event's alternative and
 * folds it into WatchedProgram's fields, and new_run_id gives each start of the program its own
 * id. A RecordingStart resets the per-recording counts, the file's counts and the alarms, so the
 * Scan, Mark and AlarmChange events after it count only that recording. Event types not matched
 * here leave the state as it was.
 */
#include "outlets/web/watched_program.h"

#include <cstdio>
#include <random>
#include <type_traits>

namespace outlets::web {

std::string new_run_id() {
  std::random_device source;
  // std::random_device yields unsigned int; where that is 32 bits wide, two draws shifted together
  // fill the 64 bits.
  const std::uint64_t id = (std::uint64_t(source()) << 32) | source();
  char text[17];
  // Sixteen zero-padded hex digits and the NUL fill text exactly: 0x1f gives "000000000000001f".
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
  return text;
}

void WatchedProgram::apply(const events::ProgramEvent& event) {
  std::visit(
      [this](const auto& e) {
        using Event = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<Event, events::ProgramState>) {
          state = e;
        } else if constexpr (std::is_same_v<Event, events::PauseChange>) {
          paused = e.paused;
        } else if constexpr (std::is_same_v<Event, events::RecordingStart>) {
          ++recordings;
          settings = e.settings;
          data_file_name = e.data_file_name;
          data_file_path = e.data_file_path;
          // The byte count starts from the file's size before this recording, while records start
          // from zero.
          data_file_bytes = e.data_file_bytes_before;
          data_file_records = 0;
          scans = 0;
          missed_scans = 0;
          stale_scans = 0;
          marks = 0;
          elapsed = 0.0f;
          millivolts = {};
          end.reset();
          // Alarms are kept but all turned off; AlarmChange events turn them on again as told.
          for (WatchedAlarm& alarm : alarms) alarm.active = false;
        } else if constexpr (std::is_same_v<Event, events::ChartRestart>) {
          settings = e.settings;
        } else if constexpr (std::is_same_v<Event, events::MeaningChange>) {
          // A meter turned to another range: the channel means this from here on.
          if (settings && e.channel >= 0 && e.channel < static_cast<int>(settings->meanings.size())) {
            settings->meanings[static_cast<std::size_t>(e.channel)] = e.meaning;
          }
        } else if constexpr (std::is_same_v<Event, events::Scan>) {
          // scans takes the scan's own number rather than counting, so scans that never arrived
          // here still show in it.
          scans = e.number;
          if (e.missed) ++missed_scans;
          if (e.stale) ++stale_scans;
          elapsed = e.elapsed;
          millivolts = e.millivolts;
          // The file's counts move only while a data file is followed; without one they keep the
          // values set at the start.
          if (has_data_file()) {
            data_file_bytes = e.data_file_bytes;
            data_file_records = e.data_file_records;
          }
        } else if constexpr (std::is_same_v<Event, events::Mark>) {
          ++marks;
        } else if constexpr (std::is_same_v<Event, events::AlarmChange>) {
          for (WatchedAlarm& alarm : alarms) {
            const events::AlarmRule& r = alarm.rule;
            // Rules match on channel, kind and threshold together, and every matching rule takes
            // the change, duplicates included.
            if (r.channel == e.channel && r.kind == e.kind && r.threshold_millivolts == e.threshold_millivolts) {
              alarm.active = e.active;
            }
          }
        } else if constexpr (std::is_same_v<Event, events::RecordingEnd>) {
          end = e;
        } else if constexpr (std::is_same_v<Event, events::MeterReading>) {
          reading = e;
        }
      },
      event);
}

}  // namespace outlets::web
