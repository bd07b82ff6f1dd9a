#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace bench_support {

// A program started with its output thrown away; -1 when it cannot start.
pid_t spawn_quietly(const std::vector<std::string>& arguments);
// Ends it with SIGTERM and waits for it.
void end_process(pid_t pid);
// Runs it to its end; its exit status, or -1.
int run_to_end(const std::vector<std::string>& arguments);

int free_loopback_port();
// Waits, up to the seconds given, for something to listen on the loopback port.
bool listens_soon(int port, double seconds);

// Debian's VictoriaMetrics with the flags the shipper needs, on a loopback
// port of its own, its data in the folder; stopped at destruction.
class VictoriaMetrics {
 public:
  explicit VictoriaMetrics(const std::string& folder);
  ~VictoriaMetrics();
  VictoriaMetrics(const VictoriaMetrics&) = delete;
  VictoriaMetrics& operator=(const VictoriaMetrics&) = delete;

  bool running() const { return running_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int port_;
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace bench_support
