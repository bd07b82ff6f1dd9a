// The shipper to a time-series store: the recorder's processor use at 10
// scans a second with and without --ship, and the rate at which a large
// file is backfilled into a real VictoriaMetrics on this machine (the store
// on the same two cores).
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/month_file.h"
#include "bench/store_process.h"
#include "event_lines/line_text.h"
#include "outlets/ship/file_shipper.h"
#include "platform/files/record_files.h"
#include "tests/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Ends the process with SIGTERM; its processor seconds (user and system).
double end_and_measure(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int free_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

bool accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return connected;
}

// Debian's VictoriaMetrics with the flags the shipper needs, on a loopback
// port, its data in the folder.
class Store {
 public:
  explicit Store(const TempDir& folder) : port_(free_port()) {
    pid_ = bench_support::spawn_quietly({"victoria-metrics", "-storageDataPath=" + folder.path("store"),
                  "-httpListenAddr=127.0.0.1:" + std::to_string(port_), "-dedup.minScrapeInterval=1ms",
                  "-retentionPeriod=100y", "-search.latencyOffset=0s"});
    // Started by another process: looked for until it listens.
    for (int i = 0; i < 300 && pid_ > 0 && !accepts(port_); ++i) std::this_thread::sleep_for(100ms);
  }
  ~Store() {
    if (pid_ > 0) end_and_measure(pid_);
  }
  bool running() const { return pid_ > 0 && accepts(port_); }
  std::string write_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/write"; }

 private:
  int port_;
  pid_t pid_ = -1;
};

#ifdef CHARTREC_BINARY

constexpr auto recorded = 20s;

double recorder_cpu_seconds(const TempDir& folder, const std::string& name, const std::string& ship) {
  std::vector<std::string> arguments{CHARTREC_BINARY, "--display=headless", "--record", "--channels=0,1",
                                     "--interval=0.1", "--file=" + folder.path(name)};
  if (!ship.empty()) arguments.push_back("--ship=" + ship);
  const pid_t pid = bench_support::spawn_quietly(arguments);
  std::this_thread::sleep_for(recorded);
  return end_and_measure(pid);
}

// The recorder's share of a core at 10 scans a second, both channels, with
// a data file, without and with the shipper.
void ShipperCpuBesideA10HzRecording(benchmark::State& state) {
  for (auto _ : state) {
    TempDir folder;
    const Store store(folder);
    if (!store.running()) {
      state.SkipWithError("victoria-metrics did not start");
      break;
    }
    const double seconds = std::chrono::duration<double>(recorded).count();
    const double without = recorder_cpu_seconds(folder, "plain.dat", "") / seconds;
    const double with = recorder_cpu_seconds(folder, "shipped.dat", store.write_url()) / seconds;
    state.counters["cpu_cores_without_ship"] = without;
    state.counters["cpu_cores_with_ship"] = with;
    state.counters["shipper_cores"] = with - without;
  }
}
BENCHMARK(ShipperCpuBesideA10HzRecording)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Many recorders on the virtual clock, each recording a span of its own at
// an interval (in milliseconds) into one store, a slow sine with the board's
// conversion noise on channel 0, then a backfill of what the end's grace
// left unshipped: the records the store took a second, and its size on disk
// per record.
void ManyRecordersIntoOneStore(benchmark::State& state) {
  const auto recorders = static_cast<int>(state.range(0));
  const auto span_seconds = state.range(1);
  const std::string interval = std::to_string(static_cast<double>(state.range(2)) / 1000.0);
  for (auto _ : state) {
    TempDir folder(BENCH_DISK_DIR);
    auto store_running = std::make_unique<Store>(folder);
    const Store& store = *store_running;
    if (!store.running()) {
      state.SkipWithError("victoria-metrics did not start");
      break;
    }
    const auto began = std::chrono::steady_clock::now();
    std::vector<pid_t> running;
    std::vector<std::string> files;
    for (int i = 0; i < recorders; ++i) {
      files.push_back(folder.path("rig" + std::to_string(i) + ".dat"));
      running.push_back(bench_support::spawn_quietly({CHARTREC_BINARY, "--display=headless", "--record", "--clock=virtual",
                               "--interval=" + interval, "--sim=ch0=sine:3:0.001,noise=3",
                               "--keys={wait " + std::to_string(span_seconds) + "}", "--file=" + files.back(),
                               "--ship=" + store.write_url()}));
    }
    for (const pid_t pid : running) waitpid(pid, nullptr, 0);
    const double recorded_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
#ifdef CHARTVIEW_BINARY
    std::vector<std::string> backfill{CHARTVIEW_BINARY, "--ship=" + store.write_url()};
    backfill.insert(backfill.end(), files.begin(), files.end());
    waitpid(bench_support::spawn_quietly(backfill), nullptr, 0);
#endif
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::uintmax_t records = 0;
    for (const std::string& file : files) {
      std::ifstream in(file);
      records += static_cast<std::uintmax_t>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    }
    // A store that stops writes everything it holds to its folder.
    store_running.reset();
    std::uintmax_t store_bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path("store"))) {
      if (entry.is_regular_file()) store_bytes += entry.file_size();
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["records_per_second"] = static_cast<double>(records) / seconds;
    // The recorders' runs (recording and shipping beside it), and the
    // backfill of what their ends left.
    state.counters["recorders_seconds"] = recorded_seconds;
    state.counters["backfill_seconds"] = seconds - recorded_seconds;
    state.counters["store_bytes_per_record"] = static_cast<double>(store_bytes) / static_cast<double>(records);
  }
}
// A day each at one scan a second.
BENCHMARK(ManyRecordersIntoOneStore)->Args({100, 86'400, 1000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

#endif

// A large two-channel file at the fastest interval (the month-scale file of
// the viewer's benchmarks, cut to a size this machine backfills in seconds)
// shipped whole into the store, as chartview --ship does.
void BackfillIntoTheStore(benchmark::State& state) {
  const auto records = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TempDir folder(BENCH_DISK_DIR);
    const std::string path = folder.path("month.dat");
    bench_support::write_month_file(path, records, records / 2);
    event_lines::Start start;
    start.at.time = "2026-11-01T00:00:00.00+00:00";
    start.settings.channel_on = {true, true};
    std::ofstream(path + ".events") << event_lines::line_text(start) << '\n';
    // The file's own write-back is not the store's: it is done before the
    // timing starts.
    const int written = open(path.c_str(), O_RDONLY);
    fsync(written);
    close(written);
    const Store store(folder);
    if (!store.running()) {
      state.SkipWithError("victoria-metrics did not start");
      break;
    }
    platform::RecordFiles files;
    outlets::ship::StoreClient client(store.write_url());
    outlets::ship::FileShipper shipper(files, path, {"bench", "month.dat"}, [](const std::string&) {});
    state.ResumeTiming();
    const auto began = std::chrono::steady_clock::now();
    while (shipper.behind()) {
      if (shipper.post_next(client, static_cast<std::size_t>(state.range(1))).kind != outlets::ship::StoreAnswer::Kind::acknowledged) {
        state.SkipWithError("the store refused the records");
        break;
      }
      shipper.keep_position(false);
    }
    shipper.keep_position(true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    state.counters["records_per_second"] = static_cast<double>(shipper.records_shipped()) / seconds;
    state.counters["lines_per_second"] = 2.0 * static_cast<double>(shipper.records_shipped()) / seconds;
  }
}
BENCHMARK(BackfillIntoTheStore)->Args({2'000'000, 5000})->Args({2'000'000, 10'000})->Args({2'000'000, 50'000})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
