#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

#include "outlets/web/connection_table.h"
#include "outlets/web/server_part.h"

struct MHD_Connection;

namespace outlets::web {

// The library's connections as the server keeps them: each holds a place
// within the connection limits from its start to its close, and one that
// waits for a request head has a time to send it, counted from its start or
// from the end of the answer before. Those that must go are shut down here
// and let go by the library at its next turn.
class LibraryConnections : public ServerPart {
 public:
  explicit LibraryConnections(bool login_asked);

  // As the library tells of them.
  void started(MHD_Connection* connection, void** socket_context);
  void closed(MHD_Connection* connection, void** socket_context);
  void request_began(MHD_Connection* connection);
  void request_completed(MHD_Connection* connection);

  // Decodes the escapes of a request's path or of a query's name or value
  // in place, as the library would, and notes a NUL among them, which
  // would cut the text short; returns the length decoded.
  std::size_t unescape(MHD_Connection* connection, char* text);
  // Whether the request it answers now had a NUL in its path or query.
  bool nul_in_target(MHD_Connection* connection) const;

  // Whether one more is taken, if only to be told 503.
  bool takes_more() const;
  // A request with the right login came on it.
  void logged_in(MHD_Connection* connection);
  bool placed(MHD_Connection* connection) const;
  bool room_for_stream(MHD_Connection* connection) const;
  void streaming(MHD_Connection* connection);
  // Reset, so that the kernel lets go of what it holds for the client at
  // once, and the client learns of it, though it reads nothing.
  void reset(int socket, MHD_Connection* connection);

  // The heads that are late are cut off.
  std::optional<ServerClock::time_point> next_due() const override;
  void run_due(ServerClock::time_point now) override;

 private:
  struct Connection {
    MHD_Connection* connection = nullptr;
    int socket = -1;
    std::optional<ServerClock::time_point> head_due;  // while no request is being answered
    // Shut down here: the library lets it go at its next turn, which may
    // come after it has taken a new connection.
    bool cut = false;
    bool nul_in_target = false;  // of the request being read or answered
  };

  void cut(Connection& connection);
  void give_up(std::optional<ConnectionTable::Id> id);
  std::size_t open_count() const { return connections_.size() - cut_connections_; }

  // Those the library has told of; it tells of their end while it stops,
  // so that these go after it.
  std::unordered_map<MHD_Connection*, Connection> connections_;
  std::size_t cut_connections_ = 0;
  ConnectionTable table_;
};

// The socket the library answers the connection on; -1 when it cannot tell.
int socket_of(MHD_Connection* connection);
// The bytes of the client's address, without its port.
std::string peer_address(MHD_Connection* connection);

}  // namespace outlets::web
