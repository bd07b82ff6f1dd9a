#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/file_system.h"
#include "console/host_interface.h"
#include "events/program_events.h"
#include "event_lines/event_line.h"
#include "event_lines/wall_time.h"
#include "outlets/events_file/appended_lines.h"
#include "outlets/events_file/earlier_records.h"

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
// Each line tells the data file's whole records at its moment. Those the
// file held before the recording are told by the events file's last line
// when it is the `end` of the recording before and the data file is still
// the size that end gives; otherwise they are counted beside the program
// when there are more than a few (EarlierRecords), and until then the
// recording's lines are held, and written at the first event after the
// count, or at the recording's end, which waits for it. A termination
// signal ends that wait: the held lines are then given up, as no count
// can be told.
//
// A file that cannot be opened or written is a fault, as for the data file.
class EventsFileWriter : public events::ProgramEvents {
 public:
  // The offset from UTC of the clock's local date and time, in minutes.
  using UtcOffset = std::function<int(const console::DateTime& local)>;

  EventsFileWriter(console::FileSystem& files, console::Clock& clock, UtcOffset utc_offset,
                   event_lines::MachineFacts machine, EndWatch end_watch = {});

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
  void on(const events::MeaningChange& change);
  // Events the file does not keep; every event is named here, so that a
  // new one is a choice to make.
  void on(events::ProgramState) {}
  void on(const events::PauseChange&) {}
  void on(const events::MeterReading&) {}
  void on(events::LoopTurn) {}
  void on(const events::ProgramEnd&) {}
  event_lines::Moment now(float elapsed, std::int64_t record);
  event_lines::WallTime wall_time_now();
  void write(event_lines::EventLine line);
  void write_held(std::int64_t records_before);
  void close();
  void note_late_scan();
  void write_missed_run();

  console::FileSystem& files_;
  console::Clock& clock_;
  UtcOffset utc_offset_;
  event_lines::MachineFacts machine_;
  EndWatch end_watch_;
  std::unique_ptr<AppendedLines> lines_;
  // The data file's whole records before this recording, while they are
  // counted and once known; the lines held until then.
  std::unique_ptr<EarlierRecords> earlier_records_;
  std::optional<std::int64_t> records_before_;
  std::vector<event_lines::EventLine> held_;
  // What the start line tells of the recording before, once the count is
  // known: the events file's last line, the data file's last record's
  // elapsed time, and the start's moment in UTC seconds.
  struct Previous {
    std::string last_line;
    std::optional<double> last_record_elapsed;
    double utc_seconds = 0.0;
  } previous_;
  // The records this recording has ended in the data file, and the elapsed
  // time of the last one.
  std::int64_t records_ = 0;
  // The data file's size at the last scan (before the first, at the start).
  std::uint64_t data_file_bytes_ = 0;
  float elapsed_ = 0.0f;
  std::optional<event_lines::Missed> missed_;
};

}  // namespace outlets
