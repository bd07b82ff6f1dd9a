#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "record_index/events_log.h"
#include "record_index/long_work.h"
#include "record_index/recordings.h"

namespace record_index {

// Which records go into an export: one recording (numbered from 1) or all,
// and only those from one time to another when given.
struct Selection {
  std::optional<std::size_t> recording;
  std::optional<double> from;
  std::optional<double> to;
};

// A field as CSV keeps it whole: quoted, its quotes doubled, when it holds
// a comma, a quote or a line break.
std::string csv_field(const std::string& text);

// A CSV file for spreadsheets: the header recording,time_s,ch0_mV (and
// ch1_mV when a recording has two channels), then one line per record with
// its recording's number, its time in seconds and its readings in
// millivolts, each number in the fewest digits that give it back. The
// records are read again from the file a block at a time, and the text
// made in pieces, so that the export needs little memory at any size.
// With the data file's events, each record also has its wall_time (ISO 8601,
// its recording's start plus its time) and the mark placed after it, if any;
// a recording the events do not tell of leaves both empty. Where the events
// give a channel a meaning, its columns are the meaning's (ch0_degC for a
// thermometer's numbers; ch0_mV and then ch0_bar, the scaled value in single
// precision, for a scaled channel): the header holds every recording's, by
// channel, and a recording leaves the columns it has not empty.
class CsvExport {
 public:
  // The records selected now; what the events tell of them is taken now.
  CsvExport(const Recordings& recordings, const Selection& selection, const EventsLog* events);

  // Appends the next piece to text: the header first, then the records of
  // whole blocks until it holds at least piece_bytes. Returns false once
  // everything has been given. The recordings are those given at the start,
  // perhaps grown since; throws std::runtime_error when the file no longer
  // holds the records indexed.
  bool next_piece(const Recordings& recordings, std::string& text, std::size_t piece_bytes);
  // The share of the selected records given so far, 0 to 1.
  double share_done() const;

 private:
  // Where a reading column's numbers come from in a recording: its data
  // column, as recorded or as the channel's scaling shows it.
  struct Source {
    int column = 0;
    bool scaled = false;
  };
  // The records selected of one recording, with what its events tell.
  struct Part {
    std::size_t recording = 0;
    RecordRange range;
    std::optional<event_lines::WallTime> start;
    std::map<std::size_t, std::string> marks;  // by the record they follow
    quantities::ChannelMeanings meanings{};     // by data column
    std::vector<std::optional<Source>> sources;  // by reading column of the header
  };

  // The header's reading columns: every selected recording's, channel 0's first.
  void split_at_meaning_changes(const Recording& recording, const RecordingEvents& told);
  void name_reading_columns(const Recordings& recordings);
  void take_columns(const Recording& recording, Part& part);
  void write_block(const Recording& recording, const Part& part, std::string& text);

  std::vector<Part> parts_;
  std::vector<std::string> reading_columns_;
  bool with_events_ = false;
  bool header_given_ = false;
  std::size_t part_ = 0;
  std::size_t block_ = 0;  // the next block of the part's recording
  std::size_t total_ = 0;
  std::size_t done_ = 0;
  BlockRecords records_;
};

// The whole export, handed on in pieces, telling the work how far it has
// got after each; throws std::runtime_error as CsvExport does.
void write_csv(console::ByteSink& out, const Recordings& recordings, const Selection& selection, LongWork& work,
               const EventsLog* events = nullptr);

}  // namespace record_index
