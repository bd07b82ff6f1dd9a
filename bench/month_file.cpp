/*
 * Writes a large two-channel data file through a memory block that is flushed to disk about every
 * mebibyte, and times `wc -l` over such a file so the cost of just reading it can be compared with
 * other work on it.
 */
#include "bench/month_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

extern char** environ;

namespace bench_support {

void write_month_file(const std::string& path, std::size_t records, std::size_t spike) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return;
  std::vector<char> block;
  // Twice the flush threshold is reserved, so the one line that pushes the block past 1 MiB never
  // makes it reallocate.
  block.reserve(std::size_t{1} << 21);
  char line[64];
  for (std::size_t i = 0; i < records; ++i) {
    const double time = static_cast<double>(i) * fastest_plot_interval;
    const double sine = i == spike ? 4500.0 : 2000.0 * std::sin(static_cast<double>(i % 5000) * 2 * M_PI / 5000.0);
    const double triangle = std::fabs(static_cast<double>(i % 7000) - 3500.0) - 1750.0;
    // Times up to 99999.99 fit the eight-wide field; from 100000.00 on, a literal '%' comes first,
    // giving "%100000.00".
    const int n = time < 99999.995 ? std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", time, sine, triangle)
                                   : std::snprintf(line, sizeof line, "%%%.2f %9.3f %9.3f \r\n", time, sine, triangle);
    block.insert(block.end(), line, line + n);
    if (block.size() > (std::size_t{1} << 20)) {
      std::fwrite(block.data(), 1, block.size(), out);
      block.clear();
    }
  }
  // Writes the last partial block; with zero records this writes nothing and leaves an empty file.
  std::fwrite(block.data(), 1, block.size(), out);
  std::fclose(out);
}

double wc_l_seconds(const std::string& path) {
  // If no run could be spawned, this 1e9 is what is returned.
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The count goes to /dev/null, so only the time is measured.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("wc"), const_cast<char*>("-l"), const_cast<char*>(path.c_str()), nullptr};
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  return best;
}

}  // namespace bench_support
