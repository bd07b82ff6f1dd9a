#include "runner/shipping.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>

#include "platform/error_line.h"
#include "platform/files/record_files.h"

namespace runner {
namespace {

// The signals that stop a backfill, and the one its shipper ends with;
// blocked, so that only the wait for them takes them.
constexpr int shipped_signal = SIGUSR1;

sigset_t backfill_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, shipped_signal}) sigaddset(&signals, signal);
  return signals;
}

outlets::ship::ShipLog log_to(std::string name) {
  return [name = std::move(name)](const std::string& line) { platform::print_error_line(name, line); };
}

std::string progress_line(const std::string& file, const outlets::ship::ShipStatus& status, double seconds) {
  const std::int64_t total = status.records_shipped + status.lag_records;
  if (total == 0) return file + ": nothing to ship beyond its checkpoint";
  const int percent = total > 0 ? static_cast<int>(100 * status.records_shipped / total) : 100;
  char line[512];
  std::snprintf(line, sizeof line, "%s: %lld of %lld records shipped (%d%%), %.0f a second%s", file.c_str(),
                static_cast<long long>(status.records_shipped), static_cast<long long>(total), percent,
                seconds > 0 ? static_cast<double>(status.records_shipped) / seconds : 0.0,
                status.unanswered_seconds > 0 ? ", the store does not answer" : "");
  return line;
}

enum class Backfilled { whole, not_whole, stopped };

// The shipper's end signal that a stopped shipper still sends is taken, so
// that it never reaches the program once the signals are let through.
void take_shipped_signal() {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, shipped_signal);
  const timespec now{0, 0};
  sigtimedwait(&only, nullptr, &now);
}

// Ships one file to its end.
Backfilled backfill_file(const std::string& name, const std::string& url, const std::string& file,
                         const sigset_t& signals, record_index::HostFiles& files) {
  const bool terminal = isatty(STDERR_FILENO) == 1;
  outlets::ship::ShipSettings settings;
  settings.url = url;
  settings.host = outlets::ship::host_name();
  settings.batch_wait = std::chrono::milliseconds(0);
  // Nothing is written while a backfill runs: it ends when the file is
  // shipped, however long the store is away, or at a signal.
  settings.end_grace = std::chrono::hours(24 * 365);
  settings.on_end = [main = pthread_self()] { pthread_kill(main, shipped_signal); };
  const auto started = std::chrono::steady_clock::now();
  const auto seconds = [&started] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  int taken = 0;
  outlets::ship::ShipStatus status;
  {
    outlets::ship::Shipper shipper(settings, files, log_to(name));
    shipper.ship(file);
    shipper.end_when_shipped();
    // On a terminal the progress line is drawn again twice a second.
    const timespec progress_interval{0, 500'000'000};
    bool drawn = false;
    do {
      taken = terminal ? sigtimedwait(&signals, nullptr, &progress_interval) : sigwaitinfo(&signals, nullptr);
      status = shipper.status();
      if (terminal && status.file == file) {
        std::cerr << '\r' << name << ": " << progress_line(file, status, seconds()) << "\x1b[K" << std::flush;
        drawn = true;
      }
    } while (taken <= 0);
    if (drawn) std::cerr << '\n';
  }
  take_shipped_signal();
  if (!terminal && status.file == file) platform::print_error_line(name, progress_line(file, status, seconds()));
  if (taken != shipped_signal) return Backfilled::stopped;
  return status.file == file && status.lag_records == 0 ? Backfilled::whole : Backfilled::not_whole;
}

}  // namespace

std::unique_ptr<outlets::ship::Shipper> start_shipper(const HostOptions& options, const std::string& program_name,
                                                      record_index::HostFiles& files) {
  if (options.ship.empty()) return nullptr;
  outlets::ship::ShipSettings settings;
  settings.url = options.ship;
  settings.host = outlets::ship::host_name();
  return std::make_unique<outlets::ship::Shipper>(settings, files, log_to(program_name));
}

int backfill(std::string_view program_name, const std::string& url, const std::vector<std::string>& files) {
  const std::string name(program_name);
  const sigset_t signals = backfill_signals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &signals, &previous);
  platform::RecordFiles record_files;
  bool whole = true;
  for (const std::string& file : files) {
    // A signal stops the whole backfill; a file that cannot be read only itself.
    const Backfilled backfilled = backfill_file(name, url, file, signals, record_files);
    whole = whole && backfilled == Backfilled::whole;
    if (backfilled == Backfilled::stopped) break;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return whole ? 0 : 1;
}

}  // namespace runner
