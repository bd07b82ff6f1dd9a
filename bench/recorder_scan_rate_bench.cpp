// The most scans per second the chart recorder sustains on one channel, run
// headless on the real clock: the plot interval is set far below the cost of
// a scan, so it scans as fast as it can.
#include <benchmark/benchmark.h>

#include "bench/headless_run.h"

// Runs once the chart recorder is built.
#ifdef CHARTREC_BINARY

namespace {

constexpr double measured_seconds = 5.0;

// Interval 0.0001 s, averaging 1, no data file. The first dump is taken once
// the calibration is surely over; the scans between it and the final dump
// are those of the measured wait.
const std::string keys = "20.0001{Enter}{Enter}{Enter}{wait 2}{dump early}{wait 5}";

void RecorderMostScansPerSecond(benchmark::State& state) {
  for (auto _ : state) {
    const auto figures = bench_support::measure_recording(CHARTREC_BINARY, keys, measured_seconds);
    if (!figures) {
      state.SkipWithError("the recording did not run its course");
      break;
    }
    state.counters["scans_per_second"] = figures->scans_per_second;
    state.counters["program_cpu_percent"] = 100 * figures->cpu_cores;
  }
}

}  // namespace

BENCHMARK(RecorderMostScansPerSecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

#endif
