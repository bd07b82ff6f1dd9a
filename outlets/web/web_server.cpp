#include "outlets/web/web_server.h"

#include <microhttpd.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "console/cp437.h"
#include "outlets/web/basic_login.h"
#include "outlets/web/descriptor.h"
#include "outlets/web/downloads.h"
#include "outlets/web/event_handoff.h"
#include "outlets/web/library_connections.h"
#include "outlets/web/listen_socket.h"
#include "outlets/web/live_streams.h"
#include "outlets/web/login_throttle.h"
#include "outlets/web/loop_watch.h"
#include "outlets/web/mark_writes.h"
#include "outlets/web/request_router.h"
#include "outlets/web/review.h"
#include "outlets/web/sse_text.h"
#include "outlets/web/status_json.h"
#include "outlets/web/store_review.h"

namespace outlets::web {
namespace {

// The library's own limit lies far above the server's, since at it the
// library stops taking connections and leaves them waiting unanswered.
constexpr unsigned library_connection_limit = 1000;
constexpr int server_niceness = 10;
// Events are taken from the program at most this often: a fast recording's
// scans come in batches, and the program is spared a wake-up for each.
constexpr auto take_period = std::chrono::milliseconds(5);

// Stops the library's daemon, closing every connection it holds.
struct DaemonStop {
  void operator()(MHD_Daemon* daemon) const { MHD_stop_daemon(daemon); }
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

double wall_clock_now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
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

int milliseconds_until(ServerClock::time_point moment, ServerClock::time_point now) {
  if (moment <= now) return 0;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(moment - now).count();
  return static_cast<int>(std::min<long long>(left, 60'000));
}

// Tags of what wakes the server thread, besides a stream's hang-up.
char handoff_tag;
char stop_tag;
char daemon_tag;
char store_tag;

[[noreturn]] void cannot_start(const std::string& what) {
  throw std::runtime_error("cannot start the web server: " + what + ": " + std::strerror(errno));
}

Descriptor new_descriptor(int descriptor, const char* what) {
  if (descriptor < 0) cannot_start(what);
  return Descriptor(descriptor);
}

// The body of a write, kept up to its limit while it arrives.
struct RequestBody {
  std::string bytes;
  bool too_large = false;
};

bool is_write(const char* url, const char* method) {
  return std::strcmp(method, "POST") == 0 && std::strcmp(url, "/marks") == 0;
}

}  // namespace

// The server's loop, and the parts it runs: the library's connections and
// their limits, the live streams, the review and its downloads. Each request
// is routed to an answer, which the part it belongs to makes; a new endpoint
// is a new kind of answer and the part that makes it.
struct ServerCore {
  explicit ServerCore(const ServerSettings& settings);
  ~ServerCore();

  // The program's thread: the program's end, once every event is handed
  // over (none: without a cause), and the server's stop.
  void end(std::optional<events::RecordingEnd> how);
  void stop();

  // The server's thread.
  void run();
  void take_events();
  void take_events_when_due(ServerClock::time_point now);
  void on_event(const events::ProgramEvent& event);
  int wait_milliseconds(ServerClock::time_point now) const;
  void take_requests(ServerClock::time_point now);
  void begin_closing(std::optional<events::RecordingEnd> how, ServerClock::time_point now);
  bool finished(ServerClock::time_point now) const;
  MHD_Result answer(MHD_Connection* connection, const char* url, const char* method,
                    const RequestBody* body = nullptr);
  MHD_Result queue_answer(MHD_Connection* connection, bool head, const Answer& answer);
  void resume_store_waiters(const StoreQuestions::Woken& woken);
  Answer write_answer(MHD_Connection* connection, const RequestBody* body);
  MHD_Response* make_response(MHD_Connection* connection, bool head, const Answer& answer);
  MHD_Response* open_stream(MHD_Connection* connection);
  void check_login(MHD_Connection* connection, Request& request, const RouterSettings& router);

  // What the program tells: its end comes apart from the handoff's ring,
  // where it could be lost were the ring full.
  struct ProgramSide : events::ProgramEvents {
    explicit ProgramSide(ServerCore& core_in) : core(core_in) {}
    events::MarkRequests* mark_requests() override { return core.settings.live ? &core.mark_requests : nullptr; }
    void tell(const events::ProgramEvent& event) override {
      if (const auto* end = std::get_if<events::ProgramEnd>(&event)) {
        core.end(end->how);
      } else {
        core.handoff.tell(event);
      }
    }
    ServerCore& core;
  };

  ServerSettings settings;
  Descriptor loop_epoll;
  Descriptor stop_signal;
  EventHandoff handoff;
  ProgramSide program_side{*this};
  WatchedProgram program{settings.program_name, settings.version, settings.alarms};
  Review review{settings.files, settings.review_paths, host_name()};
  std::unique_ptr<StoreReview> store_review =
      settings.store_url.empty() ? nullptr
                                 : std::make_unique<StoreReview>(settings.store_url, &wall_clock_now, settings.store_allowed);
  LibraryConnections connections{settings.credentials.has_value()};
  LoginThrottle logins;
  LiveStreams streams{connections, loop_epoll, settings.give_up_after};
  Downloads downloads{connections, settings.give_up_after};
  events::MarkRequests mark_requests;
  MarkWrites mark_writes{mark_requests};
  // Those whose work the loop runs when it falls due.
  std::array<ServerPart*, 3> parts{&connections, &streams, &downloads};
  std::uint16_t port = 0;
  std::unique_ptr<MHD_Daemon, DaemonStop> daemon;
  ServerClock::time_point next_take{};
  bool take_waiting = false;  // the program handed events over before next_take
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
  bool closing = false;  // once the program has ended
  std::thread thread;
};

namespace {

MHD_Result on_request(void* cls, MHD_Connection* connection, const char* url, const char* method,
                      const char*, const char* upload, std::size_t* upload_size, void** request_context) {
  auto& server = *static_cast<ServerCore*>(cls);
  const bool reads_nothing = std::strcmp(method, "GET") == 0 || std::strcmp(method, "HEAD") == 0;
  if (!*request_context) {
    server.connections.request_began(connection);
    if (is_write(url, method)) {
      *request_context = new RequestBody;
      return MHD_YES;
    }
    *request_context = cls;
    // The library keeps a connection open only for an answer given once the
    // whole request is in; a method that is refused anyway is answered now.
    return reads_nothing ? MHD_YES : server.answer(connection, url, method);
  }
  auto* body = *request_context == cls ? nullptr : static_cast<RequestBody*>(*request_context);
  if (*upload_size != 0) {
    // A body only a write reads, and only up to its limit.
    if (body && !body->too_large) {
      if (body->bytes.size() + *upload_size > mark_body_limit) {
        body->too_large = true;
        body->bytes.clear();
      } else {
        body->bytes.append(upload, *upload_size);
      }
    }
    *upload_size = 0;
    return MHD_YES;
  }
  return server.answer(connection, url, method, body);
}

MHD_Result on_accept(void* cls, const sockaddr*, socklen_t) {
  return static_cast<ServerCore*>(cls)->connections.takes_more() ? MHD_YES : MHD_NO;
}

void on_request_completed(void* cls, MHD_Connection* connection, void** request_context,
                          MHD_RequestTerminationCode) {
  if (*request_context && *request_context != cls) delete static_cast<RequestBody*>(*request_context);
  *request_context = nullptr;
  auto& server = *static_cast<ServerCore*>(cls);
  if (server.store_review) server.store_review->forget(connection);
  server.connections.request_completed(connection);
}

std::size_t on_unescape(void* cls, MHD_Connection* connection, char* text) {
  return static_cast<ServerCore*>(cls)->connections.unescape(connection, text);
}

void on_connection(void* cls, MHD_Connection* connection, void** socket_context,
                   MHD_ConnectionNotificationCode code) {
  LibraryConnections& connections = static_cast<ServerCore*>(cls)->connections;
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    connections.started(connection, socket_context);
  } else {
    connections.closed(connection, socket_context);
  }
}

}  // namespace

ServerCore::ServerCore(const ServerSettings& server_settings)
    : settings(server_settings),
      loop_epoll(new_descriptor(epoll_create1(EPOLL_CLOEXEC), "no epoll")),
      stop_signal(new_descriptor(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC), "no eventfd")) {
  program.host = review.host();
  program.board = review.board();
  program.store = settings.store_url;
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
                                MHD_OPTION_UNESCAPE_CALLBACK, &on_unescape, this,
                                MHD_OPTION_END));
  if (!daemon) throw std::runtime_error("cannot start the web server on " + settings.address.address);
  // The library closes the listening socket once it has started.
  listening.descriptor.release();
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon.get(), MHD_DAEMON_INFO_EPOLL_FD);
  // The handoff's wake-up is armed again each time the events are taken;
  // until then the program's handing over signals nothing.
  if (!info || !watch(loop_epoll, info->epoll_fd, EPOLLIN, &daemon_tag) ||
      !watch(loop_epoll, stop_signal.get(), EPOLLIN, &stop_tag) ||
      !watch(loop_epoll, handoff.wake_descriptor(), EPOLLIN | EPOLLONESHOT, &handoff_tag) ||
      (store_review && !watch(loop_epoll, store_review->questions().ready_descriptor(), EPOLLIN, &store_tag))) {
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
  while (!finished(ServerClock::now())) {
    const int count = epoll_wait(loop_epoll.get(), ready, std::size(ready), wait_milliseconds(ServerClock::now()));
    for (int i = 0; i < count; ++i) {
      void* tag = ready[i].data.ptr;
      if (tag == &handoff_tag) {
        take_waiting = true;
      } else if (tag == &stop_tag) {
        take_requests(ServerClock::now());
      } else if (tag == &store_tag) {
        resume_store_waiters(store_review->questions().woken());
      } else if (tag != &daemon_tag) {
        streams.hung_up(tag);
      }
    }
    const ServerClock::time_point now = ServerClock::now();
    take_events_when_due(now);
    for (ServerPart* part : parts) part->run_due(now);
    MHD_run(daemon.get());
  }
  streams.drop_all();
  // The library stops only once no connection is suspended.
  if (store_review) resume_store_waiters(store_review->questions().all_waiting());
}

// Those that waited for the store go on: a request to take its answer, a
// download to take its next piece.
void ServerCore::resume_store_waiters(const StoreQuestions::Woken& woken) {
  for (const void* connection : woken.requests) {
    MHD_resume_connection(static_cast<MHD_Connection*>(const_cast<void*>(connection)));
  }
  for (const void* pieces : woken.downloads) downloads.resume(pieces);
}

void ServerCore::take_requests(ServerClock::time_point now) {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t taken = read(stop_signal.get(), &count, sizeof count);
  {
    const std::lock_guard lock(requests_mutex);
    taken_requests = requests;
  }
  if (taken_requests.ended && !closing) begin_closing(taken_requests.how, now);
}

// Every stream is sent what the program handed over, then the program's
// end, and is ended; a stream opened from now on is ended as soon as it has
// the end.
void ServerCore::begin_closing(std::optional<events::RecordingEnd> how, ServerClock::time_point now) {
  take_events();
  const bool told = program.state == events::ProgramState::ended && !how;
  program.state = events::ProgramState::ended;
  if (how) program.program_end = std::move(how);
  if (!told) streams.tell(state_event(status_json(program)));
  closing = true;
  streams.close(now);
}

// Stopped once asked to, when every stream has ended or had its time.
bool ServerCore::finished(ServerClock::time_point now) const { return taken_requests.stop && streams.done(now); }

int ServerCore::wait_milliseconds(ServerClock::time_point now) const {
  int wait = -1;
  MHD_UNSIGNED_LONG_LONG library_wait = 0;
  if (MHD_get_timeout(daemon.get(), &library_wait) == MHD_YES) {
    wait = static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(library_wait, 60'000));
  }
  const auto sooner = [&](ServerClock::time_point moment) {
    const int until = milliseconds_until(moment, now);
    if (wait < 0 || until < wait) wait = until;
  };
  if (take_waiting) sooner(next_take);
  for (const ServerPart* part : parts) {
    if (const auto due = part->next_due()) sooner(*due);
  }
  return wait;
}

void ServerCore::take_events_when_due(ServerClock::time_point now) {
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
  streams.wake();
}

void ServerCore::on_event(const events::ProgramEvent& event) {
  program.apply(event);
  if (const auto* mark = std::get_if<events::Mark>(&event)) mark_writes.mark_told(mark->number);
  if (const auto* start = std::get_if<events::RecordingStart>(&event)) {
    if (!start->data_file_path.empty()) {
      review.follow(start->data_file_path, console::cp437_text_to_utf8(start->data_file_name),
                    start->data_file_bytes_before);
    }
    program.board = review.board();
  } else if (std::holds_alternative<events::RecordingEnd>(event) ||
             std::holds_alternative<events::ProgramState>(event) ||
             std::holds_alternative<events::PauseChange>(event) ||
             std::holds_alternative<events::ChartRestart>(event)) {
    const bool runs = program.state == events::ProgramState::recording || program.state == events::ProgramState::paused;
    if (!runs || std::holds_alternative<events::RecordingEnd>(event)) review.stopped();
  }
  streams.on_event(event, program);
}

MHD_Result ServerCore::answer(MHD_Connection* connection, const char* url, const char* method,
                              const RequestBody* body) {
  const bool head = std::strcmp(method, "HEAD") == 0;
  // A request that waited for the store, woken: its answer is made.
  if (store_review) {
    if (std::optional<Answer> made = store_review->take(connection)) return queue_answer(connection, head, *made);
  }
  Request request;
  request.method = method;
  request.path = url;
  if (const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST)) {
    request.host = host;
  }
  request.head_bytes = head_size(connection);
  request.nul_in_target = connections.nul_in_target(connection);
  if (const char* authorization =
          MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION)) {
    request.login = basic_login(authorization);
  }
  const RouterSettings router{settings.address.loopback, &settings.credentials, settings.live, store_review != nullptr};
  check_login(connection, request, router);
  request.within_limit = connections.placed(connection);
  request.room_for_stream = connections.room_for_stream(connection);
  if (settings.ship_status) program.ship = settings.ship_status();
  Answer answer = route(request, router, program);
  if (answer.kind == Answer::Kind::review) {
    answer = review.answer(request.path, query_arguments(connection));
    answer.headers.emplace_back("Cache-Control", "no-store");
  } else if (answer.kind == Answer::Kind::store_review) {
    std::optional<Answer> at_once = store_review->begin(connection, request.path, query_arguments(connection));
    if (!at_once) {
      // Woken once the store's answers have made it.
      MHD_suspend_connection(connection);
      return MHD_YES;
    }
    answer = std::move(*at_once);
  } else if (answer.kind == Answer::Kind::mark_write) {
    answer = write_answer(connection, body);
  }
  return queue_answer(connection, head, answer);
}

MHD_Result ServerCore::queue_answer(MHD_Connection* connection, bool head, const Answer& answer) {
  MHD_Response* response = make_response(connection, head, answer);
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

Answer ServerCore::write_answer(MHD_Connection* connection, const RequestBody* body) {
  const auto header = [connection](const char* name) -> std::optional<std::string_view> {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    if (!value) return std::nullopt;
    return std::string_view(value);
  };
  const WriteOrigin from{header("Origin"), header("Sec-Fetch-Site"), header(MHD_HTTP_HEADER_HOST)};
  const bool recording =
      program.state == events::ProgramState::recording || program.state == events::ProgramState::paused;
  Answer answer = mark_writes.answer(from, body ? std::string_view(body->bytes) : std::string_view(),
                                     body && body->too_large, recording && !closing, ServerClock::now());
  answer.headers.emplace_back("Cache-Control", "no-store");
  return answer;
}

// A login from an address held for wrong logins is refused unread; else
// it is checked, and a wrong one counts against its address.
void ServerCore::check_login(MHD_Connection* connection, Request& request, const RouterSettings& router) {
  if (!settings.credentials || !request.login) {
    if (logged_in(request, router)) connections.logged_in(connection);
    return;
  }
  const std::string address = peer_address(connection);
  const ServerClock::time_point now = ServerClock::now();
  request.login_held = logins.held(address, now);
  if (request.login_held) {
    ++program.held_logins;
  } else if (logged_in(request, router)) {
    logins.succeeded(address);
    connections.logged_in(connection);
  } else {
    logins.failed(address, now);
    ++program.failed_logins;
  }
}

MHD_Response* ServerCore::make_response(MHD_Connection* connection, bool head, const Answer& answer) {
  if (answer.kind == Answer::Kind::event_stream && !head) return open_stream(connection);
  if (answer.pieces && !head) return downloads.open(connection, answer.pieces);
  if (answer.kind == Answer::Kind::data_file) {
    if (MHD_Response* file = data_file_answer(program.data_file_path, program.data_file_bytes)) return file;
    const std::string missing = "The data file cannot be read\n";
    return MHD_create_response_from_buffer(missing.size(), const_cast<char*>(missing.data()), MHD_RESPMEM_MUST_COPY);
  }
  return MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()),
                                         MHD_RESPMEM_MUST_COPY);
}

// Where the client left off: the Last-Event-ID a reconnecting EventSource
// sends, or the same as a query argument for a page that starts afresh.
MHD_Response* ServerCore::open_stream(MHD_Connection* connection) {
  std::optional<std::int64_t> after =
      parse_event_id(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Last-Event-ID"));
  if (!after) after = parse_event_id(MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "last-event-id"));
  return streams.open(connection, after, program);
}

WebServer::WebServer(const ServerSettings& settings) : running_(std::make_unique<ServerCore>(settings)) {}

WebServer::~WebServer() = default;

events::ProgramEvents& WebServer::listener() { return running_->program_side; }

std::string WebServer::url() const {
  const ServeAddress& address = running_->settings.address;
  const std::string host = address.ipv6 ? "[" + address.address + "]" : address.address;
  return "http://" + host + ":" + std::to_string(running_->port) + "/";
}

}  // namespace outlets::web
