#pragma once

#include <cstddef>
#include <optional>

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

// A CSV file for spreadsheets: the header recording,time_s,ch0_mV (and
// ch1_mV when a recording has two channels), then one line per record with
// its recording's number, its time in seconds and its readings in
// millivolts, each number in the fewest digits that give it back. The
// records are read again from the file a block at a time, and the text
// handed on in pieces, so that the export needs little memory at any size.
// With the data file's events, each record also has its wall_time (ISO 8601,
// its recording's start plus its time) and the mark placed after it, if any;
// a recording the events do not tell of leaves both empty. Throws
// std::runtime_error when the file no longer holds the records indexed.
void write_csv(console::ByteSink& out, const Recordings& recordings, const Selection& selection, LongWork& work,
               const EventsLog* events = nullptr);

}  // namespace record_index
