#include "record_index/csv_export.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>
#include <string>

#include "event_lines/wall_time.h"

namespace record_index {

namespace {

constexpr std::size_t flush_bytes = std::size_t{1} << 20;

bool selected(const Selection& selection, std::size_t index) {
  return !selection.recording || *selection.recording == index + 1;
}

// Plain decimals, never an exponent: room for the widest double.
template <typename Number>
void append_number(std::string& text, Number value) {
  char digits[400];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  text.append(digits, result.ptr);
}

void append_number(std::string& text, std::size_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

RecordRange selected_records(const Recording& recording, const Selection& selection) {
  RecordRange range{0, recording.size()};
  if (selection.from) range.first = recording.first_record_from(*selection.from);
  if (selection.to) range.last = std::max(range.first, recording.first_record_after(*selection.to));
  return range;
}

// The marks by the record they follow, numbered from 0 in the recording; a
// mark before the first record goes with it.
std::map<std::size_t, std::string> marks_by_record(const RecordingEvents& events) {
  std::map<std::size_t, std::string> marks;
  for (const MarkEvent& mark : events.marks) {
    const auto record = static_cast<std::size_t>(std::max<std::int64_t>(mark.place.records, 1) - 1);
    std::string& text = marks[record];
    if (!text.empty()) text += ' ';
    text += std::to_string(mark.number);
  }
  return marks;
}

// Writes the CSV text of the selected records, block by block.
class CsvWriter {
 public:
  CsvWriter(console::ByteSink& out, int columns, std::size_t total, LongWork& work, const EventsLog* events)
      : out_(out), columns_(columns), total_(total), work_(work), events_(events) {}

  void write_recording(const Recording& recording, std::size_t number, RecordRange range) {
    told_ = events_of(events_, recording);
    marks_ = told_ ? marks_by_record(*told_) : std::map<std::size_t, std::string>();
    for (const Block& block : recording.blocks()) {
      const std::size_t first = std::max<std::size_t>(range.first, block.first);
      const std::size_t last = std::min<std::size_t>(range.last, block.first + block.count);
      if (first >= last) continue;
      if (!recording.read_records(block, records_)) {
        throw std::runtime_error("the data file changed while it was read: the export would not be whole");
      }
      for (std::size_t i = first - block.first; i < last - block.first; ++i) {
        write_record(recording, number, i);
        if (events_) write_events(block.first + i, records_.time[i]);
        text_ += '\n';
      }
      done_ += last - first;
      if (text_.size() >= flush_bytes) flush();
    }
  }

  void flush() {
    out_.write(text_);
    text_.clear();
    work_.step(total_ == 0 ? 1.0 : static_cast<double>(done_) / static_cast<double>(total_));
  }

  std::string& text() { return text_; }

 private:
  void write_record(const Recording& recording, std::size_t number, std::size_t i) {
    append_number(text_, number);
    text_ += ',';
    append_number(text_, records_.time[i]);
    for (int channel = 0; channel < columns_; ++channel) {
      text_ += ',';
      if (channel < recording.channels) append_number(text_, records_.reading[channel][i]);
    }
  }

  void write_events(std::size_t record, double time) {
    text_ += ',';
    if (told_) text_ += event_lines::wall_time_text(told_->start, time);
    text_ += ',';
    if (const auto mark = marks_.find(record); mark != marks_.end()) text_ += mark->second;
  }

  console::ByteSink& out_;
  int columns_;
  std::size_t total_;
  LongWork& work_;
  std::string text_;
  BlockRecords records_;
  std::size_t done_ = 0;
  const EventsLog* events_;
  const RecordingEvents* told_ = nullptr;
  std::map<std::size_t, std::string> marks_;
};

}  // namespace

void write_csv(console::ByteSink& out, const Recordings& recordings, const Selection& selection, LongWork& work,
               const EventsLog* events) {
  int columns = 1;
  std::size_t total = 0;
  for (std::size_t i = 0; i < recordings.count(); ++i) {
    if (!selected(selection, i)) continue;
    if (recordings[i].channels == 2) columns = 2;
    total += selected_records(recordings[i], selection).size();
  }
  CsvWriter writer(out, columns, total, work, events);
  writer.text() = columns == 2 ? "recording,time_s,ch0_mV,ch1_mV" : "recording,time_s,ch0_mV";
  writer.text() += events ? ",wall_time,mark\n" : "\n";
  for (std::size_t r = 0; r < recordings.count(); ++r) {
    if (selected(selection, r)) writer.write_recording(recordings[r], r + 1, selected_records(recordings[r], selection));
  }
  writer.flush();
}

}  // namespace record_index
