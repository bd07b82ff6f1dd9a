#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "events/alarm.h"
#include "events/program_events.h"
#include "outlets/web/serve_address.h"
#include "outlets/web/credentials.h"
#include "outlets/ship/ship_status.h"
#include "record_index/host_files.h"

namespace outlets::web {

struct ServerSettings {
  ServeAddress address;
  std::optional<Credentials> credentials;  // none: no login asked
  std::string program_name;
  std::string version;
  std::vector<events::AlarmRule> alarms;  // shown in /metrics from the start, each off until it comes on
  // A client that lets an answer or a stream make no progress for this long
  // is given up.
  std::chrono::seconds give_up_after{30};
  // Where the review of recordings opens data files; none: no review.
  record_index::HostFiles* files = nullptr;
  // The files reviewed from the start (a viewer's); a recorder's data file
  // is reviewed from its recording's start.
  std::vector<std::string> review_paths;
  // A viewer's server has no scans, metrics or data file of a recording
  // that runs.
  bool live = true;
  // The store's base URL (http://HOST:8428) that a lab's server reads the
  // recorders from; empty: none.
  std::string store_url;
  // How long each question to the store may take (a /history asks two, at
  // once): a store that does not answer is told after that, and the page
  // says so; a month's columns take a busy store a second or two.
  std::chrono::milliseconds store_allowed{10000};
  // The shipper's status for /status and /metrics; none without a shipper.
  std::function<ship::ShipStatus()> ship_status;
};

struct ServerCore;

// The live view of one program over HTTP: the page, /events, /metrics,
// /status and /recording, and the review of its recordings (/recordings,
// /history, /history.csv), read from the data file on the server's thread.
// It listens from construction to destruction on a thread of its own that
// sleeps until a request or an event wakes it. It only reads: the program
// tells it what happens through listener(), whose calls return at once
// whatever the clients do.
class WebServer {
 public:
  // Listens; throws std::runtime_error when it cannot.
  explicit WebServer(const ServerSettings& settings);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Where the program tells what happens. Once it tells its end
  // (events::ProgramEnd), each stream is sent what waits for it and the
  // program's end, then ended cleanly, within two seconds at the most; the
  // destructor waits for that. Without that event, the destructor tells the
  // end without a cause.
  events::ProgramEvents& listener();
  // Where it listens, e.g. "http://127.0.0.1:8627/".
  std::string url() const;

 private:
  std::unique_ptr<ServerCore> running_;
};

}  // namespace outlets::web
