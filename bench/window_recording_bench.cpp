// CPU use of a recording at the start-up rate of 10 scans per second, shown
// in a window on a virtual X server, as a user starts it from the menu.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/desktop.h"
#include "tests/program_screenshots.h"
#include "tests/temp_dir.h"

// Runs once the chart recorder is built.
#ifdef CHARTREC_BINARY

namespace {

using namespace std::chrono_literals;

constexpr auto measured_time = 10s;

// Processor time a process has used so far, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;
  double user_ticks = 0, system_ticks = 0;
  fields >> user_ticks >> system_ticks;
  return (user_ticks + system_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::size_t lines_in(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

// Starts a recording into "rec.dat"; false when the chart did not appear.
bool start_recording(const desktop::VirtualDisplay& display, const std::string& window, ProgramScreenshots& shots) {
  const auto is_chart = [](const Png& png) { return png.height == 480; };
  if (!display.press_keys(window, {"Return"})) return false;
  std::this_thread::sleep_for(1s);
  if (!display.type_text(window, "rec.dat") || !display.press_keys(window, {"Return"})) return false;
  const auto chart = shots.take_until(is_chart, 30s);
  return chart && is_chart(*chart);
}

void WindowRecordingAt10Hz(benchmark::State& state) {
  for (auto _ : state) {
    const desktop::VirtualDisplay display;
    if (display.name().empty() || !desktop::program_on_path("xdotool")) {
      state.SkipWithError("needs Xvfb and xdotool");
      break;
    }
    TempDir folder;
    desktop::ChildProcess program({CHARTREC_BINARY, "--display=window"}, {display.environment()}, folder.path(""));
    const auto window = display.wait_for_window("chartrec", 20s);
    if (!window) {
      state.SkipWithError("no window");
      break;
    }
    ProgramScreenshots shots(display, *window, folder.path(""));
    if (!start_recording(display, *window, shots)) {
      state.SkipWithError("the recording did not start");
      break;
    }
    const double program_before = cpu_seconds(program.pid());
    const double server_before = cpu_seconds(display.server_pid());
    const std::size_t scans_before = lines_in(folder.read("rec.dat"));
    std::this_thread::sleep_for(measured_time);
    const double seconds = std::chrono::duration<double>(measured_time).count();
    state.counters["program_cpu_percent"] = 100 * (cpu_seconds(program.pid()) - program_before) / seconds;
    state.counters["x_server_cpu_percent"] = 100 * (cpu_seconds(display.server_pid()) - server_before) / seconds;
    state.counters["scans_per_second"] = static_cast<double>(lines_in(folder.read("rec.dat")) - scans_before) / seconds;
    display.close_window(*window);
    program.wait(10s);
  }
}

}  // namespace

BENCHMARK(WindowRecordingAt10Hz)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

#endif
