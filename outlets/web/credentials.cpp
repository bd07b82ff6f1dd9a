/*
 * Loads the single user and password from a file and compares a request's pair with them.
 * load_credentials opens the file without blocking, refuses anything that is not a regular file or
 * that gives group or others read or write bits, reads at most about 4 KiB, and splits the first
 * line at its first colon. credentials_match runs both byte comparisons in full before it combines
 * them.
 */
#include "outlets/web/credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace outlets::web {
namespace {

// Reads until end of file, retrying reads broken by a signal. Reads come in 512-byte chunks, so a
// 5000-byte file is refused on the ninth read, when the text reaches 4608 bytes.
std::string read_small_file(int descriptor, const std::string& file) {
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::runtime_error("cannot read " + file + ": " + std::strerror(errno));
    if (got == 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > 4096) throw std::runtime_error(file + " is too long for a user:password line");
  }
}

// Differences are gathered over every byte of the expected text, never
// ended early.
bool same_text(std::string_view expected, std::string_view given) {
  // Unequal lengths start the difference at 1, so a prefix fails. With expected "ab" and given
  // "a", the second byte is compared with '\0' and the answer stays false.
  unsigned difference = expected.size() == given.size() ? 0u : 1u;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const char other = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned char>(expected[i] ^ other);
  }
  return difference == 0;
}

}  // namespace

Credentials load_credentials(const std::string& file) {
  // Without waiting: a FIFO would hold the start until someone writes to it.
  const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) throw std::runtime_error("cannot open " + file + ": " + std::strerror(errno));
  struct stat status {};
  std::string text;
  // Every failure after the open closes the descriptor before the exception leaves.
  try {
    if (fstat(descriptor, &status) != 0) throw std::runtime_error("cannot read " + file + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode)) throw std::runtime_error(file + " is not a regular file");
    // A file with mode 0640 or 0604 is refused; 0600 and 0400 pass.
    if (status.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) {
      throw std::runtime_error(file + " may be read or changed by others: chmod go-rw " + file);
    }
    text = read_small_file(descriptor, file);
  } catch (...) {
    close(descriptor);
    throw;
  }
  close(descriptor);
  // Only the first line counts, whether it ends in CR or LF; with no line end, npos takes the
  // whole text.
  const std::size_t line_end = text.find_first_of("\r\n");
  const std::string line = text.substr(0, line_end);
  const std::size_t colon = line.find(':');
  // "alice:" and ":pw" are refused. "a:b:c" gives user "a" and password "b:c".
  if (colon == std::string::npos || colon == 0 || colon + 1 == line.size()) {
    throw std::runtime_error(file + " holds no user:password line");
  }
  return {line.substr(0, colon), line.substr(colon + 1)};
}

bool credentials_match(const Credentials& expected, std::string_view user, std::string_view password) {
  const bool user_matches = same_text(expected.user, user);
  const bool password_matches = same_text(expected.password, password);
  // Both comparisons have already run, so the time spent does not show which part differed.
  return user_matches & password_matches;
}

}  // namespace outlets::web
