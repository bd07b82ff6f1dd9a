// How the chart recorder waits on the real clock and the simulated board, in
// each display this machine can start: a recording at the start-up rate of
// 10 scans per second, and the menu waiting for a key. Reported: the share
// of one core, wake-ups per second (voluntary context switches: each is a
// wait that slept), and for the recording how late scans are taken against
// their due times. WaitsFloorOfThisMachine gives the same figures for bare
// waits at the same pace, the part of every figure that is the machine's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clocks/real_clock.h"
#include "tests/desktop.h"
#include "tests/sixel_terminal.h"
#include "tests/temp_dir.h"

#ifdef CHARTREC_BINARY

namespace {

using namespace std::chrono_literals;

constexpr auto settle_time = 4s;  // the menu drawn, or the calibration over
constexpr auto measured_time = 10s;
constexpr double scan_interval = 0.1;

struct ProcessUse {
  double cpu_seconds = 0.0;
  double wake_ups = 0.0;
};

// Processor time (to the nanosecond, where the tick-counted figures of
// /proc/PID/stat come in hundredths) and voluntary context switches of one
// thread, from its /proc folder.
ProcessUse task_use(const std::filesystem::path& task) {
  ProcessUse use;
  std::ifstream schedstat(task / "schedstat");
  double nanoseconds = 0;
  if (schedstat >> nanoseconds) use.cpu_seconds = nanoseconds / 1e9;
  std::ifstream status(task / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) use.wake_ups = std::stod(line.substr(line.find(':') + 1));
  }
  return use;
}

// The same for a running process, all its threads together.
ProcessUse process_use(pid_t pid) {
  ProcessUse use;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const ProcessUse one = task_use(task.path());
    use.cpu_seconds += one.cpu_seconds;
    use.wake_ups += one.wake_ups;
  }
  return use;
}

void report_use(benchmark::State& state, const ProcessUse& before, const ProcessUse& after, double seconds) {
  state.counters["cpu_percent"] = 100 * (after.cpu_seconds - before.cpu_seconds) / seconds;
  state.counters["wake_ups_per_second"] = (after.wake_ups - before.wake_ups) / seconds;
}

// The moments (seconds since the program's start) at which scans began: a
// scan is a burst of port accesses in the trace, after a quiet gap.
std::vector<double> scan_moments(const std::string& trace_text, double from) {
  std::vector<double> moments;
  std::istringstream lines(trace_text);
  double last = -1.0;
  for (std::string line; std::getline(lines, line);) {
    const double moment = std::strtod(line.c_str(), nullptr);
    if (moment - last > scan_interval / 2 && moment >= from) moments.push_back(moment);
    last = moment;
  }
  return moments;
}

// How much later than the earliest one, against the interval, the scans
// were taken: the due times fall on the clock's hundredths, the earliest
// scan shows where they lie on the trace's time.
struct Lateness {
  double mean_ms = 0.0;
  double worst_ms = 0.0;
};
std::optional<Lateness> scan_lateness(const std::vector<double>& moments) {
  if (moments.size() < 10) return std::nullopt;
  std::vector<double> offsets;
  for (std::size_t k = 0; k < moments.size(); ++k) offsets.push_back(moments[k] - static_cast<double>(k) * scan_interval);
  const double earliest = *std::min_element(offsets.begin(), offsets.end());
  Lateness lateness;
  for (double offset : offsets) {
    lateness.mean_ms += 1000 * (offset - earliest) / static_cast<double>(offsets.size());
    lateness.worst_ms = std::max(lateness.worst_ms, 1000 * (offset - earliest));
  }
  return lateness;
}

// A program started in one display, driven by a person's keys.
class Session {
 public:
  virtual ~Session() = default;
  virtual pid_t pid() const = 0;
  // Presses Enter at the menu and Enter for no data file.
  virtual bool start_recording() = 0;
  // Lets time pass, doing what the display needs meanwhile.
  virtual void let_pass(std::chrono::milliseconds span) { std::this_thread::sleep_for(span); }
};

class HeadlessSession : public Session {
 public:
  HeadlessSession(const TempDir& folder, bool recording)
      : program_({CHARTREC_BINARY, "--display=headless", "--clock=real", "--sim=trace=trace.txt",
                  recording ? "--keys={Enter}{Enter}{wait 60}" : "--keys={wait 60}"},
                 {}, folder.path("")) {}
  pid_t pid() const override { return program_.pid(); }
  bool start_recording() override { return program_.started(); }

 private:
  desktop::ChildProcess program_;
};

class TerminalSession : public Session {
 public:
  explicit TerminalSession(const TempDir& folder)
      : terminal_({"/bin/sh", "-c", "cd '" + folder.path("") + "' && exec " + CHARTREC_BINARY +
                                        " --display=terminal --clock=real --sim=trace=trace.txt"}) {}
  pid_t pid() const override { return terminal_.pid(); }
  bool start_recording() override {
    if (!terminal_.read_until("Enter")) return false;
    terminal_.type("\r");
    terminal_.read_for(1s);
    terminal_.type("\r");
    return true;
  }
  void let_pass(std::chrono::milliseconds span) override { terminal_.read_for(span); }

 private:
  SixelTerminal terminal_;
};

class WindowSession : public Session {
 public:
  explicit WindowSession(const TempDir& folder)
      : program_({CHARTREC_BINARY, "--display=window", "--clock=real", "--sim=trace=trace.txt"},
                 {display_.environment()}, folder.path("")),
        window_(display_.wait_for_window("chartrec", 20s)) {}
  static bool possible() { return desktop::program_on_path("Xvfb") && desktop::program_on_path("xdotool"); }
  pid_t pid() const override { return program_.pid(); }
  bool start_recording() override {
    if (!window_ || !display_.press_keys(*window_, {"Return"})) return false;
    std::this_thread::sleep_for(1s);
    return display_.press_keys(*window_, {"Return"});
  }
  bool shown() const { return window_.has_value(); }

 private:
  desktop::VirtualDisplay display_;
  desktop::ChildProcess program_;
  std::optional<std::string> window_;
};

enum class Display { headless, terminal, window };
enum class Activity { menu, recording };

std::unique_ptr<Session> start_session(Display display, Activity activity, const TempDir& folder) {
  switch (display) {
    case Display::headless:
      return std::make_unique<HeadlessSession>(folder, activity == Activity::recording);
    case Display::terminal:
      return std::make_unique<TerminalSession>(folder);
    case Display::window:
      if (!WindowSession::possible()) return nullptr;
      if (auto window = std::make_unique<WindowSession>(folder); window->shown()) return window;
      return nullptr;
  }
  return nullptr;
}

void measure_waits(benchmark::State& state, Display display, Activity activity) {
  for (auto _ : state) {
    TempDir folder;
    const auto session = start_session(display, activity, folder);
    if (!session) {
      state.SkipWithError("this display cannot be started here");
      break;
    }
    if (activity == Activity::recording && !session->start_recording()) {
      state.SkipWithError("the recording did not start");
      break;
    }
    session->let_pass(settle_time);
    const ProcessUse before = process_use(session->pid());
    const auto started = std::chrono::steady_clock::now();
    session->let_pass(measured_time);
    const ProcessUse after = process_use(session->pid());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    report_use(state, before, after, seconds);
    if (activity == Activity::menu) continue;
    // Scans from the settle time on, well after the calibration.
    const double settle_seconds = std::chrono::duration<double>(settle_time).count();
    const auto lateness = scan_lateness(scan_moments(folder.read("trace.txt"), settle_seconds));
    if (!lateness) {
      state.SkipWithError("too few scans in the trace");
      break;
    }
    state.counters["scan_late_mean_ms"] = lateness->mean_ms;
    state.counters["scan_late_worst_ms"] = lateness->worst_ms;
  }
}

// What this machine charges for waking 100 times a second and doing
// nothing else: a thread of this process taking the host's idle step (to the
// next hundredth) over and over. A display's figures above it are its own.
void WaitsFloorOfThisMachine(benchmark::State& state) {
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::atomic<pid_t> idler_id{0};
    std::thread idler([&] {
      idler_id = gettid();
      platform::RealClock clock;
      while (!stop) clock.idle();
    });
    std::this_thread::sleep_for(1s);
    const std::filesystem::path task = "/proc/self/task/" + std::to_string(idler_id.load());
    const ProcessUse before = task_use(task);
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(measured_time);
    const ProcessUse after = task_use(task);
    report_use(state, before, after,
               std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    stop = true;
    idler.join();
  }
}

void WaitsAt10HzHeadless(benchmark::State& state) { measure_waits(state, Display::headless, Activity::recording); }
void WaitsAtMenuHeadless(benchmark::State& state) { measure_waits(state, Display::headless, Activity::menu); }
void WaitsAt10HzInTerminal(benchmark::State& state) { measure_waits(state, Display::terminal, Activity::recording); }
void WaitsAtMenuInTerminal(benchmark::State& state) { measure_waits(state, Display::terminal, Activity::menu); }
void WaitsAt10HzInWindow(benchmark::State& state) { measure_waits(state, Display::window, Activity::recording); }
void WaitsAtMenuInWindow(benchmark::State& state) { measure_waits(state, Display::window, Activity::menu); }

BENCHMARK(WaitsFloorOfThisMachine)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(WaitsAt10HzHeadless)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(WaitsAtMenuHeadless)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(WaitsAt10HzInTerminal)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(WaitsAtMenuInTerminal)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(WaitsAt10HzInWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(WaitsAtMenuInWindow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

#endif
