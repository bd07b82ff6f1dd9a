// Long recordings on the virtual clock, which runs as fast as the idle step
// and the clock reads allow: a 26-hour recording at one scan a second, the
// same into a data file on the disk, whose syncs follow the real clock, and
// one channel scanned every 0.0001 s into a data file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "tests/desktop.h"
#include "tests/temp_dir.h"

#ifdef CHARTREC_BINARY

namespace {

using namespace std::chrono_literals;

// Wall seconds of a headless run on the virtual clock; none when it did not
// end.
std::optional<double> run_virtual(const std::string& keys, const TempDir& folder) {
  const auto started = std::chrono::steady_clock::now();
  desktop::ChildProcess program(
      {CHARTREC_BINARY, "--display=headless", "--clock=virtual", "--keys=" + keys, "--screen-dump=final"}, {},
      folder.path(""));
  if (!program.wait(120s)) return std::nullopt;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

std::size_t lines_in(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

void VirtualDayLongRecording(benchmark::State& state) {
  for (auto _ : state) {
    TempDir folder;
    const auto seconds = run_virtual("21{Enter}{Enter}{Enter}{wait 93600}{Esc}", folder);
    if (!seconds || folder.read("final.txt").find("SCAN #  93601") == std::string::npos) {
      state.SkipWithError("the recording did not run its course");
      break;
    }
    state.counters["wall_seconds"] = *seconds;
  }
}
BENCHMARK(VirtualDayLongRecording)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void VirtualDayLongRecordingIntoFileOnDisk(benchmark::State& state) {
  for (auto _ : state) {
    TempDir folder(BENCH_DISK_DIR);
    const auto seconds = run_virtual("21{Enter}{Enter}day.dat{Enter}{wait 93600}{Esc}", folder);
    if (!seconds || lines_in(folder.read("day.dat")) != 93'601) {
      state.SkipWithError("the recording did not run its course");
      break;
    }
    state.counters["wall_seconds"] = *seconds;
  }
}
BENCHMARK(VirtualDayLongRecordingIntoFileOnDisk)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void VirtualFastestScansIntoFile(benchmark::State& state) {
  for (auto _ : state) {
    TempDir folder;
    const auto seconds = run_virtual("20.0001{Enter}{Enter}fast.dat{Enter}{wait 30}{Esc}", folder);
    const std::size_t scans = lines_in(folder.read("fast.dat"));
    if (!seconds || scans < 100'000) {
      state.SkipWithError("the recording did not run its course");
      break;
    }
    state.counters["scans_per_wall_second"] = static_cast<double>(scans) / *seconds;
  }
}
BENCHMARK(VirtualFastestScansIntoFile)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

#endif
