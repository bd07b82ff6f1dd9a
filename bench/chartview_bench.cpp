// The viewer on a recording of ten million two-channel records (about
// 310 MB): the first picture, a redraw at any zoom, the memory it takes, and
// beside it pandas loading the same file and gnuplot plotting it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "chartview/data_file.h"
#include "chartview/view.h"
#include "chartview/view_drawing.h"
#include "console/console.h"
#include "host/headless/headless_host.h"
#include "host/posix_file_system.h"
#include "host/virtual_clock.h"
#include "tests/desktop.h"
#include "tests/temp_dir.h"

extern char** environ;

namespace {

constexpr std::size_t big_records = 10'000'000;
// Time, two readings and CR LF, as the recorder writes them.
constexpr std::size_t record_bytes = 31;
// What the records take in compact form: a double time and two single
// readings.
constexpr double compact_bytes_per_record = 16.0;

// A ten-field of the recorder's reading template, "#####.### ".
std::string reading_field(double millivolts) {
  char field[16];
  std::snprintf(field, sizeof field, "%9.3f ", millivolts);
  return field;
}

// The file, written once per run: records 0.01 s apart (so every time fits
// its field), a sine on channel 0 and a slower triangle on channel 1.
const std::string& big_file() {
  static TempDir folder;
  static const std::string path = [] {
    const std::string file = folder.path("big.txt");
    std::vector<std::string> sine(5000);
    std::vector<std::string> triangle(7000);
    for (std::size_t i = 0; i < sine.size(); ++i) {
      sine[i] = reading_field(2000.0 * std::sin(static_cast<double>(i) * 2 * M_PI / 5000.0));
    }
    for (std::size_t i = 0; i < triangle.size(); ++i) {
      triangle[i] = reading_field(std::fabs(static_cast<double>(i) - 3500.0) - 1750.0);
    }
    std::ofstream out(file, std::ios::binary);
    std::string block;
    char time[16];
    for (std::size_t i = 0; i < big_records; ++i) {
      std::snprintf(time, sizeof time, "%5zu.%02zu ", i / 100, i % 100);
      block += time;
      block += sine[i % sine.size()];
      block += triangle[i % triangle.size()];
      block += "\r\n";
      if (block.size() > (1u << 20)) {
        out << block;
        block.clear();
      }
    }
    out << block;
    return file;
  }();
  return path;
}

// A console that no display shows, for drawing the view.
struct Canvas {
  class BlankGlyphs : public console::GlyphSource {
   public:
    const console::Glyph& glyph(std::uint8_t) const override { return blank_; }

   private:
    console::Glyph blank_{};
  };
  host::VirtualClock clock;
  BlankGlyphs glyphs;
  std::atomic<bool> never{false};
  host::HeadlessHost display{clock, {}, glyphs, never};
  host::PosixFileSystem files;
  console::Console console{{display, display, clock}, glyphs, files, {.name = "chartview", .watches_break_keys = true}};
};

// Reading the whole file and drawing the whole of its recording.
void ChartviewFirstPicture(benchmark::State& state) {
  const std::string& file = big_file();
  Canvas canvas;
  for (auto _ : state) {
    chartview::Recordings recordings;
    chartview::read_data_file(file, recordings);
    chartview::View view = chartview::starting_view(recordings);
    chartview::draw_view(canvas.console, recordings, view);
    benchmark::DoNotOptimize(canvas.console.screen().pixel(320, 200));
  }
  state.counters["target_s"] = 1.5;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * big_records * record_bytes));
}
BENCHMARK(ChartviewFirstPicture)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One redraw after a zoom: the whole recording (0), or zoomed in by 2^k
// around its middle.
void ChartviewRedraw(benchmark::State& state) {
  static chartview::Recordings recordings;
  if (recordings.count() == 0) chartview::read_data_file(big_file(), recordings);
  const chartview::Recording& recording = recordings[0];
  Canvas canvas;
  chartview::View view = chartview::starting_view(recordings);
  view.cursor = 320;
  for (int k = 0; k < state.range(0); ++k) chartview::zoom(view, recording, 0.5);
  for (auto _ : state) {
    chartview::draw_view(canvas.console, recordings, view);
    benchmark::DoNotOptimize(canvas.console.screen().pixel(320, 200));
  }
  state.counters["seconds_per_screen"] = 639 * view.seconds_per_column;
  state.counters["target_ms"] = 16;
}
BENCHMARK(ChartviewRedraw)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(6)->Arg(12)->Arg(18);

struct ChildRun {
  double wall_seconds = 0.0;
  double peak_megabytes = 0.0;
  int status = -1;
};

// A program run to its end with its own peak memory, its output to a file.
ChildRun run_child(const std::vector<std::string>& argv, const std::string& output) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = -1;
  ChildRun run;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.peak_megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// The built viewer as a user runs it, with pandas and gnuplot on the same
// file: times side by side and as ratios, and the viewer's peak memory
// against the records' compact size.
void ChartviewBesideOtherTools(benchmark::State& state) {
  const std::string& file = big_file();
  TempDir out;
  ChildRun viewer, pandas, gnuplot;
  for (auto _ : state) {
    viewer = run_child({CHARTVIEW_BINARY, file, "--png=" + out.path("view.png")}, out.path("viewer.txt"));
    pandas = run_child({"/usr/bin/python3", "-c",
                        "import sys, time, pandas\n"
                        "start = time.monotonic()\n"
                        "frame = pandas.read_csv(sys.argv[1], sep=r'\\s+', header=None)\n"
                        "print(time.monotonic() - start, len(frame))\n",
                        file},
                       out.path("pandas.txt"));
    gnuplot = run_child({"gnuplot", "-e",
                         "set terminal png size 640,480; set output '" + out.path("gnuplot.png") + "'; plot '" + file +
                             "' using 1:2 with lines, '' using 1:3 with lines"},
                        out.path("gnuplot.txt"));
  }
  if (viewer.status != 0) state.SkipWithError("chartview failed");
  const double compact_megabytes = big_records * compact_bytes_per_record / (1024.0 * 1024.0);
  state.counters["chartview_s"] = viewer.wall_seconds;
  state.counters["chartview_peak_MB"] = viewer.peak_megabytes;
  state.counters["peak_over_compact"] = viewer.peak_megabytes / compact_megabytes;
  double pandas_read_seconds = 0.0;
  if (pandas.status == 0 && std::sscanf(out.read("pandas.txt").c_str(), "%lf", &pandas_read_seconds) == 1) {
    state.counters["pandas_read_s"] = pandas_read_seconds;
    state.counters["pandas_peak_MB"] = pandas.peak_megabytes;
    state.counters["pandas_over_chartview"] = pandas_read_seconds / viewer.wall_seconds;
  }
  if (gnuplot.status == 0) {
    state.counters["gnuplot_s"] = gnuplot.wall_seconds;
    state.counters["gnuplot_over_chartview"] = gnuplot.wall_seconds / viewer.wall_seconds;
  }
}
BENCHMARK(ChartviewBesideOtherTools)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
