/*
 * Runs a built program headless on the real clock with a key script and a final screen dump,
 * timing it by wall clock and by the processor time of waited-for children. The scan count is read
 * off the text screen dumps it leaves in the folder. measure_recording turns two dumps into a scan
 * rate and a core share. cpu_seconds_of reads a still-running process's time from /proc instead.
 */
#include "bench/headless_run.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include <sstream>
#include <vector>

#include "tests/desktop.h"

namespace bench_support {

namespace {

double seconds_of(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

// Processor time of all the children this process has waited for.
double waited_children_cpu_seconds() {
  rusage usage{};
  // RUSAGE_CHILDREN sums only children that have ended and been waited for, so callers take
  // differences of two readings.
  getrusage(RUSAGE_CHILDREN, &usage);
  return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

HeadlessRun run_headless(const std::string& binary, const std::string& keys, const TempDir& folder,
                         std::chrono::seconds limit) {
  HeadlessRun run;
  // Read before the spawn so that earlier children's time drops out of the difference.
  const double cpu_before = waited_children_cpu_seconds();
  const auto started = std::chrono::steady_clock::now();
  desktop::ChildProcess program(
      {binary, "--display=headless", "--clock=real", "--keys=" + keys, "--screen-dump=final"}, {}, folder.path(""));
  run.exit_status = program.wait(limit);
  run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Only a program that was waited for counts among the children.
  if (run.exit_status) run.cpu_seconds = waited_children_cpu_seconds() - cpu_before;
  return run;
}

std::optional<long> scan_count_in_dump(const TempDir& folder, const std::string& dump_name) {
  constexpr std::size_t chart_rows = 30;
  const std::vector<std::string> rows = lines_of(folder.read(dump_name + ".txt"));
  // A chart dump has exactly 30 lines; the count follows "SCAN #" on index 28, up to seven
  // characters. std::stol reads leading digits, so "  412  " gives 412, and a non-number throws
  // and yields none.
  if (rows.size() != chart_rows || rows[28].compare(0, 6, "SCAN #") != 0) return std::nullopt;
  try {
    return std::stol(rows[28].substr(6, 7));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<RecordingFigures> measure_recording(const std::string& binary, const std::string& keys,
                                                  double measured_seconds) {
  TempDir folder;
  const HeadlessRun run = run_headless(binary, keys, folder, std::chrono::seconds(60));
  const auto early = scan_count_in_dump(folder, "early");
  const auto last = scan_count_in_dump(folder, "final");
  if (!run.exit_status || !early || !last) return std::nullopt;
  // For example, counts 400 and 1000 over 60 s give 10 scans per second; 3 s of processor time
  // over 60 s of wall time gives 0.05 cores.
  return RecordingFigures{static_cast<double>(*last - *early) / measured_seconds, run.cpu_seconds / run.wall_seconds};
}

std::optional<double> cpu_seconds_of(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return std::nullopt;
  // The command name in parentheses may hold spaces, so fields are split after the last ')'. The
  // +2 skips ") ", making the first field number 3. Fields 14 and 15 are user and system time in
  // clock ticks.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double user = 0, system = 0;
  for (int number = 3; fields >> field; ++number) {
    if (number == 14) user = std::stod(field);
    if (number == 15) {
      system = std::stod(field);
      return (user + system) / double(sysconf(_SC_CLK_TCK));
    }
  }
  return std::nullopt;
}

}  // namespace bench_support
