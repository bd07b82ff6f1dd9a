#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "chartview/recordings.h"

namespace chartview {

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
// millivolts, each number in the fewest digits that give it back.
void write_csv(std::ostream& out, const Recordings& recordings, const Selection& selection);

// The same into a file; a file that cannot be written whole is removed and
// the failure thrown as std::runtime_error.
void write_csv_file(const std::string& path, const Recordings& recordings, const Selection& selection);

}  // namespace chartview
