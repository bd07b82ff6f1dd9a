#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "tests/temp_dir.h"

// A built program run headless on the real clock and the simulated board, as
// a user runs it from a shell, with the processor time it used.
namespace bench_support {

struct HeadlessRun {
  std::optional<int> exit_status;  // none: it did not end within the limit and was killed
  double cpu_seconds = 0.0;        // user + system time of the program
  double wall_seconds = 0.0;       // from its start to its end
};

// Runs the program in the folder with the key script and a final screen dump
// named "final" there.
HeadlessRun run_headless(const std::string& binary, const std::string& keys, const TempDir& folder,
                         std::chrono::seconds limit);

// The chart recorder's scan count on a screen dump of its chart (row 29,
// columns 7-13), or none when the dump holds no chart.
std::optional<long> scan_count_in_dump(const TempDir& folder, const std::string& dump_name);

// A chart recorder run whose key script takes a dump named "early" once the
// recording is under way and lets measured_seconds pass before it ends.
struct RecordingFigures {
  double scans_per_second = 0.0;  // between the "early" and the final dump
  double cpu_cores = 0.0;         // share of one core over the whole run
};
// None when the recording did not run its course.
std::optional<RecordingFigures> measure_recording(const std::string& binary, const std::string& keys,
                                                  double measured_seconds);

// User and system time of a running process so far, in seconds; none when
// it cannot be read.
std::optional<double> cpu_seconds_of(const std::string& pid);

}  // namespace bench_support
