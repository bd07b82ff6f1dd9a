/*
 * Writes the selected records of the recordings as CSV, to a stream or to a file. Rows are built
 * up in one string, which is written out whenever it reaches flush_bytes and once more at the end.
 * When writing the file fails, the partial file is removed and an error is thrown.
 */
#include "chartview/csv_export.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "chartview/view.h"

namespace chartview {

namespace {

// 1 MiB: the row text is written out and cleared at this size, so memory stays bounded for long
// recordings.
constexpr std::size_t flush_bytes = std::size_t{1} << 20;

bool selected(const Selection& selection, std::size_t index) {
  // The index counts from 0 and the chosen recording from 1, so recording 1 matches index 0; with
  // no recording chosen, every index is selected.
  return !selection.recording || *selection.recording == index + 1;
}

// Plain decimals, never an exponent: room for the widest double.
template <typename Number>
void append_number(std::string& text, Number value) {
  char digits[400];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  text.append(digits, result.ptr);
}

// The overload for recording numbers: a size_t has at most 20 decimal digits, which fits in 24
// characters.
void append_number(std::string& text, std::size_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

RecordRange selected_records(const Recording& recording, const Selection& selection) {
  RecordRange range{0, recording.size()};
  if (selection.from) range.first = first_record_from(recording, *selection.from);
  if (selection.to) {
    // upper_bound needs the times in ascending order and finds the first one later than --to, so a
    // record at exactly --to is kept.
    const auto after = std::upper_bound(recording.time.begin(), recording.time.end(), *selection.to);
    // max keeps last no earlier than first, so a --to before --from gives an empty range rather
    // than a reversed one.
    range.last = std::max(range.first, static_cast<std::size_t>(after - recording.time.begin()));
  }
  return range;
}

}  // namespace

void write_csv(std::ostream& out, const Recordings& recordings, const Selection& selection) {
  int columns = 1;
  for (std::size_t i = 0; i < recordings.count(); ++i) {
    // A second channel column appears when any selected recording has two channels.
    if (selected(selection, i) && recordings[i].channels == 2) columns = 2;
  }
  std::string text = columns == 2 ? "recording,time_s,ch0_mV,ch1_mV\n" : "recording,time_s,ch0_mV\n";
  for (std::size_t r = 0; r < recordings.count(); ++r) {
    if (!selected(selection, r)) continue;
    const Recording& recording = recordings[r];
    const RecordRange range = selected_records(recording, selection);
    for (std::size_t i = range.first; i < range.last; ++i) {
      append_number(text, r + 1);
      text += ',';
      append_number(text, recording.time[i]);
      for (int channel = 0; channel < columns; ++channel) {
        text += ',';
        // A one-channel recording leaves the second field empty when there are two columns, e.g.
        // "1,0.5,12.3,".
        if (channel < recording.channels) append_number(text, recording.reading[channel][i]);
      }
      text += '\n';
      if (text.size() >= flush_bytes) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        text.clear();
      }
    }
  }
  // Writes whatever is left, at least the header line, even when no record is selected.
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void write_csv_file(const std::string& path, const Recordings& recordings, const Selection& selection) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
      write_csv(out, recordings, selection);
      out.close();
    }
    // The stream's state after close tells whether the open, every write and the close all
    // succeeded; any failure falls through to removing the partial file and throwing.
    if (out) return;
  }
  std::remove(path.c_str());
  throw std::runtime_error("cannot write " + path);
}

}  // namespace chartview
