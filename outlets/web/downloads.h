#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "outlets/web/answer_pieces.h"
#include "outlets/web/library_connections.h"
#include "outlets/web/server_part.h"

struct MHD_Connection;
struct MHD_Response;

namespace outlets::web {

// The answers whose body is made as their client reads it (a span's CSV):
// one whose client takes nothing for long is cut off.
class Downloads : public ServerPart {
 public:
  Downloads(LibraryConnections& connections, std::chrono::seconds give_up_after);
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // The answer that sends the pieces to this connection; null when it
  // cannot be made.
  MHD_Response* open(MHD_Connection* connection, std::shared_ptr<AnswerPieces> pieces);

  // The download whose pieces were not yet made goes on: its connection
  // is resumed, if it waits.
  void resume(const void* pieces);

  std::optional<ServerClock::time_point> next_due() const override;
  void run_due(ServerClock::time_point now) override;

 private:
  struct Download {
    Download(Downloads& owner_in, MHD_Connection* connection_in, int socket_in,
             std::shared_ptr<AnswerPieces> pieces_in, ServerClock::time_point now)
        : owner(owner_in), connection(connection_in), socket(socket_in), pieces(std::move(pieces_in)), taken_at(now) {}

    Downloads& owner;
    MHD_Connection* connection;
    int socket;
    std::shared_ptr<AnswerPieces> pieces;
    // As a stream's: when the library takes nothing for long, its client
    // does not read.
    ServerClock::time_point taken_at;
    bool given_up = false;
    bool suspended = false;  // until its next pieces are made
  };

  static ssize_t on_read(void* cls, std::uint64_t, char* buffer, std::size_t max);
  static void on_end(void* cls);

  LibraryConnections& connections_;
  std::chrono::seconds give_up_after_;
  std::unordered_map<MHD_Connection*, Download> downloads_;
};

// The data file as far as its records are whole (`whole_bytes`), through
// the one path the program named; null when it cannot be read.
MHD_Response* data_file_answer(const std::string& path, std::uint64_t whole_bytes);

}  // namespace outlets::web
