// The lab page's /history read from a real VictoriaMetrics on this machine:
// a recorder's day at 10 scans a second and its month at one a second, two
// channels each, backfilled with chartview --ship, then asked for at 1,280
// columns over the whole span through chartview --serve --store, as the page
// asks: the first answer, which goes over every sample, and the same span
// asked again, as a page opened again or refreshed asks it, which the store
// answers from the columns it keeps. Goal: p99 <= 200 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/store_process.h"
#include "event_lines/line_text.h"
#include "outlets/lab/store_queries.h"
#include "outlets/lab/store_reader.h"
#include "tests/temp_dir.h"

#include <fstream>
#include <unistd.h>

namespace {

// The host tag the shipper gives this machine's records.
std::string this_host() {
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

constexpr double span_start = 1793491200.0;  // 2026-11-01T00:00:00Z
constexpr int asked = 30;

// Two channels at the interval from the span's start, with a one-scan spike
// in the middle; and the events file that dates them.
void write_recorder_file(const std::string& path, std::size_t records, double interval) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  for (std::size_t i = 0; i < records; ++i) {
    const double time = static_cast<double>(i) * interval;
    const double sine = i == records / 2 ? 4500.0 : 2000.0 * std::sin(static_cast<double>(i % 5000) * 2 * M_PI / 5000.0);
    const double triangle = std::fabs(static_cast<double>(i % 7000) - 3500.0) - 1750.0;
    if (time < 99999.995) {
      std::fprintf(out, "%8.2f %9.3f %9.3f \r\n", time, sine, triangle);
    } else {
      std::fprintf(out, "%%%.2f %9.3f %9.3f \r\n", time, sine, triangle);
    }
  }
  std::fclose(out);
  event_lines::Start start;
  start.at.time = "2026-11-01T00:00:00.00+00:00";
  start.settings.channel_on = {true, true};
  std::ofstream(path + ".events") << event_lines::line_text(start) << '\n';
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

#if defined(CHARTVIEW_BINARY)

// range(0): records; range(1): the interval in milliseconds.
void LabHistoryFromTheStore(benchmark::State& state) {
  const auto records = static_cast<std::size_t>(state.range(0));
  const double interval = static_cast<double>(state.range(1)) / 1000.0;
  for (auto _ : state) {
    state.PauseTiming();
    TempDir folder(BENCH_DISK_DIR);
    const bench_support::VictoriaMetrics store(folder.path(""));
    if (!store.running()) {
      state.SkipWithError("victoria-metrics did not start");
      break;
    }
    const std::string data = folder.path("rig.dat");
    write_recorder_file(data, records, interval);
    if (bench_support::run_to_end({CHARTVIEW_BINARY, "--ship=" + store.url() + "/write", data}) != 0) {
      state.SkipWithError("the backfill failed");
      break;
    }
    outlets::lab::StoreReader(store.url(), std::chrono::seconds(60)).get("/internal/force_flush");
    const int port = bench_support::free_loopback_port();
    const pid_t server = bench_support::spawn_quietly(
        {CHARTVIEW_BINARY, "--serve=127.0.0.1:" + std::to_string(port), "--store=" + store.url()});
    if (!bench_support::listens_soon(port, 30.0)) {
      bench_support::end_process(server);
      state.SkipWithError("the lab's server did not start");
      break;
    }
    outlets::lab::StoreReader page("http://127.0.0.1:" + std::to_string(port), std::chrono::seconds(60));
    char span[96];
    std::snprintf(span, sizeof span, "&from=%.3f&to=%.3f&columns=1280", span_start,
                  span_start + static_cast<double>(records - 1) * interval);
    const std::string path = "/history?host=" + outlets::lab::url_encoded(this_host()) + "&file=rig.dat" + span;
    state.ResumeTiming();
    std::vector<double> milliseconds;
    bool whole = true;
    for (int i = 0; i <= asked && whole; ++i) {
      const auto began = std::chrono::steady_clock::now();
      const outlets::lab::StoreReply reply = page.get(path);
      milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
      whole = reply.ok() && reply.body.find("4500") != std::string::npos;
    }
    state.PauseTiming();
    bench_support::end_process(server);
    if (!whole) {
      state.SkipWithError("an answer failed or lacked the spike");
      break;
    }
    state.counters["first_ms"] = milliseconds.front();
    milliseconds.erase(milliseconds.begin());
    state.counters["again_p50_ms"] = percentile(milliseconds, 0.5);
    state.counters["again_p99_ms"] = percentile(milliseconds, 0.99);
    state.counters["target_p99_ms"] = 200;
    // The machine is shared: the load beside the figures, as uptime tells it.
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1) state.counters["load_1min"] = load[0];
    state.counters["samples"] = 2.0 * static_cast<double>(records);
    state.ResumeTiming();
  }
}
// A day at 10 Hz; a month at 1 Hz.
BENCHMARK(LabHistoryFromTheStore)->Args({864'000, 100})->Args({2'592'000, 1000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

#endif

}  // namespace
