#include "outlets/events_file/events_file_writer.h"

#include <utility>

#include "chart/data_record.h"
#include "console/cp437.h"
#include "console/fault.h"
#include "event_lines/line_text.h"
#include "event_lines/wall_time.h"
#include "outlets/events_file/previous_recording.h"

namespace outlets {
namespace {

// A run of late scans is written by the time it spans this much of the
// recording, so that a recording that stays behind still reports it.
constexpr float longest_missed_run_seconds = 60.0f;

// The elapsed time of the last whole record among the data file's first
// bytes; none when its last line is no record.
std::optional<double> last_record_elapsed(console::FileSystem& files, const std::string& path, std::uint64_t bytes) {
  constexpr std::uint64_t longest_record = 256;
  if (bytes == 0) return std::nullopt;
  const std::unique_ptr<console::HostFile> file = files.open_for_update(path);
  const std::uint64_t start = bytes > longest_record ? bytes - longest_record : 0;
  std::string tail(static_cast<std::size_t>(bytes - start), '\0');
  tail.resize(file->read_at(start, reinterpret_cast<std::uint8_t*>(tail.data()), tail.size()));
  if (tail.empty() || tail.back() != '\n') return std::nullopt;
  tail.pop_back();
  const std::size_t line_feed = tail.rfind('\n');
  const std::optional<chart::DataRecord> record =
      chart::record_of_line(line_feed == std::string::npos ? tail : tail.substr(line_feed + 1));
  if (!record) return std::nullopt;
  return record->elapsed;
}

}  // namespace

EventsFileWriter::EventsFileWriter(console::FileSystem& files, console::Clock& clock, UtcOffset utc_offset,
                                   event_lines::MachineFacts machine, EndWatch end_watch)
    : files_(files),
      clock_(clock),
      utc_offset_(std::move(utc_offset)),
      machine_(std::move(machine)),
      end_watch_(std::move(end_watch)) {}

event_lines::WallTime EventsFileWriter::wall_time_now() {
  const console::DateTime t = clock_.now();
  return event_lines::wall_time_of(t, utc_offset_(t));
}

event_lines::Moment EventsFileWriter::now(float elapsed, std::int64_t record) {
  return {event_lines::wall_time_text(wall_time_now()), elapsed, record};
}

// Held until the data file's earlier records are counted.
void EventsFileWriter::write(event_lines::EventLine line) {
  if (!records_before_) {
    held_.push_back(std::move(line));
    return;
  }
  std::visit([this](auto& event) { event.at.record += *records_before_; }, line);
  if (auto* missed = std::get_if<event_lines::Missed>(&line)) missed->last_record += *records_before_;
  lines_->append(event_lines::line_text(line));
}

void EventsFileWriter::tell(const events::ProgramEvent& event) {
  if (lines_ && !records_before_) {
    if (const std::optional<std::int64_t> counted = earlier_records_->counted()) write_held(*counted);
  }
  std::visit([this](const auto& e) { on(e); }, event);
}

// The records the data file held before the recording are counted on from
// here; until they are known the recording's lines are held, counted from
// the recording's start.
void EventsFileWriter::on(const events::RecordingStart& start) {
  close();
  if (start.data_file_path.empty() || !files_.is_regular_file(start.data_file_path)) return;
  records_ = 0;
  data_file_bytes_ = start.data_file_bytes_before;
  elapsed_ = 0.0f;
  // Synced on the file system's clock, as the data file is.
  const std::string path = event_lines::events_file_path(start.data_file_path);
  lines_ = std::make_unique<AppendedLines>(files_.open_for_update(path),
                                           [&files = files_] { return files.monotonic_seconds(); });
  previous_ = {lines_->last_line(), last_record_elapsed(files_, start.data_file_path, start.data_file_bytes_before),
               event_lines::utc_seconds(wall_time_now())};
  const std::optional<std::int64_t> told = records_told_by_end(previous_.last_line, start.data_file_bytes_before);
  if (!told) {
    earlier_records_ = std::make_unique<EarlierRecords>(files_.open_for_update(start.data_file_path),
                                                        start.data_file_bytes_before, end_watch_);
  }
  write(event_lines::Start{.at = now(0.0f, 0),
                           .format = event_lines::newest_format,
                           .machine = machine_,
                           .settings = start.settings,
                           .data_file = console::cp437_text_to_utf8(start.data_file_name),
                           .data_file_bytes_before = start.data_file_bytes_before,
                           .unclean_gap = std::nullopt});
  if (const std::optional<std::int64_t> counted = told ? told : earlier_records_->counted()) write_held(*counted);
}

// The held lines, their records counted from the data file's start; the
// start line tells how the recording before it ended, which the count
// shows.
void EventsFileWriter::write_held(std::int64_t records_before) {
  records_before_ = records_before;
  std::get<event_lines::Start>(held_.front()).unclean_gap =
      unclean_gap(previous_.last_line, records_before, previous_.last_record_elapsed, previous_.utc_seconds);
  for (const event_lines::EventLine& line : std::exchange(held_, {})) write(line);
}

void EventsFileWriter::on(const events::ChartRestart& restart) {
  if (!lines_) return;
  write_missed_run();
  write(event_lines::Restart{now(elapsed_, records_), restart.settings});
}

void EventsFileWriter::on(const events::Scan& scan) {
  if (!lines_) return;
  records_ = scan.data_file_records;
  data_file_bytes_ = scan.data_file_bytes;
  elapsed_ = scan.elapsed;
  if (scan.missed) {
    note_late_scan();
  } else {
    write_missed_run();
  }
  lines_->sync_if_due();
}

void EventsFileWriter::note_late_scan() {
  if (!missed_) missed_ = event_lines::Missed{now(elapsed_, records_)};
  ++missed_->scans;
  missed_->last_record = records_;
  missed_->last_elapsed = elapsed_;
  if (elapsed_ - static_cast<float>(missed_->at.elapsed) >= longest_missed_run_seconds) write_missed_run();
}

void EventsFileWriter::write_missed_run() {
  if (!missed_) return;
  write(*std::exchange(missed_, std::nullopt));
}

void EventsFileWriter::on(const events::Mark& mark) {
  if (!lines_) return;
  write_missed_run();
  write(event_lines::MarkPlaced{now(mark.elapsed, records_), mark.number, mark.scan, mark.note});
}

void EventsFileWriter::on(const events::AlarmChange& change) {
  if (!lines_) return;
  write_missed_run();
  write(event_lines::AlarmChanged{now(change.elapsed, records_), change});
}

void EventsFileWriter::on(const events::MeaningChange& change) {
  if (!lines_) return;
  write_missed_run();
  write(event_lines::MeaningChanged{now(change.elapsed, records_), change.channel, change.scan, change.meaning});
}

// Told while the program ends, also through a fault of this very file: a
// line that cannot be written then is given up, and the file closed. The
// count of the earlier records is waited for only here, when the recording
// is over, and a termination signal ends that wait with the lines unwritten.
void EventsFileWriter::on(const events::RecordingEnd& end) {
  if (!lines_) return;
  const event_lines::Ended ended{now(elapsed_, records_), end.cause,
                                 end.cause == events::EndCause::fault ? end.fault_message : std::string(),
                                 data_file_bytes_};
  try {
    if (!records_before_) {
      const std::optional<std::int64_t> counted = earlier_records_->wait();
      if (!counted) {
        close();
        return;
      }
      write_held(*counted);
    }
    write_missed_run();
    write(ended);
    lines_->sync();
  } catch (const console::Fault&) {
    // The fault that ends the program is already being reported.
  }
  close();
}

void EventsFileWriter::close() {
  lines_.reset();
  earlier_records_.reset();
  records_before_.reset();
  held_.clear();
  missed_.reset();
}

}  // namespace outlets
