#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop.h"
#include "tests/loopback_client.h"
#include "tests/temp_dir.h"

// The chart recorder run headless with its web server on a free loopback
// port, and the clients that load it: plain connections, as a browser's or
// Prometheus' look to the server.
namespace bench_support {

class ServedRecorder {
 public:
  // `serve` false: the same run without the server, for comparison.
  ServedRecorder(const std::string& binary, const std::vector<std::string>& options, const std::string& keys,
                 const TempDir& folder, bool serve = true);

  // The port it listens on, once it has said so on standard error (none
  // without the server, or when it did not start).
  std::optional<int> port() const { return port_; }
  // Processor time (user + system) it has used so far.
  double cpu_seconds() const;
  std::optional<int> wait(std::chrono::milliseconds limit) { return process_->wait(limit); }

 private:
  std::unique_ptr<desktop::ChildProcess> process_;
  std::optional<int> port_;
};

// One GET on a fresh loopback connection, read to its end; none when it
// failed or took longer than the limit.
std::optional<std::string> http_get(int port, const std::string& path, std::chrono::milliseconds limit);

// The value of an unlabelled sample in a Prometheus text, or none.
std::optional<double> metric_value(const std::string& metrics, const std::string& name);

// Clients that read /events as a live page does, each on its own thread,
// counting the scan events they received until they are destroyed.
class EventStreamClients {
 public:
  EventStreamClients(int port, int count);
  ~EventStreamClients();
  EventStreamClients(const EventStreamClients&) = delete;
  EventStreamClients& operator=(const EventStreamClients&) = delete;

  // The fewest scan events any one client has received.
  long fewest_scans() const;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::unique_ptr<std::atomic<long>>> scans_;
  std::vector<std::thread> threads_;
};

// Connections that are opened and then say nothing.
class IdleConnections {
 public:
  IdleConnections(int port, int count);
  ~IdleConnections();
  IdleConnections(const IdleConnections&) = delete;
  IdleConnections& operator=(const IdleConnections&) = delete;

  int opened() const { return static_cast<int>(clients_.size()); }

 private:
  std::vector<std::unique_ptr<LoopbackClient>> clients_;
};

// Marks posted from the page's own origin, a thousand a second on four
// threads as a script in a loop would, until destroyed; each on a fresh
// connection, its answer read.
class MarkFlood {
 public:
  explicit MarkFlood(int port);
  ~MarkFlood();
  MarkFlood(const MarkFlood&) = delete;
  MarkFlood& operator=(const MarkFlood&) = delete;

  long posted() const { return posted_; }
  long taken() const { return taken_; }  // answered 202

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> posted_{0};
  std::atomic<long> taken_{0};
  std::vector<std::thread> threads_;
};

}  // namespace bench_support
