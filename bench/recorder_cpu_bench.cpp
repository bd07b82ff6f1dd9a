// Processor use of the programs run headless on the real clock: a chart
// recording at the start-up rate of 10 scans per second, and the meter,
// which measures without pause.
#include <benchmark/benchmark.h>

#include "bench/headless_run.h"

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
