#include "outlets/web/downloads.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "outlets/web/descriptor.h"

namespace outlets::web {
namespace {

// What the kernel holds for a download its client does not read, with room
// to keep a distant client's transfer going at pace.
constexpr int download_send_buffer = 256 * 1024;

}  // namespace

Downloads::Downloads(LibraryConnections& connections, std::chrono::seconds give_up_after)
    : connections_(connections), give_up_after_(give_up_after) {}

MHD_Response* Downloads::open(MHD_Connection* connection, std::shared_ptr<AnswerPieces> pieces) {
  const int socket = socket_of(connection);
  if (socket < 0) return nullptr;
  const auto [place, added] =
      downloads_.try_emplace(connection, *this, connection, socket, std::move(pieces), ServerClock::now());
  if (!added) return nullptr;
  setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &download_send_buffer, sizeof download_send_buffer);
  MHD_Response* response =
      MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 32 * 1024, &on_read, &place->second, &on_end);
  if (!response) downloads_.erase(place);
  return response;
}

std::optional<ServerClock::time_point> Downloads::next_due() const {
  std::optional<ServerClock::time_point> soonest;
  for (const auto& [connection, download] : downloads_) {
    const ServerClock::time_point due = download.taken_at + give_up_after_;
    if (!download.given_up && (!soonest || due < *soonest)) soonest = due;
  }
  return soonest;
}

void Downloads::run_due(ServerClock::time_point now) {
  for (auto& [connection, download] : downloads_) {
    if (!download.given_up && now >= download.taken_at + give_up_after_) {
      download.given_up = true;
      connections_.reset(download.socket, download.connection);
    }
  }
}

void Downloads::resume(const void* pieces) {
  for (auto& [connection, download] : downloads_) {
    if (download.pieces.get() != pieces || !download.suspended) continue;
    download.suspended = false;
    // Its wait was for the pieces, not for its client.
    download.taken_at = ServerClock::now();
    MHD_resume_connection(connection);
  }
}

// A body that cannot be made whole ends the answer as an error: the
// library cuts the connection off rather than end the body cleanly.
ssize_t Downloads::on_read(void* cls, std::uint64_t, char* buffer, std::size_t max) {
  auto& download = *static_cast<Download*>(cls);
  download.taken_at = ServerClock::now();
  if (download.given_up) return MHD_CONTENT_READER_END_WITH_ERROR;
  try {
    const std::size_t count = download.pieces->fill(buffer, max);
    if (count == AnswerPieces::not_yet) {
      download.suspended = true;
      MHD_suspend_connection(download.connection);
      return 0;
    }
    return count > 0 ? static_cast<ssize_t>(count) : MHD_CONTENT_READER_END_OF_STREAM;
  } catch (const std::exception&) {
    return MHD_CONTENT_READER_END_WITH_ERROR;
  }
}

void Downloads::on_end(void* cls) {
  auto& download = *static_cast<Download*>(cls);
  download.owner.downloads_.erase(download.connection);
}

MHD_Response* data_file_answer(const std::string& path, std::uint64_t whole_bytes) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  const std::uint64_t size = std::min<std::uint64_t>(whole_bytes, std::uint64_t(status.st_size));
  MHD_Response* response = MHD_create_response_from_fd_at_offset64(size, file.get(), 0);
  // The answer closes the file from here on.
  if (response) file.release();
  return response;
}

}  // namespace outlets::web
