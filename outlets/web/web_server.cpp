#include "outlets/web/web_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <microhttpd.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

#include "console/cp437.h"
#include "outlets/web/basic_login.h"
#include "outlets/web/connection_table.h"
#include "outlets/web/descriptor.h"
#include "outlets/web/event_handoff.h"
#include "outlets/web/event_history.h"
#include "outlets/web/event_stream.h"
#include "outlets/web/listen_socket.h"
#include "outlets/web/recording_notes.h"
#include "outlets/web/request_router.h"
#include "outlets/web/review.h"
#include "outlets/web/sse_text.h"
#include "outlets/web/status_json.h"

namespace outlets::web {

struct ServerCore;

namespace {

using Clock = std::chrono::steady_clock;

// A request head has this long to arrive, counted from the connection or
// from the end of the answer before: a client that trickles bytes is cut
// off as one that sends nothing.
constexpr auto request_head_time = std::chrono::seconds(10);
// What the kernel holds for a stream its client does not read: the
// program's own queue for the stream holds the rest, within its limit.
constexpr int stream_send_buffer = 32 * 1024;
// The same for a download its client does not read, with room to keep a
// distant client's transfer going at pace.
constexpr int download_send_buffer = 256 * 1024;
constexpr auto keep_alive_period = std::chrono::seconds(15);
constexpr int reconnect_milliseconds = 2000;
constexpr std::size_t history_capacity = 16384;
// The meter reads as fast as it can; its streams get the latest reading at
// this pace, which is all a page can show.
constexpr auto reading_period = std::chrono::milliseconds(100);
constexpr ConnectionTable::Limits connection_limits{};
// Beyond the limit, connections are still taken so that they can be told
// 503; past this many more they are closed as they come. The library's own
// limit lies far above, since at it the library stops taking connections
// and leaves them waiting unanswered.
constexpr std::size_t accepted_connections = connection_limits.connections + 32;
constexpr unsigned library_connection_limit = 1000;
constexpr int server_niceness = 10;
// Events are taken from the program at most this often: a fast recording's
// scans come in batches, and the program is spared a wake-up for each.
constexpr auto take_period = std::chrono::milliseconds(5);
// Once the program has ended, its streams have this long to be sent what
// waits for them and the end.
constexpr auto closing_time = std::chrono::seconds(2);

// Stops the library's daemon, closing every connection it holds.
struct DaemonStop {
  void operator()(MHD_Daemon* daemon) const { MHD_stop_daemon(daemon); }
};

struct Connection {
  MHD_Connection* connection = nullptr;
  int socket = -1;
  std::optional<Clock::time_point> head_due;  // while no request is being answered
  // Shut down here: the library lets it go at its next turn, which may come
  // after it has taken a new connection.
  bool cut = false;
};

// One client of /events.
struct Stream {
  Stream(ServerCore& server_in, MHD_Connection* connection_in, int socket_in, EventStream events_in,
         Clock::time_point now)
      : server(server_in), connection(connection_in), socket(socket_in), events(std::move(events_in)), taken_at(now) {}

  ServerCore& server;
  MHD_Connection* connection;
  int socket;
  EventStream events;
  // The last time the library took what it had to send, or that it was
  // woken with more: when it takes nothing for long, its client does not read.
  Clock::time_point taken_at;
  bool suspended = false;
  bool hung_up = false;
  bool given_up = false;
};

// One answer whose body is made as its client reads it.
struct Download {
  Download(ServerCore& server_in, MHD_Connection* connection_in, int socket_in,
           std::shared_ptr<AnswerPieces> pieces_in, Clock::time_point now)
      : server(server_in), connection(connection_in), socket(socket_in), pieces(std::move(pieces_in)), taken_at(now) {}

  ServerCore& server;
  MHD_Connection* connection;
  int socket;
  std::shared_ptr<AnswerPieces> pieces;
  // As a stream's: when the library takes nothing for long, its client does
  // not read.
  Clock::time_point taken_at;
  bool given_up = false;
};

std::optional<std::int64_t> parse_event_id(const char* text) {
  if (!text) return std::nullopt;
  std::int64_t id = 0;
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, id);
  if (result.ec != std::errc{} || result.ptr != end || id < 0) return std::nullopt;
  return id;
}

// The bytes of the request head as they came, from the request line to the
// blank line that ends it.
std::size_t head_size(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
  return info ? info->header_size : 0;
}

Connection* connection_record(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Connection*>(info->socket_context) : nullptr;
}

ConnectionTable::Id table_id(MHD_Connection* connection) { return reinterpret_cast<ConnectionTable::Id>(connection); }

// The bytes of the client's address, without its port.
std::string peer_address(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return {};
  const sockaddr* address = info->client_addr;
  if (address->sa_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    return std::string(reinterpret_cast<const char*>(&v6), sizeof v6);
  }
  const auto& v4 = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
  return std::string(reinterpret_cast<const char*>(&v4), sizeof v4);
}

std::string host_name() {
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

MHD_Result take_argument(void* cls, MHD_ValueKind, const char* key, const char* value) {
  static_cast<QueryArguments*>(cls)->emplace_back(key ? key : "", value ? value : "");
  return MHD_YES;
}

QueryArguments query_arguments(MHD_Connection* connection) {
  QueryArguments arguments;
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &take_argument, &arguments);
  return arguments;
}

int milliseconds_until(Clock::time_point moment, Clock::time_point now) {
  if (moment <= now) return 0;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - now).count();
  return static_cast<int>(std::min<long long>(left, 60'000));
}

}  // namespace

struct ServerCore {
  explicit ServerCore(const ServerSettings& settings);
  ~ServerCore();

  // Server thread.
  void run();
  void take_events();
  void take_events_when_due(Clock::time_point now);
  void on_event(const events::ProgramEvent& event);
  void tell_streams(const std::string& text);
  void send_held_reading(Clock::time_point now);
  void wake_streams();
  void send_keep_alive(Clock::time_point now);
  void cut_late_heads(Clock::time_point now);
  void give_up_stalled_answers(Clock::time_point now);
  void drop(Stream& stream);
  void reset(int socket, MHD_Connection* connection);
  int wait_milliseconds(Clock::time_point now) const;
  void take_requests(Clock::time_point now);
  void begin_closing(std::optional<events::RecordingEnd> how, Clock::time_point now);
  bool finished(Clock::time_point now) const;

  // The program's thread.
  void end(std::optional<events::RecordingEnd> how);
  void stop();

  // Called by the library on the server thread.
  void request_began(MHD_Connection* connection);
  void request_completed(MHD_Connection* connection);
  void connection_started(MHD_Connection* connection, void** socket_context);
  void connection_closed(MHD_Connection* connection, void** socket_context);
  void give_up(std::optional<ConnectionTable::Id> id);
  MHD_Result answer(MHD_Connection* connection, const char* url, const char* method);
  MHD_Response* make_response(MHD_Connection* connection, const Request& request, const Answer& answer);
  MHD_Response* open_stream(MHD_Connection* connection, const Request& request);
  MHD_Response* open_data_file();
  MHD_Response* open_download(MHD_Connection* connection, std::shared_ptr<AnswerPieces> pieces);
  ssize_t read_stream(Stream& stream, char* buffer, std::size_t max);
  ssize_t read_download(Download& download, char* buffer, std::size_t max);
  void suspend(Stream& stream);
  void resume(Stream& stream);
  void forget(Stream& stream);
  void cut(Connection& connection);
  std::size_t open_connections() const { return connections.size() - cut_connections; }

  ServerSettings settings;
  Descriptor loop_epoll;
  Descriptor stop_signal;
  EventHandoff handoff;
  WatchedProgram program{settings.program_name, settings.version, settings.alarms};
  Review review{settings.files, settings.review_paths, host_name()};
  EventHistory history{history_capacity};
  RecordingNotes notes;
  // Those of the library's connections it has told of; it tells of their
  // end while it stops, so that these go after it.
  std::unordered_map<MHD_Connection*, Connection> connections;
  std::size_t cut_connections = 0;
  ConnectionTable table{connection_limits, settings.credentials.has_value()};
  std::unordered_map<MHD_Connection*, Stream> streams;
  std::unordered_map<MHD_Connection*, Download> downloads;
  std::uint16_t port = 0;
  std::unique_ptr<MHD_Daemon, DaemonStop> daemon;
  Clock::time_point next_keep_alive{};
  Clock::time_point next_take{};
  bool take_waiting = false;  // the program handed events over before next_take
  std::optional<events::MeterReading> held_reading;  // the latest, not yet sent
  std::int64_t readings_sent = 0;
  Clock::time_point next_reading{};
  // What the program's thread asks, behind the stop signal.
  struct Requests {
    bool ended = false;
    std::optional<events::RecordingEnd> how;  // the program's end, when told
    bool stop = false;
  };
  std::mutex requests_mutex;
  Requests requests;
  // The server thread's copy.
  Requests taken_requests;
  std::optional<Clock::time_point> closing_until;  // once the program has ended
  std::thread thread;
};

namespace {

MHD_Result on_request(void* cls, MHD_Connection* connection, const char* url, const char* method,
                      const char*, const char*, std::size_t* upload_size, void** request_context) {
  auto& server = *static_cast<ServerCore*>(cls);
  const bool reads_nothing = std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
  if (!*request_context) {
    *request_context = cls;
    server.request_began(connection);
    // The library keeps a connection open only for an answer given once the
    // whole request is in; a method that is refused anyway is answered now.
    return reads_nothing ? MHD_YES : server.answer(connection, url, method);
  }
  if (*upload_size != 0) {
    // A body nothing here reads.
    *upload_size = 0;
    return MHD_YES;
  }
  return server.answer(connection, url, method);
}

MHD_Result on_accept(void* cls, const sockaddr*, socklen_t) {
  const auto& server = *static_cast<ServerCore*>(cls);
  return server.open_connections() < accepted_connections ? MHD_YES : MHD_NO;
}

void on_request_completed(void* cls, MHD_Connection* connection, void**, MHD_RequestTerminationCode) {
  static_cast<ServerCore*>(cls)->request_completed(connection);
}

void on_connection(void* cls, MHD_Connection* connection, void** socket_context,
                   MHD_ConnectionNotificationCode code) {
  auto& server = *static_cast<ServerCore*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    server.connection_started(connection, socket_context);
  } else {
    server.connection_closed(connection, socket_context);
  }
}

ssize_t on_stream_read(void* cls, std::uint64_t, char* buffer, std::size_t max) {
  auto& stream = *static_cast<Stream*>(cls);
  return stream.server.read_stream(stream, buffer, max);
}

void on_stream_end(void* cls) {
  auto& stream = *static_cast<Stream*>(cls);
  stream.server.forget(stream);
}

ssize_t on_download_read(void* cls, std::uint64_t, char* buffer, std::size_t max) {
  auto& download = *static_cast<Download*>(cls);
  return download.server.read_download(download, buffer, max);
}

void on_download_end(void* cls) {
  auto& download = *static_cast<Download*>(cls);
  download.server.downloads.erase(download.connection);
}

// Tags of what wakes the server thread, besides a stream's hang-up.
char handoff_tag;
char stop_tag;
char daemon_tag;

bool watch(const Descriptor& epoll, int descriptor, std::uint32_t what, void* tag, int operation = EPOLL_CTL_ADD) {
  epoll_event event{};
  event.events = what;
  event.data.ptr = tag;
  return epoll_ctl(epoll.get(), operation, descriptor, &event) == 0;
}

[[noreturn]] void cannot_start(const std::string& what) {
  throw std::runtime_error("cannot start the web server: " + what + ": " + std::strerror(errno));
}

Descriptor new_descriptor(int descriptor, const char* what) {
  if (descriptor < 0) cannot_start(what);
  return Descriptor(descriptor);
}

}  // namespace

ServerCore::ServerCore(const ServerSettings& server_settings)
    : settings(server_settings),
      loop_epoll(new_descriptor(epoll_create1(EPOLL_CLOEXEC), "no epoll")),
      stop_signal(new_descriptor(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC), "no eventfd")) {
  program.host = review.host();
  program.board = review.board();
  ListenSocket listening = open_listen_socket(settings.address);
  port = listening.port;
  const unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | (settings.address.ipv6 ? MHD_USE_IPv6 : 0);
  daemon.reset(MHD_start_daemon(flags, 0, &on_accept, this, &on_request, this,
                                MHD_OPTION_LISTEN_SOCKET, listening.descriptor.get(),
                                MHD_OPTION_CONNECTION_LIMIT, library_connection_limit,
                                MHD_OPTION_CONNECTION_TIMEOUT, unsigned(settings.give_up_after.count()),
                                MHD_OPTION_CONNECTION_MEMORY_LIMIT, std::size_t{32 * 1024},
                                MHD_OPTION_NOTIFY_COMPLETED, &on_request_completed, this,
                                MHD_OPTION_NOTIFY_CONNECTION, &on_connection, this,
                                MHD_OPTION_END));
  if (!daemon) throw std::runtime_error("cannot start the web server on " + settings.address.address);
  // The library closes the listening socket once it has started.
  listening.descriptor.release();
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon.get(), MHD_DAEMON_INFO_EPOLL_FD);
  // The handoff's wake-up is armed again each time the events are taken;
  // until then the program's handing over signals nothing.
  if (!info || !watch(loop_epoll, info->epoll_fd, EPOLLIN, &daemon_tag) ||
      !watch(loop_epoll, stop_signal.get(), EPOLLIN, &stop_tag) ||
      !watch(loop_epoll, handoff.wake_descriptor(), EPOLLIN | EPOLLONESHOT, &handoff_tag)) {
    cannot_start("cannot watch its sockets");
  }
  // Signals stay with the program's own thread, which waits for them.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  thread = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

ServerCore::~ServerCore() { stop(); }

void ServerCore::end(std::optional<events::RecordingEnd> how) {
  {
    const std::lock_guard lock(requests_mutex);
    if (requests.ended) return;
    requests.ended = true;
    requests.how = std::move(how);
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(stop_signal.get(), &one, sizeof one);
}

void ServerCore::stop() {
  end(std::nullopt);
  {
    const std::lock_guard lock(requests_mutex);
    requests.stop = true;
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(stop_signal.get(), &one, sizeof one);
  thread.join();
}

void ServerCore::run() {
  // When the processors are too busy for both, the recording goes first.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), server_niceness);
  epoll_event ready[32];
  while (!finished(Clock::now())) {
    const int count = epoll_wait(loop_epoll.get(), ready, std::size(ready), wait_milliseconds(Clock::now()));
    for (int i = 0; i < count; ++i) {
      void* tag = ready[i].data.ptr;
      if (tag == &handoff_tag) {
        take_waiting = true;
      } else if (tag == &stop_tag) {
        take_requests(Clock::now());
      } else if (tag != &daemon_tag) {
        // A stream's client hung up: the stream ends when the library runs it.
        auto& stream = *static_cast<Stream*>(tag);
        stream.hung_up = true;
        resume(stream);
      }
    }
    const Clock::time_point now = Clock::now();
    take_events_when_due(now);
    if (held_reading && now >= next_reading) {
      send_held_reading(now);
      wake_streams();
    }
    if (!streams.empty() && now >= next_keep_alive) send_keep_alive(now);
    cut_late_heads(now);
    give_up_stalled_answers(now);
    MHD_run(daemon.get());
  }
  // Those that had no time to end are reset when the library closes them.
  for (auto& [connection, stream] : streams) drop(stream);
}

void ServerCore::take_requests(Clock::time_point now) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t taken = read(stop_signal.get(), &count, sizeof count);
  {
    const std::lock_guard lock(requests_mutex);
    taken_requests = requests;
  }
  if (taken_requests.ended && !closing_until) begin_closing(taken_requests.how, now);
}

// Every stream is sent what the program handed over, then the program's
// end, and is ended; a stream opened from now on is ended as soon as it has
// the end.
void ServerCore::begin_closing(std::optional<events::RecordingEnd> how, Clock::time_point now) {
  take_events();
  const bool told = program.state == events::ProgramState::ended && !how;
  program.state = events::ProgramState::ended;
  if (how) program.program_end = std::move(how);
  if (!told) tell_streams(state_event(status_json(program)));
  closing_until = now + closing_time;
  for (auto& [connection, stream] : streams) resume(stream);
}

// Stopped once asked to, when every stream has ended or had its time.
bool ServerCore::finished(Clock::time_point now) const {
  return taken_requests.stop && (streams.empty() || (closing_until && now >= *closing_until));
}

int ServerCore::wait_milliseconds(Clock::time_point now) const {
  int wait = -1;
  MHD_UNSIGNED_LONG_LONG library_wait = 0;
  if (MHD_get_timeout(daemon.get(), &library_wait) == MHD_YES) {
    wait = static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(library_wait, 60'000));
  }
  const auto sooner = [&](Clock::time_point moment) {
    const int until = milliseconds_until(moment, now);
    if (wait < 0 || until < wait) wait = until;
  };
  if (!streams.empty()) sooner(next_keep_alive);
  if (held_reading) sooner(next_reading);
  if (take_waiting) sooner(next_take);
  if (closing_until && !streams.empty()) sooner(*closing_until);
  for (const auto& [connection, stream] : streams) {
    if (!stream.suspended && !stream.given_up) sooner(stream.taken_at + settings.give_up_after);
  }
  for (const auto& [connection, download] : downloads) {
    if (!download.given_up) sooner(download.taken_at + settings.give_up_after);
  }
  for (const auto& [library_connection, connection] : connections) {
    if (connection.head_due) sooner(*connection.head_due);
  }
  return wait;
}

void ServerCore::take_events_when_due(Clock::time_point now) {
  if (!take_waiting || now < next_take) return;
  take_waiting = false;
  next_take = now + take_period;
  take_events();
  // Should the wake-up not be watched again, the events are taken on the
  // next turn all the same.
  take_waiting = !watch(loop_epoll, handoff.wake_descriptor(), EPOLLIN | EPOLLONESHOT, &handoff_tag, EPOLL_CTL_MOD);
}

void ServerCore::take_events() {
  // Scans lost in the handoff leave a hole in the history's ids, which the
  // streams tell as a gap.
  program.events_lost += handoff.take_all([this](const events::ProgramEvent& event) { on_event(event); });
  wake_streams();
}

void ServerCore::on_event(const events::ProgramEvent& event) {
  program.apply(event);
  if (const auto* scan = std::get_if<events::Scan>(&event)) {
    history.append(scan->number, scan_event(*scan));
  } else if (const auto* reading = std::get_if<events::MeterReading>(&event)) {
    held_reading = *reading;
    send_held_reading(Clock::now());
  } else if (const auto* start = std::get_if<events::RecordingStart>(&event)) {
    if (!start->data_file_path.empty()) {
      review.follow(start->data_file_path, console::cp437_text_to_utf8(start->data_file_name),
                    start->data_file_bytes_before);
    }
    program.board = review.board();
    history.clear();
    notes.clear();
    const std::string state = state_event(status_json(program));
    for (auto& [connection, stream] : streams) stream.events.start_recording(state);
  } else if (const auto* mark = std::get_if<events::Mark>(&event)) {
    const std::string text = mark_event(*mark);
    tell_streams(text);
    notes.add_mark(text);
  } else if (const auto* change = std::get_if<events::AlarmChange>(&event)) {
    const std::string text = alarm_event(*change);
    tell_streams(text);
    notes.set_alarm(*change, text);
  } else {
    const bool runs = program.state == events::ProgramState::recording || program.state == events::ProgramState::paused;
    if (!runs || std::holds_alternative<events::RecordingEnd>(event)) review.stopped();
    tell_streams(state_event(status_json(program)));
  }
}

void ServerCore::send_held_reading(Clock::time_point now) {
  if (!held_reading || now < next_reading) return;
  ++readings_sent;
  history.append(readings_sent, reading_event(*held_reading, readings_sent));
  held_reading.reset();
  next_reading = now + reading_period;
}

void ServerCore::tell_streams(const std::string& text) {
  for (auto& [connection, stream] : streams) stream.events.queue(text, history);
}

// Streams that wait get what came; those that let their queue fill are cut off.
void ServerCore::wake_streams() {
  for (auto& [connection, stream] : streams) {
    if (stream.events.full(history)) {
      drop(stream);
    } else if (stream.suspended && stream.events.has_waiting(history)) {
      resume(stream);
    }
  }
}

void ServerCore::send_keep_alive(Clock::time_point now) {
  tell_streams(std::string(keep_alive_comment()));
  wake_streams();
  next_keep_alive = now + keep_alive_period;
}

void ServerCore::cut_late_heads(Clock::time_point now) {
  for (auto& [library_connection, connection] : connections) {
    if (connection.head_due && *connection.head_due <= now) {
      connection.head_due.reset();
      cut(connection);
    }
  }
}

void ServerCore::cut(Connection& connection) {
  if (connection.cut) return;
  connection.cut = true;
  ++cut_connections;
  table.give_up(table_id(connection.connection));
  shutdown(connection.socket, SHUT_RDWR);
}

void ServerCore::give_up(std::optional<ConnectionTable::Id> id) {
  if (!id) return;
  const auto found = connections.find(reinterpret_cast<MHD_Connection*>(*id));
  if (found != connections.end()) cut(found->second);
}

void ServerCore::connection_started(MHD_Connection* connection, void** socket_context) {
  const MHD_ConnectionInfo* socket = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  Connection& record = connections[connection];
  record = Connection{connection, socket ? socket->connect_fd : -1, Clock::now() + request_head_time};
  *socket_context = &record;
  give_up(table.open(table_id(connection), peer_address(connection)));
}

void ServerCore::connection_closed(MHD_Connection* connection, void** socket_context) {
  const auto found = connections.find(connection);
  if (!*socket_context || found == connections.end()) return;
  if (found->second.cut) --cut_connections;
  connections.erase(found);
  table.close(table_id(connection));
  *socket_context = nullptr;
}

void ServerCore::request_began(MHD_Connection* connection) {
  if (Connection* record = connection_record(connection)) record->head_due.reset();
  table.answering(table_id(connection));
}

void ServerCore::request_completed(MHD_Connection* connection) {
  if (Connection* record = connection_record(connection)) record->head_due = Clock::now() + request_head_time;
  table.idle(table_id(connection));
}

MHD_Result ServerCore::answer(MHD_Connection* connection, const char* url, const char* method) {
  Request request;
  request.method = method;
  request.path = url;
  if (const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST)) {
    request.host = host;
  }
  request.head_bytes = head_size(connection);
  if (const char* authorization =
          MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION)) {
    request.login = basic_login(authorization);
  }
  const RouterSettings router{settings.address.loopback, &settings.credentials, settings.live};
  if (logged_in(request, router)) {
    bool placed = false;
    give_up(table.logged_in(table_id(connection), placed));
  }
  request.within_limit = table.placed(table_id(connection));
  request.room_for_stream = table.room_for_stream(table_id(connection));
  if (settings.ship_status) program.ship = settings.ship_status();
  Answer answer = route(request, router, program);
  if (answer.kind == Answer::Kind::review) {
    answer = review.answer(request.path, query_arguments(connection));
    answer.headers.emplace_back("Cache-Control", "no-store");
  }
  MHD_Response* response = make_response(connection, request, answer);
  if (!response) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.content_type.c_str());
  MHD_add_response_header(response, "Content-Security-Policy", content_security_policy.data());
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
  for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
  if (answer.close_connection) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const std::string realm = settings.program_name;
  const MHD_Result queued = answer.asks_login ? MHD_queue_basic_auth_fail_response(connection, realm.c_str(), response)
                                              : MHD_queue_response(connection, answer.status, response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Response* ServerCore::make_response(MHD_Connection* connection, const Request& request,
                                                const Answer& answer) {
  const bool head = request.method == "HEAD";
  if (answer.kind == Answer::Kind::event_stream && !head) return open_stream(connection, request);
  if (answer.pieces && !head) return open_download(connection, answer.pieces);
  if (answer.kind == Answer::Kind::data_file) {
    if (MHD_Response* file = open_data_file()) return file;
    const std::string missing = "The data file cannot be read\n";
    return MHD_create_response_from_buffer(missing.size(), const_cast<char*>(missing.data()), MHD_RESPMEM_MUST_COPY);
  }
  return MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()),
                                         MHD_RESPMEM_MUST_COPY);
}

MHD_Response* ServerCore::open_stream(MHD_Connection* connection, const Request&) {
  // Where the client left off: the Last-Event-ID a reconnecting EventSource
  // sends, or the same as a query argument for a page that starts afresh.
  std::optional<std::int64_t> after =
      parse_event_id(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Last-Event-ID"));
  if (!after) after = parse_event_id(MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "last-event-id"));
  const std::int64_t latest = history.latest_id();
  // An id beyond this recording's latest comes from an earlier recording:
  // this one is sent from its start.
  std::int64_t start = after ? *after : latest;
  if (start > latest) start = 0;
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (!info) return nullptr;
  const auto [place, added] = streams.try_emplace(
      connection, *this, connection, info->connect_fd,
      EventStream(start, retry_field(reconnect_milliseconds) + state_event(status_json(program)) + notes.text(),
                  history),
      Clock::now());
  if (!added) return nullptr;
  setsockopt(info->connect_fd, SOL_SOCKET, SO_SNDBUF, &stream_send_buffer, sizeof stream_send_buffer);
  Stream& stream = place->second;
  MHD_Response* response =
      MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 * 1024, &on_stream_read, &stream, &on_stream_end);
  if (!response) {
    streams.erase(place);
    return nullptr;
  }
  // While a stream waits for events the library does not watch its socket;
  // a hang-up wakes the server so that it can let the library close it. The
  // socket is watched for the stream's life, told once of a hang-up.
  if (!watch(loop_epoll, stream.socket, EPOLLRDHUP | EPOLLET, &stream)) {
    MHD_destroy_response(response);  // which forgets the stream
    return nullptr;
  }
  if (streams.size() == 1) next_keep_alive = Clock::now() + keep_alive_period;
  table.streaming(table_id(connection));
  return response;
}

// The data file as far as its records are whole, through the one path the
// program named; nothing a client sends takes part in it.
MHD_Response* ServerCore::open_data_file() {
  Descriptor file(open(program.data_file_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  const std::uint64_t size = std::min<std::uint64_t>(program.data_file_bytes, std::uint64_t(status.st_size));
  MHD_Response* response = MHD_create_response_from_fd_at_offset64(size, file.get(), 0);
  // The answer closes the file from here on.
  if (response) file.release();
  return response;
}

MHD_Response* ServerCore::open_download(MHD_Connection* connection, std::shared_ptr<AnswerPieces> pieces) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (!info) return nullptr;
  const auto [place, added] =
      downloads.try_emplace(connection, *this, connection, info->connect_fd, std::move(pieces), Clock::now());
  if (!added) return nullptr;
  setsockopt(info->connect_fd, SOL_SOCKET, SO_SNDBUF, &download_send_buffer, sizeof download_send_buffer);
  MHD_Response* response =
      MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 32 * 1024, &on_download_read, &place->second,
                                        &on_download_end);
  if (!response) downloads.erase(place);
  return response;
}

// A body that cannot be made whole ends the answer as an error: the
// library cuts the connection off rather than end the body cleanly.
ssize_t ServerCore::read_download(Download& download, char* buffer, std::size_t max) {
  download.taken_at = Clock::now();
  if (download.given_up) return MHD_CONTENT_READER_END_WITH_ERROR;
  try {
    const std::size_t count = download.pieces->fill(buffer, max);
    return count > 0 ? static_cast<ssize_t>(count) : MHD_CONTENT_READER_END_OF_STREAM;
  } catch (const std::exception&) {
    return MHD_CONTENT_READER_END_WITH_ERROR;
  }
}

ssize_t ServerCore::read_stream(Stream& stream, char* buffer, std::size_t max) {
  stream.taken_at = Clock::now();
  if (stream.hung_up || stream.events.full(history)) return MHD_CONTENT_READER_END_WITH_ERROR;
  const std::size_t count = stream.events.fill(history, buffer, max);
  if (count > 0) return static_cast<ssize_t>(count);
  if (closing_until) return MHD_CONTENT_READER_END_OF_STREAM;
  suspend(stream);
  return 0;
}

void ServerCore::suspend(Stream& stream) {
  MHD_suspend_connection(stream.connection);
  stream.suspended = true;
}

void ServerCore::resume(Stream& stream) {
  if (!stream.suspended) return;
  stream.suspended = false;
  stream.taken_at = Clock::now();
  MHD_resume_connection(stream.connection);
}

// A stream or a download with something to send that its client has not
// let the library send for long is given up.
void ServerCore::give_up_stalled_answers(Clock::time_point now) {
  for (auto& [connection, stream] : streams) {
    if (!stream.suspended && !stream.given_up && now >= stream.taken_at + settings.give_up_after) drop(stream);
  }
  for (auto& [connection, download] : downloads) {
    if (!download.given_up && now >= download.taken_at + settings.give_up_after) {
      download.given_up = true;
      reset(download.socket, download.connection);
    }
  }
}

void ServerCore::drop(Stream& stream) {
  if (stream.given_up) return;
  stream.given_up = true;
  resume(stream);
  reset(stream.socket, stream.connection);
}

// Reset, so that the kernel lets go of what it holds for the client at
// once, and the client learns of it, though it reads nothing.
void ServerCore::reset(int socket, MHD_Connection* connection) {
  const linger reset_at_close{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset_at_close, sizeof reset_at_close);
  if (Connection* record = connection_record(connection)) cut(*record);
}

void ServerCore::forget(Stream& stream) {
  // The socket is still open: the library closes it after it lets go of the
  // answer. Not watched, or no more, it leaves nothing to undo.
  epoll_ctl(loop_epoll.get(), EPOLL_CTL_DEL, stream.socket, nullptr);
  streams.erase(stream.connection);
}

WebServer::WebServer(const ServerSettings& settings) : running_(std::make_unique<ServerCore>(settings)) {}

WebServer::~WebServer() = default;

events::ProgramEvents& WebServer::listener() { return running_->handoff; }

void WebServer::program_ended(const events::RecordingEnd& how) { running_->end(how); }

std::string WebServer::url() const {
  const ServeAddress& address = running_->settings.address;
  const std::string host = address.ipv6 ? "[" + address.address + "]" : address.address;
  return "http://" + host + ":" + std::to_string(running_->port) + "/";
}

}  // namespace outlets::web
