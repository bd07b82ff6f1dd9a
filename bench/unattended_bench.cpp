// The chart recorder as a service runs it: --record without a display, on
// the real clock and the simulated board. How long from the start to the
// first record (goal: 1 s at most besides the calibration's own time), and
// the processor share of a 10 Hz recording (goal: 0.3% of a core at most).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "bench/headless_run.h"
#include "tests/desktop.h"
#include "tests/temp_dir.h"

namespace {

#ifdef CHARTREC_BINARY

using Clock = std::chrono::steady_clock;

// The service manager's end of NOTIFY_SOCKET.
class NotifySocket {
 public:
  explicit NotifySocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~NotifySocket() { close(fd_); }
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;
  bool bound() const { return bound_; }

  // The moment the message that starts with `text` came, or none within the
  // time.
  std::optional<Clock::time_point> await(const std::string& text, std::chrono::seconds limit) {
    const auto give_up = Clock::now() + limit;
    for (auto now = Clock::now(); now < give_up; now = Clock::now()) {
      pollfd wait{fd_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - now);
      if (poll(&wait, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
      char buffer[4096];
      const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
      if (got > 0 && std::string(buffer, static_cast<std::size_t>(got)).starts_with(text)) return Clock::now();
    }
    return std::nullopt;
  }

 private:
  int fd_;
  bool bound_ = false;
};

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// From the start to READY=1 (the first record in the data file), and from
// the end of the calibration (the recording's status line) to it.
void UnattendedStartToFirstRecord(benchmark::State& state) {
  for (auto _ : state) {
    TempDir folder(BENCH_DISK_DIR);
    NotifySocket manager(folder.path("notify"));
    if (!manager.bound()) {
      state.SkipWithError("no notify socket");
      break;
    }
    const auto started = Clock::now();
    desktop::ChildProcess recorder({CHARTREC_BINARY, "--display=headless", "--record", "--file=lab.dat"},
                                   {"NOTIFY_SOCKET=" + folder.path("notify")}, folder.path(""));
    const auto calibrated = manager.await("STATUS=recording", std::chrono::seconds(30));
    const auto ready = manager.await("READY=1", std::chrono::seconds(30));
    kill(recorder.pid(), SIGTERM);
    recorder.wait(std::chrono::seconds(10));
    if (!calibrated || !ready) {
      state.SkipWithError("the recording did not start");
      break;
    }
    state.counters["start_to_first_record_s"] = seconds_between(started, *ready);
    state.counters["after_calibration_s"] = seconds_between(*calibrated, *ready);
  }
}
BENCHMARK(UnattendedStartToFirstRecord)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ten seconds of a 10 Hz recording into a data file on disk, measured once
// the calibration is over.
void UnattendedCpuAt10Hz(benchmark::State& state) {
  constexpr double measured_seconds = 10.0;
  for (auto _ : state) {
    TempDir folder(BENCH_DISK_DIR);
    desktop::ChildProcess recorder({CHARTREC_BINARY, "--display=headless", "--record", "--file=lab.dat", "--rate=10"},
                                   {}, folder.path(""));
    const std::string pid = std::to_string(recorder.pid());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto cpu_before = bench_support::cpu_seconds_of(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(measured_seconds));
    const auto cpu_after = bench_support::cpu_seconds_of(pid);
    kill(recorder.pid(), SIGTERM);
    const std::optional<int> status = recorder.wait(std::chrono::seconds(10));
    if (!cpu_before || !cpu_after || status != 0) {
      state.SkipWithError("the recording did not run its course");
      break;
    }
    state.counters["cpu_cores"] = (*cpu_after - *cpu_before) / measured_seconds;
  }
}
BENCHMARK(UnattendedCpuAt10Hz)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

#endif

}  // namespace
