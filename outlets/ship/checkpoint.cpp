/*
 * Writes and reads the shipping checkpoint as a small text file: a fixed first line, then one "key
 * value" line per member in a fixed order, counts in decimal and hashes in hex. identity_at hashes
 * the data file's bytes around a position so that a checkpoint can be matched to its file.
 * keep_checkpoint puts a new checkpoint in place by rename, so a partly written one never takes
 * the old one's name.
 */
#include "outlets/ship/checkpoint.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace outlets::ship {
namespace {

// Must be the whole first line; text with any other first line is not read as a checkpoint.
constexpr std::string_view first_line = "model627 ship checkpoint 1";

// Lowercase hex without leading zeros; 16 digits hold any 64-bit value, so 255 gives "ff".
std::string hex(std::uint64_t value) {
  char text[17];
  const auto end = std::to_chars(text, text + 16, value, 16).ptr;
  return std::string(text, end);
}

// "key value" with the value a number in the base given.
bool read_member(std::string_view& text, std::string_view key, std::uint64_t& value, int base) {
  // Consumes one line even when it fails; the value must fill the rest of the line, so "head_bytes
  // 12x", or a last line with no newline, is refused.
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end + 1);
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') return false;
  const std::string_view digits = line.substr(key.size() + 1);
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  return error == std::errc{} && stop == digits.data() + digits.size();
}

std::runtime_error file_error(const std::string& what, const std::string& path) {
  return std::runtime_error("cannot " + what + " " + path + ": " + std::strerror(errno));
}

void write_all(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    // EINTR retries; a return of 0 counts as failure, so the loop cannot spin.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw file_error("write", path);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The folder to sync after the rename: "a/b.ship" gives "a", "/b.ship" gives "/", and a bare name
// gives ".".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::uint64_t content_hash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

FileIdentity identity_at(console::DataSource& data, std::uint64_t data_offset, std::string_view events_first_line) {
  FileIdentity identity;
  // At most head_span bytes and never past data_offset: at offset 100 the head and the tail are
  // both bytes 0 to 100; at offset 10000 the head is bytes 0 to 4096 and the tail bytes 9744 to
  // 10000.
  const std::string head(data.bytes(0, std::min(head_span, data_offset)));
  identity.head_bytes = head.size();
  identity.head_hash = content_hash(head);
  const std::uint64_t tail_start = data_offset > tail_span ? data_offset - tail_span : 0;
  identity.tail_hash = content_hash(data.bytes(tail_start, data_offset - tail_start));
  identity.events_head_hash = content_hash(events_first_line);
  return identity;
}

std::string checkpoint_text(const Checkpoint& c) {
  return std::string(first_line) + "\nhead_bytes " + std::to_string(c.identity.head_bytes) + "\nhead_hash " +
         hex(c.identity.head_hash) + "\ntail_hash " + hex(c.identity.tail_hash) + "\nevents_head_hash " +
         hex(c.identity.events_head_hash) + "\ndata_offset " + std::to_string(c.data_offset) + "\nevents_offset " +
         std::to_string(c.events_offset) + "\n";
}

std::optional<Checkpoint> parse_checkpoint(std::string_view text) {
  if (!text.starts_with(first_line) || text.size() == first_line.size() || text[first_line.size()] != '\n') {
    return std::nullopt;
  }
  text.remove_prefix(first_line.size() + 1);
  Checkpoint c;
  // Members must come in the order checkpoint_text writes them, and nothing may follow the last
  // newline, so a file cut short or with extra lines gives none.
  const bool read = read_member(text, "head_bytes", c.identity.head_bytes, 10) &&
                    read_member(text, "head_hash", c.identity.head_hash, 16) &&
                    read_member(text, "tail_hash", c.identity.tail_hash, 16) &&
                    read_member(text, "events_head_hash", c.identity.events_head_hash, 16) &&
                    read_member(text, "data_offset", c.data_offset, 10) &&
                    read_member(text, "events_offset", c.events_offset, 10) && text.empty();
  if (!read) return std::nullopt;
  return c;
}

std::optional<Checkpoint> load_checkpoint(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parse_checkpoint(text);
}

void keep_checkpoint(const std::string& path, const Checkpoint& checkpoint) {
  const std::string temporary = path + ".new";
  // O_TRUNC clears a temporary file left behind by an earlier failed attempt.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw file_error("write", temporary);
  try {
    write_all(fd, checkpoint_text(checkpoint), temporary);
    if (::fsync(fd) != 0) throw file_error("sync", temporary);
  } catch (...) {
    ::close(fd);
    // The descriptor is closed before rethrowing; the temporary file stays behind, and the
    // checkpoint at path is left as it was.
    throw;
  }
  ::close(fd);
  if (::rename(temporary.c_str(), path.c_str()) != 0) throw file_error("replace", path);
  const std::string folder = folder_of(path);
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) throw file_error("sync", folder);
  const int synced = ::fsync(folder_fd);
  ::close(folder_fd);
  if (synced != 0) throw file_error("sync", folder);
}

}  // namespace outlets::ship
