#include "outlets/web/live_streams.h"

#include <microhttpd.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <utility>

#include "outlets/web/loop_watch.h"
#include "outlets/web/sse_text.h"
#include "outlets/web/status_json.h"

namespace outlets::web {
namespace {

// What the kernel holds for a stream its client does not read: the
// program's own queue for the stream holds the rest, within its limit.
constexpr int stream_send_buffer = 32 * 1024;
constexpr auto keep_alive_period = std::chrono::seconds(15);
constexpr int reconnect_milliseconds = 2000;
constexpr std::size_t history_capacity = 16384;
// The meter reads as fast as it can; its streams get the latest reading at
// this pace, which is all a page can show.
constexpr auto reading_period = std::chrono::milliseconds(100);
// Once the program has ended, its streams have this long to be sent what
// waits for them and the end.
constexpr auto closing_time = std::chrono::seconds(2);

std::string state_text(const WatchedProgram& program) { return state_event(status_json(program)); }

}  // namespace

LiveStreams::LiveStreams(LibraryConnections& connections, const Descriptor& loop, std::chrono::seconds give_up_after)
    : connections_(connections), loop_(loop), give_up_after_(give_up_after), history_(history_capacity) {}

MHD_Response* LiveStreams::open(MHD_Connection* connection, std::optional<std::int64_t> after,
                                const WatchedProgram& program) {
  const std::int64_t latest = history_.latest_id();
  // An id beyond this recording's latest comes from an earlier recording:
  // this one is sent from its start.
  std::int64_t start = after ? *after : latest;
  if (start > latest) start = 0;
  const int socket = socket_of(connection);
  if (socket < 0) return nullptr;
  const auto [place, added] = streams_.try_emplace(
      connection, *this, connection, socket,
      EventStream(start, retry_field(reconnect_milliseconds) + state_text(program) + notes_.text(), history_),
      ServerClock::now());
  if (!added) return nullptr;
  setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &stream_send_buffer, sizeof stream_send_buffer);
  Stream& stream = place->second;
  MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 * 1024, &on_read, &stream, &on_end);
  if (!response) {
    streams_.erase(place);
    return nullptr;
  }
  // While a stream waits for events the library does not watch its socket;
  // a hang-up wakes the server so that it can let the library close it. The
  // socket is watched for the stream's life, told once of a hang-up.
  if (!watch(loop_, stream.socket, EPOLLRDHUP | EPOLLET, &stream)) {
    MHD_destroy_response(response);  // which forgets the stream
    return nullptr;
  }
  if (streams_.size() == 1) next_keep_alive_ = ServerClock::now() + keep_alive_period;
  connections_.streaming(connection);
  return response;
}

void LiveStreams::on_event(const events::ProgramEvent& event, const WatchedProgram& program) {
  if (const auto* scan = std::get_if<events::Scan>(&event)) {
    history_.append(scan->number, scan_event(*scan));
  } else if (const auto* reading = std::get_if<events::MeterReading>(&event)) {
    held_reading_ = *reading;
    send_held_reading(ServerClock::now());
  } else if (std::holds_alternative<events::RecordingStart>(event)) {
    history_.clear();
    notes_.clear();
    const std::string state = state_text(program);
    for (auto& [connection, stream] : streams_) stream.events.start_recording(state);
  } else if (const auto* mark = std::get_if<events::Mark>(&event)) {
    const std::string text = mark_event(*mark);
    tell(text);
    notes_.add_mark(text);
  } else if (const auto* change = std::get_if<events::AlarmChange>(&event)) {
    const std::string text = alarm_event(*change);
    tell(text);
    notes_.set_alarm(*change, text);
  } else {
    tell(state_text(program));
  }
}

void LiveStreams::tell(const std::string& text) {
  for (auto& [connection, stream] : streams_) stream.events.queue(text, history_);
}

void LiveStreams::wake() {
  for (auto& [connection, stream] : streams_) {
    if (stream.events.full(history_)) {
      drop(stream);
    } else if (stream.suspended && stream.events.has_waiting(history_)) {
      resume(stream);
    }
  }
}

void LiveStreams::hung_up(void* tag) {
  // The stream ends when the library runs it.
  auto& stream = *static_cast<Stream*>(tag);
  stream.hung_up = true;
  resume(stream);
}

void LiveStreams::close(ServerClock::time_point now) {
  closing_until_ = now + closing_time;
  for (auto& [connection, stream] : streams_) resume(stream);
}

bool LiveStreams::done(ServerClock::time_point now) const {
  return streams_.empty() || (closing_until_ && now >= *closing_until_);
}

void LiveStreams::drop_all() {
  for (auto& [connection, stream] : streams_) drop(stream);
}

std::optional<ServerClock::time_point> LiveStreams::next_due() const {
  std::optional<ServerClock::time_point> soonest;
  const auto sooner = [&](ServerClock::time_point moment) {
    if (!soonest || moment < *soonest) soonest = moment;
  };
  if (!streams_.empty()) sooner(next_keep_alive_);
  if (held_reading_) sooner(next_reading_);
  if (closing_until_ && !streams_.empty()) sooner(*closing_until_);
  for (const auto& [connection, stream] : streams_) {
    if (!stream.suspended && !stream.given_up) sooner(stream.taken_at + give_up_after_);
  }
  return soonest;
}

void LiveStreams::run_due(ServerClock::time_point now) {
  if (held_reading_ && now >= next_reading_) {
    send_held_reading(now);
    wake();
  }
  if (!streams_.empty() && now >= next_keep_alive_) send_keep_alive(now);
  // A stream with something to send that its client has not let the
  // library send for long is given up.
  for (auto& [connection, stream] : streams_) {
    if (!stream.suspended && !stream.given_up && now >= stream.taken_at + give_up_after_) drop(stream);
  }
}

void LiveStreams::send_held_reading(ServerClock::time_point now) {
  if (!held_reading_ || now < next_reading_) return;
  ++readings_sent_;
  history_.append(readings_sent_, reading_event(*held_reading_, readings_sent_));
  held_reading_.reset();
  next_reading_ = now + reading_period;
}

void LiveStreams::send_keep_alive(ServerClock::time_point now) {
  tell(std::string(keep_alive_comment()));
  wake();
  next_keep_alive_ = now + keep_alive_period;
}

ssize_t LiveStreams::read(Stream& stream, char* buffer, std::size_t max) {
  stream.taken_at = ServerClock::now();
  if (stream.hung_up || stream.events.full(history_)) return MHD_CONTENT_READER_END_WITH_ERROR;
  const std::size_t count = stream.events.fill(history_, buffer, max);
  if (count > 0) return static_cast<ssize_t>(count);
  if (closing_until_) return MHD_CONTENT_READER_END_OF_STREAM;
  suspend(stream);
  return 0;
}

void LiveStreams::suspend(Stream& stream) {
  MHD_suspend_connection(stream.connection);
  stream.suspended = true;
}

void LiveStreams::resume(Stream& stream) {
  if (!stream.suspended) return;
  stream.suspended = false;
  stream.taken_at = ServerClock::now();
  MHD_resume_connection(stream.connection);
}

void LiveStreams::drop(Stream& stream) {
  if (stream.given_up) return;
  stream.given_up = true;
  resume(stream);
  connections_.reset(stream.socket, stream.connection);
}

void LiveStreams::forget(Stream& stream) {
  // The socket is still open: the library closes it after it lets go of the
  // answer. Not watched, or no more, it leaves nothing to undo.
  epoll_ctl(loop_.get(), EPOLL_CTL_DEL, stream.socket, nullptr);
  streams_.erase(stream.connection);
}

ssize_t LiveStreams::on_read(void* cls, std::uint64_t, char* buffer, std::size_t max) {
  auto& stream = *static_cast<Stream*>(cls);
  return stream.owner.read(stream, buffer, max);
}

void LiveStreams::on_end(void* cls) {
  auto& stream = *static_cast<Stream*>(cls);
  stream.owner.forget(stream);
}

}  // namespace outlets::web
