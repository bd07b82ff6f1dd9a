/*
 * Keeps a record of each libmicrohttpd connection from the library's start callback to its close
 * callback: its socket, the deadline for its next request head, and two flags. Each record is
 * mirrored into a ConnectionTable, keyed by the connection pointer. The table may name a
 * connection to give up; cut then shuts that connection's socket down and counts it as cut, and
 * the record stays until the library's close callback erases it. As a ServerPart, next_due and
 * run_due let the server's loop cut connections whose request head is late. Cut connections no
 * longer count against takes_more.
 */
#include "outlets/web/library_connections.h"

#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace outlets::web {
namespace {

// A request head has this long to arrive, counted from the connection or
// from the end of the answer before: a client that trickles bytes is cut
// off as one that sends nothing.
constexpr auto request_head_time = std::chrono::seconds(10);
// Default-constructed limits; the table is built from these same limits.
constexpr ConnectionTable::Limits connection_limits{};
// Beyond the limit, connections are still taken so that they can be told
// 503; past this many more they are closed as they come.
constexpr std::size_t accepted_connections = connection_limits.connections + 32;

// The pointer itself serves as the table's id, and give_up casts it back to find the record.
ConnectionTable::Id table_id(MHD_Connection* connection) { return reinterpret_cast<ConnectionTable::Id>(connection); }

}  // namespace

// Returns the raw address bytes in network order: 16 for IPv6 and 4 for anything else, which is
// read as IPv4. It returns empty when the library gives no address.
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

int socket_of(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  return info ? info->connect_fd : -1;
}

LibraryConnections::LibraryConnections(bool login_asked) : table_(connection_limits, login_asked) {}

void LibraryConnections::started(MHD_Connection* connection, void** socket_context) {
  // operator[] creates the record if it is new. Its address serves as the library's socket
  // context, which stays valid because an unordered_map does not move its elements when it
  // rehashes.
  Connection& record = connections_[connection];
  record = Connection{connection, socket_of(connection), ServerClock::now() + request_head_time};
  *socket_context = &record;
  // Opening may make the table name a connection to give up, either this one or another.
  give_up(table_.open(table_id(connection), peer_address(connection)));
}

void LibraryConnections::closed(MHD_Connection* connection, void** socket_context) {
  const auto found = connections_.find(connection);
  // When either check fails, nothing was recorded here for this connection, so the table is left
  // alone.
  if (!*socket_context || found == connections_.end()) return;
  // cut_connections_ counts cut records still in the map, so it drops with the erase to keep
  // open_count right.
  if (found->second.cut) --cut_connections_;
  connections_.erase(found);
  table_.close(table_id(connection));
  *socket_context = nullptr;
}

void LibraryConnections::request_began(MHD_Connection* connection) {
  // There is no head deadline while a request is being answered; request_completed sets a fresh
  // one.
  if (const auto found = connections_.find(connection); found != connections_.end()) found->second.head_due.reset();
  table_.answering(table_id(connection));
}

void LibraryConnections::request_completed(MHD_Connection* connection) {
  if (const auto found = connections_.find(connection); found != connections_.end()) {
    found->second.head_due = ServerClock::now() + request_head_time;
    // Reset for each request, since the flag describes only the request being read or answered.
    found->second.nul_in_target = false;
  }
  table_.idle(table_id(connection));
}

std::size_t LibraryConnections::unescape(MHD_Connection* connection, char* text) {
  const std::size_t length = MHD_http_unescape(text);
  // Searches the whole decoded length, so a NUL that would end a C-string reading is still found.
  // For example, "a%00b" decodes to three bytes with a NUL in the middle.
  if (std::memchr(text, '\0', length) != nullptr) {
    if (const auto found = connections_.find(connection); found != connections_.end()) {
      found->second.nul_in_target = true;
    }
  }
  return length;
}

bool LibraryConnections::nul_in_target(MHD_Connection* connection) const {
  const auto found = connections_.find(connection);
  return found != connections_.end() && found->second.nul_in_target;
}

bool LibraryConnections::takes_more() const { return open_count() < accepted_connections; }

void LibraryConnections::logged_in(MHD_Connection* connection) {
  bool placed = false;
  give_up(table_.logged_in(table_id(connection), placed));
}

bool LibraryConnections::placed(MHD_Connection* connection) const { return table_.placed(table_id(connection)); }

bool LibraryConnections::room_for_stream(MHD_Connection* connection) const {
  return table_.room_for_stream(table_id(connection));
}

void LibraryConnections::streaming(MHD_Connection* connection) { table_.streaming(table_id(connection)); }

void LibraryConnections::reset(int socket, MHD_Connection* connection) {
  // l_onoff 1 with l_linger 0 makes the later close send a reset and discard unsent data.
  const linger reset_at_close{1, 0};
  setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset_at_close, sizeof reset_at_close);
  if (const auto found = connections_.find(connection); found != connections_.end()) cut(found->second);
}

std::optional<ServerClock::time_point> LibraryConnections::next_due() const {
  std::optional<ServerClock::time_point> soonest;
  for (const auto& [library_connection, connection] : connections_) {
    if (connection.head_due && (!soonest || *connection.head_due < *soonest)) soonest = connection.head_due;
  }
  return soonest;
}

void LibraryConnections::run_due(ServerClock::time_point now) {
  for (auto& [library_connection, connection] : connections_) {
    if (connection.head_due && *connection.head_due <= now) {
      // Cleared before the cut, so the same deadline does not come due again.
      connection.head_due.reset();
      cut(connection);
    }
  }
}

void LibraryConnections::cut(Connection& connection) {
  // Returns early on a second cut, so each connection is counted and given up once.
  if (connection.cut) return;
  connection.cut = true;
  ++cut_connections_;
  table_.give_up(table_id(connection.connection));
  // Shuts the socket down rather than closing it: the descriptor is still the library's to close,
  // and the record stays until closed runs.
  shutdown(connection.socket, SHUT_RDWR);
}

void LibraryConnections::give_up(std::optional<ConnectionTable::Id> id) {
  if (!id) return;
  const auto found = connections_.find(reinterpret_cast<MHD_Connection*>(*id));
  if (found != connections_.end()) cut(found->second);
}

}  // namespace outlets::web
