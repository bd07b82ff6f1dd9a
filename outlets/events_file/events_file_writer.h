#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/file_system.h"
#include "console/host_interface.h"
#include "events/program_events.h"
#include "event_lines/event_line.h"
#include "outlets/events_file/appended_lines.h"

namespace outlets {

// Writes what happens during each recording into NAME.events beside the
// data file NAME: one JSON line per event, appended whole, made durable
// as the data file's lines are. A recording without a data file, or with
// one that is not a regular file (a device), has no events file.
//
// Late scans one after the other are one "missed" event, written when the
// run ends: at the next scan on time, before any other event, or once the
// run has lasted a minute of the recording.
//
// A file that cannot be opened or written is a fault, as for the data file.
class EventsFileWriter : public events::ProgramEvents {
 public:
  EventsFileWriter(console::FileSystem& files, console::Clock& clock, event_lines::MachineFacts machine);

  void tell(const events::ProgramEvent& event) override;

  // While a recording's events are being written.
  bool takes_marks() const override { return lines_ != nullptr; }

 private:
  void on(const events::RecordingStart& start);
  void on(const events::ChartRestart& restart);
  void on(const events::Scan& scan);
  void on(const events::Mark& mark);
  void on(const events::AlarmChange& change);
  void on(const events::RecordingEnd& end);
  void on(const auto&) {}
  event_lines::Moment now(float elapsed, std::int64_t record);
  void write(const event_lines::EventLine& line);
  void note_late_scan();
  void write_missed_run();

  console::FileSystem& files_;
  console::Clock& clock_;
  event_lines::MachineFacts machine_;
  std::unique_ptr<AppendedLines> lines_;
  // The data file's whole records before this recording and with it, and
  // the elapsed time of the last one.
  std::int64_t records_before_ = 0;
  std::int64_t records_ = 0;
  float elapsed_ = 0.0f;
  std::optional<event_lines::Missed> missed_;
};

}  // namespace outlets
