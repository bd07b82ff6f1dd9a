#include "outlets/events_file/events_file_writer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "chart/data_record.h"
#include "console/cp437.h"
#include "console/fault.h"
#include "event_lines/line_text.h"
#include "event_lines/wall_time.h"
#include "outlets/events_file/local_time_offset.h"
#include "outlets/events_file/previous_recording.h"

namespace outlets {
namespace {

// A run of late scans is written by the time it spans this much of the
// recording, so that a recording that stays behind still reports it.
constexpr float longest_missed_run_seconds = 60.0f;

// The whole records (line feeds) among the first bytes of the data file.
std::int64_t records_in(console::FileSystem& files, const std::string& path, std::uint64_t bytes) {
  const std::unique_ptr<console::HostFile> file = files.open_for_update(path);
  std::array<std::uint8_t, 65536> block{};
  std::int64_t records = 0;
  for (std::uint64_t offset = 0; offset < bytes;) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), bytes - offset));
    const std::size_t got = file->read_at(offset, block.data(), wanted);
    if (got == 0) break;
    records += std::count(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got), '\n');
    offset += got;
  }
  return records;
}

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

EventsFileWriter::EventsFileWriter(console::FileSystem& files, console::Clock& clock,
                                   event_lines::MachineFacts machine)
    : files_(files), clock_(clock), machine_(std::move(machine)) {}

event_lines::Moment EventsFileWriter::now(float elapsed, std::int64_t record) {
  const console::DateTime t = clock_.now();
  return {event_lines::wall_time_text(event_lines::wall_time_of(t, local_utc_offset_minutes(t))), elapsed, record};
}

void EventsFileWriter::write(const event_lines::EventLine& line) { lines_->append(event_lines::line_text(line)); }

void EventsFileWriter::tell(const events::ProgramEvent& event) {
  std::visit([this](const auto& e) { on(e); }, event);
}

void EventsFileWriter::on(const events::RecordingStart& start) {
  lines_.reset();
  missed_.reset();
  if (start.data_file_path.empty() || !files_.is_regular_file(start.data_file_path)) return;
  records_before_ = records_ = records_in(files_, start.data_file_path, start.data_file_bytes_before);
  elapsed_ = 0.0f;
  // Synced on the file system's clock, as the data file is.
  const std::string path = event_lines::events_file_path(start.data_file_path);
  lines_ = std::make_unique<AppendedLines>(files_.open_for_update(path),
                                           [&files = files_] { return files.monotonic_seconds(); });
  const console::DateTime t = clock_.now();
  const std::optional<double> gap = unclean_gap(
      lines_->last_line(), records_,
      last_record_elapsed(files_, start.data_file_path, start.data_file_bytes_before),
      event_lines::utc_seconds(event_lines::wall_time_of(t, local_utc_offset_minutes(t))));
  write(event_lines::Start{.at = now(0.0f, records_),
                           .format = event_lines::newest_format,
                           .machine = machine_,
                           .settings = start.settings,
                           .data_file = console::cp437_text_to_utf8(start.data_file_name),
                           .data_file_bytes_before = start.data_file_bytes_before,
                           .unclean_gap = gap});
}

void EventsFileWriter::on(const events::ChartRestart& restart) {
  if (!lines_) return;
  write_missed_run();
  write(event_lines::Restart{now(elapsed_, records_), restart.settings});
}

void EventsFileWriter::on(const events::Scan& scan) {
  if (!lines_) return;
  records_ = records_before_ + scan.data_file_records;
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

// Told while the program ends, also through a fault of this very file: a
// line that cannot be written then is given up, and the file closed.
void EventsFileWriter::on(const events::RecordingEnd& end) {
  if (!lines_) return;
  std::unique_ptr<AppendedLines> lines = std::move(lines_);
  const event_lines::Ended ended{now(elapsed_, records_), std::string(events::end_cause_name(end.cause)),
                                 end.cause == events::EndCause::fault ? end.fault_message : std::string()};
  try {
    if (missed_) lines->append(event_lines::line_text(*std::exchange(missed_, std::nullopt)));
    lines->append(event_lines::line_text(ended));
    lines->sync();
  } catch (const console::Fault&) {
    // The fault that ends the program is already being reported.
  }
}

}  // namespace outlets
