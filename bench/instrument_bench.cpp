// An instrument read in place of the board: the processor use of a 10 Hz
// recording from libsigrok's demo device at 100 samples a second (goal: at
// most 1% of a core, the library's own thread included), and the time from
// a sample's arrival in the handoff to the scan that records it (goal: at
// most one scan interval).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/sigrok/sample_handoff.h"
#include "tests/desktop.h"
#include "tests/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#ifdef CHARTREC_BINARY

double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Start-up settings with a data file: ten seconds of recording, then the
// script runs out and ends it.
void InstrumentRecordingCpuAt10Hz(benchmark::State& state) {
  for (auto _ : state) {
    TempDir folder;
    const double cpu_before = children_cpu_seconds();
    const auto started = Clock::now();
    desktop::ChildProcess program({CHARTREC_BINARY, "--display=headless",
                                   "--board=sigrok:demo:analog_channels=1:logic_channels=0:samplerate=100",
                                   "--keys={Enter}demo.dat{Enter}{wait 10}"},
                                  {}, folder.path(""));
    const auto status = program.wait(60s);
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    if (!status) {
      state.SkipWithError("the recording did not end");
      break;
    }
    const std::string data = folder.read("demo.dat");
    state.counters["cpu_cores"] = (children_cpu_seconds() - cpu_before) / wall;
    state.counters["records"] = static_cast<double>(std::count(data.begin(), data.end(), '\n'));
  }
}
BENCHMARK(InstrumentRecordingCpuAt10Hz)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

#endif

// A sampling thread gives a sample every 10 ms, as a device at 100 samples
// a second does; the program takes a scan every 100 ms. Each scan's delay is
// the age of the oldest sample it averages: how long a sample waits to be
// recorded.
void SampleToRecordDelay(benchmark::State& state) {
  constexpr auto sample_interval = 10ms;
  constexpr auto scan_interval = 100ms;
  for (auto _ : state) {
    platform::SampleHandoff handoff([] {});
    std::atomic<bool> running{true};
    std::atomic<std::int64_t> oldest_unread{0};  // arrival in ns since the epoch of Clock, 0: none
    std::thread sampler([&] {
      auto next = Clock::now();
      const std::vector<float> sample{1.0f};
      while (running) {
        std::this_thread::sleep_until(next += sample_interval);
        const auto now = Clock::now();
        std::int64_t none = 0;
        oldest_unread.compare_exchange_strong(none, now.time_since_epoch().count());
        handoff.give(0, sample, now);
      }
    });
    std::vector<double> delays;
    auto due = Clock::now();
    for (int scan = 0; scan < 50; ++scan) {
      std::this_thread::sleep_until(due += scan_interval);
      const std::int64_t oldest = oldest_unread.exchange(0);
      const board::Reading reading = handoff.take(0);
      if (reading.stale || oldest == 0) continue;
      delays.push_back(std::chrono::duration<double>(Clock::now().time_since_epoch() - Clock::duration(oldest)).count());
    }
    running = false;
    sampler.join();
    state.counters["max_delay_ms"] = 1000.0 * *std::max_element(delays.begin(), delays.end());
    double sum = 0.0;
    for (double d : delays) sum += d;
    state.counters["mean_delay_ms"] = 1000.0 * sum / static_cast<double>(delays.size());
    state.counters["scan_interval_ms"] = 100.0;
  }
}
BENCHMARK(SampleToRecordDelay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
