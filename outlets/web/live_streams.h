#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "events/program_events.h"
#include "outlets/web/descriptor.h"
#include "outlets/web/event_history.h"
#include "outlets/web/event_stream.h"
#include "outlets/web/library_connections.h"
#include "outlets/web/recording_notes.h"
#include "outlets/web/server_part.h"
#include "outlets/web/watched_program.h"

struct MHD_Connection;
struct MHD_Response;

namespace outlets::web {

// The clients of /events, and what they are told: the recording's scans
// and readings from a history they each read at their own pace, its state,
// marks and alarms as they change, a keep-alive comment now and then. A
// stream waits, its connection suspended, while nothing waits for it; one
// whose client lets its queue fill, or takes nothing for long, is cut off.
// Once the program has ended each stream is sent what waits and ends.
class LiveStreams : public ServerPart {
 public:
  // Hang-ups are watched on `loop`, each woken with its stream as the tag.
  LiveStreams(LibraryConnections& connections, const Descriptor& loop, std::chrono::seconds give_up_after);
  LiveStreams(const LiveStreams&) = delete;
  LiveStreams& operator=(const LiveStreams&) = delete;

  // The answer that streams to this connection: what follows `after` (the
  // last id its client saw; none: from now on) behind the program's state
  // and the recording's notes. Null when it cannot be made.
  MHD_Response* open(MHD_Connection* connection, std::optional<std::int64_t> after, const WatchedProgram& program);

  // An event the program told, once `program` has taken it in.
  void on_event(const events::ProgramEvent& event, const WatchedProgram& program);
  // A text for every stream, after what it has been sent so far.
  void tell(const std::string& text);
  // Streams that wait get what came; those that let their queue fill are
  // cut off.
  void wake();
  // The loop woke with this tag: that stream's client hung up.
  void hung_up(void* tag);
  // The program has ended: each stream is sent what waits for it and ended,
  // and one opened from now on ends as soon as it has that.
  void close(ServerClock::time_point now);
  // Whether none is left, or those left have had their time to end.
  bool done(ServerClock::time_point now) const;
  // Those left are reset when the library closes them.
  void drop_all();

  // The held meter reading, the keep-alive, and streams whose client has
  // stopped taking what they send.
  std::optional<ServerClock::time_point> next_due() const override;
  void run_due(ServerClock::time_point now) override;

 private:
  // One client of /events.
  struct Stream {
    Stream(LiveStreams& owner_in, MHD_Connection* connection_in, int socket_in, EventStream events_in,
           ServerClock::time_point now)
        : owner(owner_in), connection(connection_in), socket(socket_in), events(std::move(events_in)), taken_at(now) {}

    LiveStreams& owner;
    MHD_Connection* connection;
    int socket;
    EventStream events;
    // The last time the library took what it had to send, or that it was
    // woken with more: when it takes nothing for long, its client does not
    // read.
    ServerClock::time_point taken_at;
    bool suspended = false;
    bool hung_up = false;
    bool given_up = false;
  };

  void send_held_reading(ServerClock::time_point now);
  void send_keep_alive(ServerClock::time_point now);
  ssize_t read(Stream& stream, char* buffer, std::size_t max);
  void suspend(Stream& stream);
  void resume(Stream& stream);
  void drop(Stream& stream);
  void forget(Stream& stream);

  static ssize_t on_read(void* cls, std::uint64_t, char* buffer, std::size_t max);
  static void on_end(void* cls);

  LibraryConnections& connections_;
  const Descriptor& loop_;
  std::chrono::seconds give_up_after_;
  EventHistory history_;
  RecordingNotes notes_;
  std::unordered_map<MHD_Connection*, Stream> streams_;
  ServerClock::time_point next_keep_alive_{};
  std::optional<events::MeterReading> held_reading_;  // the latest, not yet sent
  std::int64_t readings_sent_ = 0;
  ServerClock::time_point next_reading_{};
  std::optional<ServerClock::time_point> closing_until_;  // once the program has ended
};

}  // namespace outlets::web
