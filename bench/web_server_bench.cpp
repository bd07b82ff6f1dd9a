// The chart recorder's web server under load, run as a user runs it: how
// fast /metrics answers while a recording runs, what ten live pages and
// fifty idle connections, or a flood of marks, cost a recording at the
// fastest interval, and whether a server nobody visits slows the scans on
// the virtual clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "bench/served_recorder.h"

#ifdef CHARTREC_BINARY

namespace {

using namespace std::chrono_literals;
using bench_support::ServedRecorder;

constexpr auto request_limit = 5s;

std::optional<double> metric(int port, const std::string& name) {
  const auto metrics = bench_support::http_get(port, "/metrics", request_limit);
  return metrics ? bench_support::metric_value(*metrics, name) : std::nullopt;
}

// Waits (bounded) until the recorder reports a recording under way.
bool recording_under_way(int port) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (metric(port, "chartrec_recording") == 1.0) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return values[at];
}

// /metrics on a fresh connection each time, while a recording into a file
// runs at the start-up interval.
void WebMetricsLatency(benchmark::State& state) {
  for (auto _ : state) {
    TempDir folder;
    ServedRecorder recorder(CHARTREC_BINARY, {"--clock=real"}, "{Enter}metrics.dat{Enter}{wait 120}", folder);
    if (!recorder.port() || !recording_under_way(*recorder.port())) {
      state.SkipWithError("the recorder did not start recording");
      break;
    }
    std::vector<double> milliseconds;
    for (int k = 0; k < 2000; ++k) {
      const auto started = std::chrono::steady_clock::now();
      if (!bench_support::http_get(*recorder.port(), "/metrics", request_limit)) break;
      milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    }
    if (milliseconds.size() < 2000) {
      state.SkipWithError("a /metrics request failed");
      break;
    }
    state.counters["p50_ms"] = percentile(milliseconds, 0.50);
    state.counters["p99_ms"] = percentile(milliseconds, 0.99);
    state.counters["max_ms"] = percentile(milliseconds, 1.0);
  }
}
BENCHMARK(WebMetricsLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A recording into a file at the fastest interval (Enter alone at the
// interval prompt) for ten measured seconds; with argument 1, ten clients
// read /events throughout and fifty connections sit idle; with argument 2,
// a thousand marks a second are posted throughout.
void WebClientsAtFastestInterval(benchmark::State& state) {
  constexpr double measured_seconds = 10.0;
  const bool with_clients = state.range(0) == 1;
  const bool with_marks = state.range(0) == 2;
  for (auto _ : state) {
    TempDir folder;
    ServedRecorder recorder(CHARTREC_BINARY, {"--clock=real"}, "2{Enter}{Enter}load.dat{Enter}{wait 120}", folder);
    if (!recorder.port() || !recording_under_way(*recorder.port())) {
      state.SkipWithError("the recorder did not start recording");
      break;
    }
    const int port = *recorder.port();
    std::optional<bench_support::EventStreamClients> pages;
    std::optional<bench_support::IdleConnections> idle;
    if (with_clients) {
      pages.emplace(port, 10);
      idle.emplace(port, 50);
    }
    std::optional<bench_support::MarkFlood> marks;
    if (with_marks) marks.emplace(port);
    std::this_thread::sleep_for(500ms);
    const double cpu_before = recorder.cpu_seconds();
    const auto scans_before = metric(port, "chartrec_scans_total");
    const auto missed_before = metric(port, "chartrec_missed_scans_total");
    std::this_thread::sleep_for(std::chrono::duration<double>(measured_seconds));
    const double cpu_after = recorder.cpu_seconds();
    const auto scans_after = metric(port, "chartrec_scans_total");
    const auto missed_after = metric(port, "chartrec_missed_scans_total");
    if (!scans_before || !scans_after || !missed_before || !missed_after) {
      state.SkipWithError("/metrics did not answer");
      break;
    }
    state.counters["program_cpu_percent"] = 100 * (cpu_after - cpu_before) / measured_seconds;
    state.counters["scans"] = *scans_after - *scans_before;
    state.counters["missed_scans"] = *missed_after - *missed_before;
    if (with_clients) {
      state.counters["fewest_scans_a_page_received"] = static_cast<double>(pages->fewest_scans());
      state.counters["idle_connections"] = idle->opened();
    }
    if (with_marks) {
      state.counters["marks_posted"] = static_cast<double>(marks->posted());
      state.counters["marks_taken"] = static_cast<double>(marks->taken());
    }
  }
}
BENCHMARK(WebClientsAtFastestInterval)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One channel every 0.0001 s into a file for 30 s on the virtual clock,
// which runs as fast as the program can; argument 1 adds the server, which
// nobody visits.
void WebVirtualClockScanRate(benchmark::State& state) {
  const bool serve = state.range(0) == 1;
  for (auto _ : state) {
    TempDir folder;
    const auto started = std::chrono::steady_clock::now();
    ServedRecorder recorder(CHARTREC_BINARY, {"--clock=virtual"}, "20.0001{Enter}{Enter}fast.dat{Enter}{wait 30}{Esc}",
                            folder, serve);
    const bool ended = recorder.wait(120s).has_value();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string data = folder.read("fast.dat");
    const auto scans = static_cast<double>(std::count(data.begin(), data.end(), '\n'));
    if (!ended || (serve && !recorder.port()) || scans < 100'000) {
      state.SkipWithError("the recording did not run its course");
      break;
    }
    state.counters["scans_per_wall_second"] = scans / seconds;
  }
}
BENCHMARK(WebVirtualClockScanRate)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

#endif
