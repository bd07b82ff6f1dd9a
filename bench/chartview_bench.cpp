// The viewer on month-scale files: ten million and 47 million two-channel
// records at the recorder's fastest plot interval (0.054945 s, so times past
// 99999.99 s take the wider "%" form). The first whole-file picture beside
// `wc -l` of the same file, the built viewer's wall time and peak memory, a
// redraw zoomed in to single records anywhere, and a second open. The files
// are generated once per run beside the build and removed at its end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "record_index/data_reader.h"
#include "chartview/view.h"
#include "chartview/view_drawing.h"
#include "console/console.h"
#include "platform/headless/headless_host.h"
#include "platform/files/file_source.h"
#include "platform/files/posix_file_system.h"
#include "platform/clocks/virtual_clock.h"
#include "bench/month_file.h"
#include "tests/png_file.h"

extern char** environ;

namespace {

constexpr double plot_interval = bench_support::fastest_plot_interval;

// A generated data file, removed when the benchmarks end.
class DataFile {
 public:
  explicit DataFile(std::size_t records)
      : records_(records), path_(std::string(BENCH_DISK_DIR) + "/month-" + std::to_string(records) + ".txt") {
    write();
  }
  ~DataFile() { std::remove(path_.c_str()); }
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  const std::string& path() const { return path_; }
  std::size_t records() const { return records_; }
  std::size_t spike() const { return records_ / 3; }

 private:
  void write() const { bench_support::write_month_file(path_, records_, spike()); }

  std::size_t records_;
  std::string path_;
};

DataFile& data_file(std::size_t records) {
  static std::map<std::size_t, std::unique_ptr<DataFile>> files;
  auto& file = files[records];
  if (!file) file = std::make_unique<DataFile>(records);
  return *file;
}

// A console that no display shows, for drawing the view.
struct Canvas {
  class BlankGlyphs : public console::GlyphSource {
   public:
    const console::Glyph& glyph(std::uint8_t) const override { return blank_; }

   private:
    console::Glyph blank_{};
  };
  platform::VirtualClock clock;
  BlankGlyphs glyphs;
  std::atomic<bool> never{false};
  platform::HeadlessHost display{clock, {}, glyphs, never};
  platform::PosixFileSystem files;
  console::Console console{{display, display, clock}, glyphs, files, {.name = "chartview", .watches_break_keys = true}};
};

struct NoStop : record_index::LongWork {
  void step(double) override {}
};

struct ChildRun {
  double wall_seconds = 0.0;
  double peak_megabytes = 0.0;
  int status = -1;
};

std::string scratch(const std::string& name) { return std::string(BENCH_DISK_DIR) + "/" + name; }

// A program run to its end with its own peak memory, its output to a file.
// The peak is the one /usr/bin/time reports: a child spawned from this large
// process would count this process's memory as its own.
ChildRun run_child(const std::vector<std::string>& argv, const std::string& output) {
  const std::string peak_file = scratch("peak.txt");
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", peak_file};
  timed.insert(timed.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (const std::string& a : timed) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = -1;
  ChildRun run;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::FILE* peak = std::fopen(peak_file.c_str(), "r")) {
      double kilobytes = 0.0;
      if (std::fscanf(peak, "%lf", &kilobytes) == 1) run.peak_megabytes = kilobytes / 1024.0;
      std::fclose(peak);
    }
    std::remove(peak_file.c_str());
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// Whether the whole-file picture shows the one record at 4500 mV: light
// green at row 20 in its column (the sine of 2000 mV stays below row 120).
bool shows_spike(const DataFile& file, const std::string& picture) {
  const auto png = read_png(picture);
  if (!png) return false;
  const double column = static_cast<double>(file.spike()) * 639.0 / static_cast<double>(file.records() - 1);
  const int x = static_cast<int>(std::lround(column));
  return png->at(x, 20) == std::array<int, 3>{85, 255, 85};
}

// Reading the whole file and drawing the whole of its last recording, in
// process, against `wc -l` of the same (page-cached) file.
void ChartviewFirstPicture(benchmark::State& state) {
  const DataFile& file = data_file(static_cast<std::size_t>(state.range(0)));
  const double wc_l = bench_support::wc_l_seconds(file.path());
  Canvas canvas;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    platform::FileSource source(file.path());
    record_index::Recordings recordings(source);
    record_index::DataReader reader(source, recordings);
    NoStop work;
    record_index::read_whole_file(reader, work);
    chartview::View view = chartview::starting_view(recordings);
    chartview::draw_view(canvas.console, recordings, view);
    benchmark::DoNotOptimize(canvas.console.screen().pixel(320, 200));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  state.counters["wc_l_s"] = wc_l;
  state.counters["times_wc_l"] = seconds / static_cast<double>(state.iterations()) / wc_l;
  state.counters["target_times_wc_l"] = 5;
}
BENCHMARK(ChartviewFirstPicture)->Arg(10'000'000)->Arg(47'000'000)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->UseRealTime();

// The built viewer exporting the whole-file picture as a user runs it: its
// wall time with the index cache cold beside `wc -l` of the same file, its
// peak memory, and the same again for a second open, which takes up the
// index the first one kept (in a cache folder of its own).
void ChartviewBinaryPicture(benchmark::State& state) {
  const DataFile& file = data_file(static_cast<std::size_t>(state.range(0)));
  const double wc_l = bench_support::wc_l_seconds(file.path());
  const std::string cache = scratch("cache");
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  ChildRun first, second;
  bool spike_shown = false;
  for (auto _ : state) {
    std::filesystem::remove_all(cache);
    first = run_child({CHARTVIEW_BINARY, file.path(), "--png=" + scratch("view.png")}, scratch("viewer.txt"));
    second = run_child({CHARTVIEW_BINARY, file.path(), "--png=" + scratch("view.png")}, scratch("viewer.txt"));
    spike_shown = shows_spike(file, scratch("view.png"));
  }
  std::remove(scratch("view.png").c_str());
  std::remove(scratch("viewer.txt").c_str());
  std::filesystem::remove_all(cache);
  if (first.status != 0 || second.status != 0) state.SkipWithError("chartview failed");
  state.counters["first_s"] = first.wall_seconds;
  state.counters["wc_l_s"] = wc_l;
  state.counters["first_times_wc_l"] = first.wall_seconds / wc_l;
  state.counters["target_times_wc_l"] = 5;
  state.counters["reopen_s"] = second.wall_seconds;
  state.counters["peak_MB"] = first.peak_megabytes;
  state.counters["target_peak_MB"] = 256;
  state.counters["spike_shown"] = spike_shown ? 1 : 0;
}
BENCHMARK(ChartviewBinaryPicture)->Arg(10'000'000)->Arg(47'000'000)->Unit(benchmark::kSecond)->Iterations(1)
    ->UseRealTime();

// A redraw zoomed in to the closest view (a screen of about eight records)
// at a random place of the file: the records in view are read again from it.
void ChartviewZoomToRecords(benchmark::State& state) {
  const DataFile& file = data_file(static_cast<std::size_t>(state.range(0)));
  platform::FileSource source(file.path());
  record_index::Recordings recordings(source);
  record_index::DataReader reader(source, recordings);
  NoStop work;
  record_index::read_whole_file(reader, work);
  const record_index::Recording& recording = recordings[recordings.count() - 1];
  Canvas canvas;
  std::mt19937 random(47);
  std::uniform_int_distribution<std::size_t> place(0, recording.size() - 1);
  const double closest = 8.0 * plot_interval / 639.0;
  for (auto _ : state) {
    chartview::View view = chartview::starting_view(recordings);
    view.start = recording.time(place(random));
    view.seconds_per_column = closest;
    chartview::draw_view(canvas.console, recordings, view);
    benchmark::DoNotOptimize(canvas.console.screen().pixel(320, 200));
  }
  state.counters["target_ms"] = 100;
}
BENCHMARK(ChartviewZoomToRecords)->Arg(10'000'000)->Arg(47'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
