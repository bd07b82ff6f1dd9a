// Processor use of the programs run headless on the real clock: a chart
// recording at the start-up rate of 10 scans per second, and the meter,
// which measures without pause; and the same recording drawn as a text chart
// in a terminal (a tmux pane).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "bench/headless_run.h"
#include "tests/desktop.h"
#include "tests/tmux_pane.h"

namespace {

using namespace std::chrono_literals;

#ifdef CHARTREC_BINARY

constexpr double measured_seconds = 10.0;

// Start-up settings, no data file; the first dump is taken once the
// calibration is surely over, and the scans from there to the final dump
// are those of the measured wait.
const std::string recorder_keys = "{Enter}{Enter}{wait 2}{dump early}{wait 10}";

void RecorderCpuAt10Hz(benchmark::State& state) {
  for (auto _ : state) {
    const auto figures = bench_support::measure_recording(CHARTREC_BINARY, recorder_keys, measured_seconds);
    if (!figures) {
      state.SkipWithError("the recording did not run its course");
      break;
    }
    state.counters["cpu_cores"] = figures->cpu_cores;
    state.counters["scans_per_second"] = figures->scans_per_second;
  }
}
BENCHMARK(RecorderCpuAt10Hz)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The scan count on row 29 of the chart, "SCAN #" and the count.
std::optional<long> scan_count_in(const TmuxPane::Rows& rows) {
  if (rows.size() < 29 || !rows[28].starts_with("SCAN #")) return std::nullopt;
  try {
    return std::stol(rows[28].substr(6, 12));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::uintmax_t size_of(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// The recording's sine sweeps the whole chart height, so that the trace
// changes cells at every scan; what the terminal receives is counted.
void TerminalTextChartCpuAt10Hz(benchmark::State& state) {
  for (auto _ : state) {
    if (!desktop::program_on_path("tmux")) {
      state.SkipWithError("tmux is not installed");
      break;
    }
    TempDir folder;
    const std::string sent = folder.path("sent");
    TmuxPane pane("exec " + std::string(CHARTREC_BINARY) + " --display=terminal --chart=text --sim=ch0=sine:4.5:0.1",
                  80, 30);
    const bool recording =
        pane.wait_for([](const TmuxPane::Rows& r) { return r.size() > 5 && r[5].find("CONFIGURATION") != std::string::npos; }) &&
        pane.send_keys({"Enter"}) && pane.wait_for([](const TmuxPane::Rows& r) {
          for (const std::string& row : r) {
            if (row.find("disk file") != std::string::npos) return true;
          }
          return false;
        }) &&
        pane.send_keys({"Enter"}) && pane.wait_for([](const TmuxPane::Rows& r) { return scan_count_in(r) >= 20; });
    const std::string pid = pane.format("#{pane_pid}");
    pane.pipe_output_to(sent);
    const auto cpu_before = bench_support::cpu_seconds_of(pid);
    const auto scans_before = scan_count_in(pane.rows());
    const std::uintmax_t bytes_before = size_of(sent);
    std::this_thread::sleep_for(std::chrono::duration<double>(measured_seconds));
    const auto cpu_after = bench_support::cpu_seconds_of(pid);
    const auto scans_after = scan_count_in(pane.rows());
    const std::uintmax_t bytes_after = size_of(sent);
    if (!recording || !cpu_before || !cpu_after || !scans_before || !scans_after || *scans_after <= *scans_before) {
      state.SkipWithError("the recording did not run its course");
      break;
    }
    const double scans = double(*scans_after - *scans_before);
    state.counters["cpu_cores"] = (*cpu_after - *cpu_before) / measured_seconds;
    state.counters["scans_per_second"] = scans / measured_seconds;
    state.counters["terminal_bytes_per_scan"] = double(bytes_after - bytes_before) / scans;
  }
}
BENCHMARK(TerminalTextChartCpuAt10Hz)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

#endif

#ifdef VOLTMON_BINARY

void MeterCpu(benchmark::State& state) {
  for (auto _ : state) {
    TempDir folder;
    const auto run = bench_support::run_headless(VOLTMON_BINARY, "y{wait 5}", folder, 60s);
    if (!run.exit_status) {
      state.SkipWithError("the meter did not end");
      break;
    }
    state.counters["cpu_cores"] = run.cpu_seconds / run.wall_seconds;
  }
}
BENCHMARK(MeterCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

#endif

}  // namespace
