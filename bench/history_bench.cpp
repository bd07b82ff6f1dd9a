// The review server at a month's scale: 47 M two-channel records at the
// fastest plot interval, generated once into the temporary folder and kept
// there for later runs, served by `chartview --serve` with its index kept in
// a cache folder beside the file. /history at 1,280 columns over loopback,
// the first answer after a cold start with the index cache, the server's
// memory, and ten clients panning beside a recording at the fastest interval;
// and the first indexing of 10 M and 47 M records beside `wc -l`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/month_file.h"
#include "bench/served_recorder.h"
#include "tests/served_program.h"
#include "tests/temp_dir.h"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t month_records = 47'000'000;
constexpr auto request_limit = 10s;
const double month_seconds = static_cast<double>(month_records - 1) * bench_support::fastest_plot_interval;

std::filesystem::path kept_folder() { return std::filesystem::temp_directory_path() / "model627-bench"; }

// A file of so many records, written whole beside its final name first.
std::string kept_file(std::size_t records) {
  std::filesystem::create_directories(kept_folder());
  const std::filesystem::path file = kept_folder() / ("month-" + std::to_string(records) + ".dat");
  if (!std::filesystem::exists(file)) {
    const std::string part = file.string() + ".part";
    bench_support::write_month_file(part, records, records / 3);
    std::filesystem::rename(part, file);
  }
  return file.string();
}

const std::string& month_file() {
  static const std::string path = kept_file(month_records);
  return path;
}

// The viewer serving a file with the index cache beside it.
std::unique_ptr<ServedProgram> serve_month(const TempDir& folder, const std::string& file = month_file()) {
  setenv("XDG_CACHE_HOME", (kept_folder() / "cache").c_str(), 1);
  return std::make_unique<ServedProgram>(CHARTVIEW_BINARY,
                                         std::vector<std::string>{"--serve=127.0.0.1:0", file}, folder);
}

// Asks for the recordings until the file is indexed; false when it is not
// within the limit.
bool wait_indexed(int port, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    const auto recordings = bench_support::http_get(port, "/recordings", limit);
    if (!recordings) return false;
    if (recordings->find(R"("indexing":false)") != std::string::npos) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

std::string history_path(double from, double to) {
  return "/history?columns=1280&from=" + std::to_string(from) + "&to=" + std::to_string(to);
}

// A span a page pans or zooms to: from the whole month to a minute, anywhere.
std::string random_span(std::mt19937& random) {
  std::uniform_real_distribution<double> share(0.0, 1.0);
  const double width = month_seconds * std::pow(60.0 / month_seconds, share(random));
  const double from = share(random) * (month_seconds - width);
  return history_path(from, from + width);
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

// A line of /proc/PID/status in megabytes, e.g. "RssAnon".
double status_megabytes(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name + ":")) return std::stod(line.substr(name.size() + 1)) / 1024.0;
  }
  return -1;
}

// Once without a cache, so that the index is kept; then the first answer
// of a server started afresh.
void HistoryColdStart(benchmark::State& state) {
  TempDir folder;
  std::filesystem::remove_all(kept_folder() / "cache");
  double indexing_s = 0.0;
  {
    auto viewer = serve_month(folder);
    const auto started = std::chrono::steady_clock::now();
    if (!viewer->port() || !wait_indexed(viewer->port(), 600s)) {
      state.SkipWithError("the viewer did not serve");
      return;
    }
    indexing_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    viewer->terminate();
    viewer->wait_for_exit(10s);
  }
  double first_answer_s = 0.0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    auto viewer = serve_month(folder);
    if (!viewer->port() || !bench_support::http_get(viewer->port(), history_path(0, month_seconds), request_limit)) {
      state.SkipWithError("no first answer");
      return;
    }
    first_answer_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    viewer->terminate();
    viewer->wait_for_exit(10s);
  }
  state.counters["indexing_without_cache_s"] = indexing_s;
  state.counters["first_answer_s"] = first_answer_s;
  state.counters["target_first_answer_s"] = 0.5;
}
BENCHMARK(HistoryColdStart)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

// A file indexed by the server for the first time, the index cache cold:
// from the start of the viewer until /recordings has the file's recordings,
// beside `wc -l` of the same file; and /metrics meanwhile (the viewer has
// none: the same loopback round trip to /status stands for it).
void HistoryFirstIndexing(benchmark::State& state) {
  const std::string file = kept_file(static_cast<std::size_t>(state.range(0)));
  const double wc_l = bench_support::wc_l_seconds(file);
  TempDir folder;
  double seconds = 0.0;
  std::vector<double> answers_ms;
  for (auto _ : state) {
    std::filesystem::remove_all(kept_folder() / "cache");
    const auto started = std::chrono::steady_clock::now();
    auto viewer = serve_month(folder, file);
    if (!viewer->port()) {
      state.SkipWithError("the viewer did not serve");
      return;
    }
    std::atomic<bool> indexed{false};
    std::thread watcher([&] {
      while (!indexed.load()) {
        const auto asked = std::chrono::steady_clock::now();
        if (bench_support::http_get(viewer->port(), "/status", request_limit)) {
          answers_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
        }
        std::this_thread::sleep_for(2ms);
      }
    });
    indexed = wait_indexed(viewer->port(), 600s);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const bool ok = indexed.load();
    indexed = true;
    watcher.join();
    if (!ok) {
      state.SkipWithError("not indexed");
      return;
    }
    viewer->terminate();
    viewer->wait_for_exit(10s);
  }
  state.counters["indexed_s"] = seconds / static_cast<double>(state.iterations());
  state.counters["wc_l_s"] = wc_l;
  state.counters["times_wc_l"] = seconds / static_cast<double>(state.iterations()) / wc_l;
  state.counters["target_times_wc_l"] = 5;
  state.counters["status_p99_ms_meanwhile"] = percentile(answers_ms, 0.99);
}
BENCHMARK(HistoryFirstIndexing)->Arg(10'000'000)->Arg(47'000'000)->Iterations(3)->Unit(benchmark::kSecond)
    ->UseRealTime();

// Answers at 1,280 columns over spans from the whole month to a minute, one
// client after the other; and the memory the answers cost the server beyond
// what it held once started.
void HistoryAnswers(benchmark::State& state) {
  TempDir folder;
  auto viewer = serve_month(folder);
  if (!viewer->port() || !wait_indexed(viewer->port(), 600s)) {
    state.SkipWithError("the viewer did not serve");
    return;
  }
  const pid_t pid = viewer->pid();
  std::mt19937 random(627);
  std::vector<double> milliseconds;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    if (!bench_support::http_get(viewer->port(), random_span(random), request_limit)) {
      state.SkipWithError("a request failed");
      return;
    }
    const auto took = std::chrono::steady_clock::now() - started;
    milliseconds.push_back(std::chrono::duration<double, std::milli>(took).count());
  }
  state.counters["p50_ms"] = percentile(milliseconds, 0.5);
  state.counters["p99_ms"] = percentile(milliseconds, 0.99);
  state.counters["target_p99_ms"] = 50;
  state.counters["anon_MB"] = status_megabytes(pid, "RssAnon");
  state.counters["file_pages_MB"] = status_megabytes(pid, "RssFile");
  state.counters["target_anon_MB"] = 64;
}
BENCHMARK(HistoryAnswers)->Iterations(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten clients panning over the month's file, as fast as answers come, while
// the recorder records at the fastest interval for ten seconds.
void HistoryPanningBesideARecording(benchmark::State& state) {
  for (auto _ : state) {
    TempDir folder;
    auto viewer = serve_month(folder);
    if (!viewer->port() || !wait_indexed(viewer->port(), 600s)) {
      state.SkipWithError("the viewer did not serve");
      return;
    }
    bench_support::ServedRecorder recorder(CHARTREC_BINARY, {"--clock=real"},
                                           "2{Enter}{Enter}load.dat{Enter}{wait 120}", folder);
    const auto missed = [&] {
      const auto metrics = recorder.port() ? bench_support::http_get(*recorder.port(), "/metrics", request_limit)
                                           : std::nullopt;
      return metrics ? bench_support::metric_value(*metrics, "chartrec_missed_scans_total") : std::nullopt;
    };
    std::this_thread::sleep_for(2s);
    const auto missed_before = missed();
    std::atomic<bool> stop{false};
    std::atomic<long> answers{0};
    std::vector<std::thread> pages;
    for (int page = 0; page < 10; ++page) {
      pages.emplace_back([&, page] {
        std::mt19937 random(static_cast<unsigned>(page));
        while (!stop.load()) {
          if (bench_support::http_get(viewer->port(), random_span(random), request_limit)) ++answers;
        }
      });
    }
    std::this_thread::sleep_for(10s);
    stop = true;
    for (std::thread& page : pages) page.join();
    const auto missed_after = missed();
    if (!missed_before || !missed_after) {
      state.SkipWithError("the recorder's /metrics did not answer");
      return;
    }
    state.counters["missed_scans"] = *missed_after - *missed_before;
    state.counters["answers_per_s"] = static_cast<double>(answers.load()) / 10.0;
  }
}
BENCHMARK(HistoryPanningBesideARecording)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
