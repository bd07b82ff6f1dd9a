#include "console/file_table.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <optional>
#include <iterator>
#include <string>
#include <string_view>

#include "console/fault.h"
#include "console/file_name.h"

namespace console {
namespace {

constexpr std::size_t buffer_size = 512;
// The end of a file is searched for an end-of-file mark this far back.
constexpr std::size_t mark_search_length = 128;
constexpr std::uint8_t end_of_file_mark = 26;
constexpr double seconds_between_syncs = 1.0;

bool valid_number(int number) { return number >= 1 && number <= 255; }

std::string comparable_path(std::string_view name) {
  return std::filesystem::path(host_path(name)).lexically_normal().string();
}

// Where writing starts, and the bytes of the file from there to its end,
// which the first lines written overwrite.
struct AppendPoint {
  std::uint64_t offset = 0;
  std::string overwritten;
};

// Writing starts over the first end-of-file mark among the last bytes, or at
// the end when there is none (or when the file cannot be read).
AppendPoint append_point(HostFile& file) {
  std::uint64_t size = file.size();
  std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size, mark_search_length));
  std::array<std::uint8_t, mark_search_length> tail{};
  std::uint64_t start = size - length;
  std::size_t got = length == 0 ? 0 : file.read_at(start, tail.data(), length);
  const auto end = tail.begin() + static_cast<std::ptrdiff_t>(got);
  auto mark = std::find(tail.begin(), end, end_of_file_mark);
  if (mark == end) return {size, {}};
  return {start + static_cast<std::uint64_t>(mark - tail.begin()), std::string(mark, end)};
}

// The characters a record is written in, the overflow form's included.
bool record_characters_only(std::string_view text) {
  return text.find_first_not_of(" 0123456789.+-%ED\r") == std::string_view::npos &&
         text.find_first_of("0123456789") != std::string_view::npos;
}

// Where the next record goes in a file that ends inside a line. A crash or
// a power cut can leave a record cut short at the end: such a tail (a
// record's characters only) is cut off, so that the file again ends with its
// last whole record and the next record is not run on from the torn one.
// Any other tail is text of another program's, which the records follow as
// they always have.
std::uint64_t cut_torn_record(HostFile& file, std::uint64_t size) {
  if (size == 0) return size;
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size, mark_search_length));
  std::array<std::uint8_t, mark_search_length> tail{};
  const std::uint64_t start = size - length;
  if (file.read_at(start, tail.data(), length) != length || tail[length - 1] == '\n') return size;
  const auto end = tail.begin() + static_cast<std::ptrdiff_t>(length);
  const auto line_end = std::find(std::make_reverse_iterator(end), tail.rend(), std::uint8_t{'\n'});
  if (line_end == tail.rend() && start != 0) return size;
  const auto line_begin = line_end.base();
  const std::string_view torn(reinterpret_cast<const char*>(&*line_begin), static_cast<std::size_t>(end - line_begin));
  if (!record_characters_only(torn)) return size;
  const std::uint64_t line_start = start + static_cast<std::uint64_t>(line_begin - tail.begin());
  file.truncate(line_start);
  return line_start;
}

}  // namespace

struct FileTable::OpenFile {
  std::string path;
  std::unique_ptr<HostFile> host;
  std::string buffer;
  int column = 0;
  // The offset that the buffer's first byte goes to, and that of the line
  // being written: a write that fails cuts the file back to the line's start.
  std::uint64_t position = 0;
  std::uint64_t line_start = 0;
  AppendPoint append;
  // The first line end of a file is made durable at once.
  double last_sync = -std::numeric_limits<double>::infinity();
};

FileTable::FileTable(FileSystem& file_system, MonotonicClock clock)
    : file_system_(file_system), clock_(std::move(clock)) {}

FileTable::~FileTable() {
  try {
    close_all();
  } catch (const Fault&) {
    // Only reached when the owner never closed; nobody is left to tell.
  }
}

void FileTable::open_for_append(std::string_view name, int number) {
  if (name.empty() || !valid_number(number)) throw Fault(fault_message::bad_file_name_or_number);
  std::string path = comparable_path(name);
  bool name_open = std::any_of(std::begin(files_), std::end(files_),
                               [&](const auto& file) { return file && file->path == path; });
  if (files_[number] || name_open) throw Fault(fault_message::file_already_open);
  check_file_name(name);

  auto file = std::make_unique<OpenFile>();
  file->path = path;
  file->host = file_system_.open_for_update(host_path(name));
  file->append = append_point(*file->host);
  if (file->append.overwritten.empty()) file->append.offset = cut_torn_record(*file->host, file->append.offset);
  file->position = file->line_start = file->append.offset;
  file->host->seek(file->position);
  file->buffer.reserve(buffer_size);
  files_[number] = std::move(file);
}

bool FileTable::is_open(int number) const { return valid_number(number) && files_[number]; }

FileTable::OpenFile& FileTable::open_file(int number) const {
  if (!is_open(number)) throw Fault(fault_message::bad_file_name_or_number);
  return *files_[number];
}

void FileTable::write_text(int number, std::string_view text) {
  OpenFile& file = open_file(number);
  for (char c : text) {
    file.buffer.push_back(c);
    if (c == '\r') {
      file.column = 0;
    } else if (static_cast<unsigned char>(c) >= 32) {
      ++file.column;
    }
    if (file.buffer.size() == buffer_size) write_buffer(file);
  }
}

void FileTable::write_line_end(int number) {
  OpenFile& file = open_file(number);
  write_text(number, "\r\n");
  write_buffer(file);
  file.line_start = file.position;
  double now = clock_();
  if (now - file.last_sync >= seconds_between_syncs) {
    file.host->sync();
    file.last_sync = now;
  }
}

std::uint64_t FileTable::position(int number) const {
  const OpenFile& file = open_file(number);
  return file.position + file.buffer.size();
}

int FileTable::column(int number) const { return open_file(number).column; }

bool FileTable::holds_unfinished_line() const {
  return std::any_of(std::begin(files_), std::end(files_), [](const auto& file) {
    return file && (!file->buffer.empty() || file->position > file->line_start);
  });
}

// A disk that takes fewer bytes than given is full. The line being written
// is given up whole, so that the file keeps whole lines only and nothing is
// written twice at closing.
void FileTable::write_buffer(OpenFile& file) {
  if (file.buffer.empty()) return;
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.buffer.data());
  std::size_t taken = 0;
  try {
    taken = file.host->write(data, file.buffer.size());
  } catch (const Fault&) {
    cut_back_to_line_start(file);
    throw;
  }
  if (taken < file.buffer.size()) {
    cut_back_to_line_start(file);
    throw Fault(fault_message::disk_full);
  }
  file.position += taken;
  file.buffer.clear();
}

// Leaves the file as it was before the line being written: the part of the
// line that reached the disk is cut off, and old bytes that it overwrote
// (after an end-of-file mark) are put back.
void FileTable::cut_back_to_line_start(OpenFile& file) {
  file.buffer.clear();
  file.position = file.line_start;
  try {
    file.host->truncate(file.line_start);
    file.host->seek(file.line_start);
    const std::string& overwritten = file.append.overwritten;
    if (file.line_start < file.append.offset + overwritten.size()) {
      const std::size_t kept = static_cast<std::size_t>(file.line_start - file.append.offset);
      const std::string_view old_bytes = std::string_view(overwritten).substr(kept);
      file.host->write(reinterpret_cast<const std::uint8_t*>(old_bytes.data()), old_bytes.size());
      file.host->seek(file.line_start);
    }
  } catch (const Fault&) {
    // A file that cannot be cut (a device) keeps what it took; the fault
    // that brought us here is the one to report.
  }
}

void FileTable::close_all() {
  std::optional<Fault> first_failure;
  for (auto& file : files_) {
    if (!file) continue;
    try {
      write_buffer(*file);
      file->host->sync();
    } catch (const Fault& failure) {
      if (!first_failure) first_failure = failure;
    }
    file.reset();
  }
  if (first_failure) throw *first_failure;
}

}  // namespace console
