/*
 * Builds the CSV export. The constructor makes one part per selected recording, holding its record
 * range, start time, marks and channel meanings; it splits a part where a meaning changes, joins
 * all parts' column names into one header and maps each part's data columns onto it. next_piece
 * gives the header once, then walks each part through its recording's blocks in order, and
 * write_block reads a block again and writes the rows that fall in the part's range. write_csv
 * hands the pieces to a sink and reports progress after each.
 */
#include "record_index/csv_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <stdexcept>
#include <string>

#include "chart/chart_units.h"
#include "quantities/channel_meaning.h"
#include "event_lines/wall_time.h"

namespace record_index {

namespace {

constexpr std::size_t flush_bytes = std::size_t{1} << 20;

bool selected(const Selection& selection, std::size_t index) {
  // The selection counts recordings from 1, the index from 0.
  return !selection.recording || *selection.recording == index + 1;
}

// Plain decimals, never an exponent: room for the widest double.
template <typename Number>
void append_number(std::string& text, Number value) {
  char digits[400];
  // Fixed format without a precision gives the shortest digits that read back as the same value; a
  // float reading gets a float's digits, not a double's.
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  text.append(digits, result.ptr);
}

// Taken over the template for size_t arguments, since integers take no chars_format; 24 characters
// hold any 64-bit number.
void append_number(std::string& text, std::size_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

RecordRange selected_records(const Recording& recording, const Selection& selection) {
  RecordRange range{0, recording.size()};
  if (selection.from) range.first = recording.first_record_from(*selection.from);
  // Kept at or above first, so a `to` before `from` gives an empty range, never a reversed one.
  if (selection.to) range.last = std::max(range.first, recording.first_record_after(*selection.to));
  return range;
}

// The marks by the record they follow, numbered from 0 in the recording; a
// mark before the first record goes with it. Each is its number, and its
// note after a colon when it has one.
std::map<std::size_t, std::string> marks_by_record(const RecordingEvents& events) {
  std::map<std::size_t, std::string> marks;
  for (const MarkEvent& mark : events.marks) {
    // A mark placed after n records follows record n - 1: records = 5 goes to record 4, and 0 or
    // less goes to record 0.
    const auto record = static_cast<std::size_t>(std::max<std::int64_t>(mark.place.records, 1) - 1);
    std::string& text = marks[record];
    // Several marks after one record share a cell: "3 4: note".
    if (!text.empty()) text += ' ';
    text += std::to_string(mark.number);
    if (!mark.note.empty()) text += ": " + mark.note;
  }
  // Quoted only after joining, since a note may hold a comma or a quote.
  for (auto& [record, text] : marks) text = csv_field(text);
  return marks;
}

}  // namespace

std::string csv_field(const std::string& text) {
  // For example a,b becomes "a,b", and say "hi" becomes "say ""hi""".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

CsvExport::CsvExport(const Recordings& recordings, const Selection& selection, const EventsLog* events)
    : with_events_(events != nullptr) {
  for (std::size_t r = 0; r < recordings.count(); ++r) {
    if (!selected(selection, r)) continue;
    const Recording& recording = recordings[r];
    Part& part = parts_.emplace_back();
    part.recording = r;
    part.range = selected_records(recording, selection);
    total_ += part.range.size();
    // With no events for the recording, the part's start and marks stay empty and its wall_time
    // and mark cells are left blank.
    const RecordingEvents* told = events_of(events, recording);
    if (told) {
      part.start = told->start;
      part.marks = marks_by_record(*told);
    }
    part.meanings = column_meanings(recording, told);
    // Must follow the emplace above, since the split works on parts_.back().
    if (told) split_at_meaning_changes(recording, *told);
  }
  // Runs after every part exists, so the header holds all parts' names; take_columns then looks
  // each name up in it.
  name_reading_columns(recordings);
  for (Part& part : parts_) take_columns(recordings[part.recording], part);
}

// A channel that began to measure something else mid-recording: the
// records from the change on are a part of their own, in the columns of the
// new meaning, so that no column mixes two meanings.
void CsvExport::split_at_meaning_changes(const Recording& recording, const RecordingEvents& told) {
  for (const MeaningChangeEvent& change : told.meaning_changes) {
    const std::optional<std::size_t> found = data_column(recording, told, change.channel);
    if (!found) continue;
    const std::size_t column = *found;
    // A negative place is taken as 0.
    const auto at = static_cast<std::size_t>(std::max<std::int64_t>(change.place.records, 0));
    Part& before = parts_.back();
    // A change at or past the part's end leaves it as it is.
    if (at >= before.range.last) continue;
    // A change at or before the part's start gives the whole part the new meaning instead of
    // leaving an empty part.
    if (at <= before.range.first) {
      before.meanings[column] = change.meaning;
      continue;
    }
    // For example range 0..1000 with a change at 400 gives 0..400 in the old meaning and 400..1000
    // in the new one; later changes then act on the newer part.
    Part after = before;
    before.range.last = at;
    after.range.first = at;
    after.meanings[column] = change.meaning;
    parts_.push_back(std::move(after));
  }
}

void CsvExport::name_reading_columns(const Recordings& recordings) {
  std::array<std::vector<std::string>, 2> by_channel;
  for (Part& part : parts_) {
    for (int column = 0; column < recordings[part.recording].channels; ++column) {
      for (const std::string& name : quantities::csv_columns(column, part.meanings[std::size_t(column)])) {
        std::vector<std::string>& names = by_channel[std::size_t(column)];
        // Each name is kept once, in the order it is first seen.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
    }
  }
  // The header always holds at least one reading column.
  if (by_channel[0].empty()) by_channel[0].push_back("ch0_mV");  // a selection of no recording
  // All of channel 0's names come before channel 1's.
  for (const auto& names : by_channel) reading_columns_.insert(reading_columns_.end(), names.begin(), names.end());
}

void CsvExport::take_columns(const Recording& recording, Part& part) {
  // Header columns this part has no source for stay empty in its rows.
  part.sources.assign(reading_columns_.size(), std::nullopt);
  for (int column = 0; column < recording.channels; ++column) {
    const std::vector<std::string> names = quantities::csv_columns(column, part.meanings[std::size_t(column)]);
    for (std::size_t k = 0; k < names.size(); ++k) {
      const auto at = std::find(reading_columns_.begin(), reading_columns_.end(), names[k]);
      // Every name was added by name_reading_columns, so find finds it; names after a channel's
      // first are the scaled values.
      part.sources[std::size_t(at - reading_columns_.begin())] = Source{column, k > 0};
    }
  }
}

double CsvExport::share_done() const {
  // An empty selection counts as finished.
  return total_ == 0 ? 1.0 : static_cast<double>(done_) / static_cast<double>(total_);
}

bool CsvExport::next_piece(const Recordings& recordings, std::string& text, std::size_t piece_bytes) {
  // The first call gives the header alone.
  if (!header_given_) {
    text += "recording,time_s";
    for (const std::string& name : reading_columns_) text += "," + name;
    text += with_events_ ? ",wall_time,mark\n" : "\n";
    header_given_ = true;
    return true;
  }
  const std::size_t start_size = text.size();
  // The size is checked only between blocks, so a piece may exceed piece_bytes by one block's
  // rows.
  while (part_ < parts_.size() && text.size() - start_size < piece_bytes) {
    const Part& part = parts_[part_];
    const Recording& recording = recordings[part.recording];
    // Blocks before the range are still visited and write nothing; the first block starting at or
    // past range.last ends the part.
    if (block_ < recording.blocks().size() && recording.blocks()[block_].first < part.range.last) {
      write_block(recording, part, text);
      ++block_;
    } else {
      ++part_;
      // The next part starts again from its recording's first block, even when it is a piece split
      // from the same recording.
      block_ = 0;
    }
  }
  // False only once all parts are done and nothing was added.
  return text.size() > start_size;
}

void CsvExport::write_block(const Recording& recording, const Part& part, std::string& text) {
  const Block& block = recording.blocks()[block_];
  const std::size_t first = std::max<std::size_t>(part.range.first, block.first);
  // The rows written are the block's records that fall inside the part's range.
  const std::size_t last = std::min<std::size_t>(part.range.last, block.first + block.count);
  if (first >= last) return;
  if (!recording.read_records(block, records_)) {
    throw std::runtime_error("the data file changed while it was read: the export would not be whole");
  }
  for (std::size_t i = first - block.first; i < last - block.first; ++i) {
    append_number(text, part.recording + 1);
    text += ',';
    append_number(text, records_.time[i]);
    for (const std::optional<Source>& source : part.sources) {
      text += ',';
      if (!source) continue;
      const float recorded = records_.reading[source->column][i];
      // An overload has no number: its cell stays empty.
      if (quantities::is_overload(recorded)) continue;
      append_number(text, source->scaled ? chart::shown_number(part.meanings[std::size_t(source->column)], recorded) : recorded);
    }
    if (with_events_) {
      text += ',';
      if (part.start) text += event_lines::wall_time_text(*part.start, records_.time[i]);
      text += ',';
      // Marks are keyed by record number in the recording, so the index within the block is added
      // to the block's first.
      if (const auto mark = part.marks.find(block.first + i); mark != part.marks.end()) text += mark->second;
    }
    text += '\n';
  }
  // done_ counts rows written, against total_ for share_done.
  done_ += last - first;
}

void write_csv(console::ByteSink& out, const Recordings& recordings, const Selection& selection, LongWork& work,
               const EventsLog* events) {
  CsvExport csv(recordings, selection, events);
  std::string text;
  // Each piece is written and cleared before the next, so at most about one piece of text is held
  // at a time.
  while (csv.next_piece(recordings, text, flush_bytes)) {
    out.write(text);
    text.clear();
    work.step(csv.share_done());
  }
}

}  // namespace record_index
