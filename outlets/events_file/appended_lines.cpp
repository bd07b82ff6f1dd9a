#include "outlets/events_file/appended_lines.h"

#include <limits>
#include <string>
#include <utility>

#include "console/fault.h"

namespace outlets {
namespace {

constexpr double seconds_between_syncs = 1.0;

// Lines are looked for this far back from the end.
constexpr std::size_t longest_line_read = 65536;

// The file's bytes from offset up to size, as far as they can be read.
std::string read_back(console::HostFile& file, std::uint64_t offset, std::uint64_t size) {
  std::string bytes(static_cast<std::size_t>(size - offset), '\0');
  bytes.resize(file.read_at(offset, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  return bytes;
}

// The size without a last line cut short: what a crash or a power cut left
// of a line after the last line feed, which no reader could take whole. A
// file that cannot be read is taken as it is.
std::uint64_t whole_lines_end(console::HostFile& file, std::uint64_t size) {
  std::uint64_t from = size;
  while (from > 0) {
    const std::uint64_t start = from > longest_line_read ? from - longest_line_read : 0;
    const std::string bytes = read_back(file, start, from);
    if (bytes.size() != from - start) return size;
    const std::size_t line_feed = bytes.rfind('\n');
    if (line_feed != std::string::npos) return start + line_feed + 1;
    from = start;
  }
  return 0;
}

}  // namespace

AppendedLines::AppendedLines(std::unique_ptr<console::HostFile> file, console::MonotonicClock clock)
    : file_(std::move(file)), clock_(std::move(clock)), last_sync_(-std::numeric_limits<double>::infinity()) {
  const std::uint64_t size = file_->size();
  end_ = whole_lines_end(*file_, size);
  if (end_ < size) file_->truncate(end_);
  file_->seek(end_);
}

std::string AppendedLines::last_line() {
  if (end_ == 0) return {};
  const std::uint64_t start = end_ > longest_line_read ? end_ - longest_line_read : 0;
  std::string bytes = read_back(*file_, start, end_ - 1);
  const std::size_t line_feed = bytes.rfind('\n');
  return line_feed == std::string::npos ? bytes : bytes.substr(line_feed + 1);
}

AppendedLines::~AppendedLines() {
  try {
    sync();
  } catch (const console::Fault&) {
    // Only reached when the owner never synced; nobody is left to tell.
  }
}

void AppendedLines::append(std::string_view line) {
  std::string whole(line);
  whole += '\n';
  std::size_t taken = 0;
  try {
    taken = file_->write(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size());
  } catch (const console::Fault&) {
    cut_back();
    throw;
  }
  if (taken < whole.size()) {
    cut_back();
    throw console::Fault(console::fault_message::disk_full);
  }
  end_ += taken;
  synced_ = false;
  sync_if_due();
}

void AppendedLines::sync_if_due() {
  if (!synced_ && clock_() - last_sync_ >= seconds_between_syncs) sync();
}

void AppendedLines::sync() {
  if (synced_) return;
  file_->sync();
  synced_ = true;
  last_sync_ = clock_();
}

void AppendedLines::cut_back() {
  try {
    file_->truncate(end_);
    file_->seek(end_);
  } catch (const console::Fault&) {
    // A file that cannot be cut keeps what it took; the first fault is the
    // one to report.
  }
}

}  // namespace outlets
