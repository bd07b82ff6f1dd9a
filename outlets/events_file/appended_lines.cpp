#include "outlets/events_file/appended_lines.h"

#include <limits>
#include <string>
#include <utility>

#include "console/fault.h"

namespace outlets {
namespace {

constexpr double seconds_between_syncs = 1.0;

// A file that does not end in a line feed (cut short by another program)
// gets one before the first line, so that line starts a line of its own.
bool ends_inside_a_line(console::HostFile& file, std::uint64_t size) {
  if (size == 0) return false;
  std::uint8_t last = 0;
  return file.read_at(size - 1, &last, 1) == 1 && last != '\n';
}

}  // namespace

AppendedLines::AppendedLines(std::unique_ptr<console::HostFile> file, console::MonotonicClock clock)
    : file_(std::move(file)), clock_(std::move(clock)), last_sync_(-std::numeric_limits<double>::infinity()) {
  end_ = file_->size();
  needs_line_break_ = ends_inside_a_line(*file_, end_);
  file_->seek(end_);
}

AppendedLines::~AppendedLines() {
  try {
    sync();
  } catch (const console::Fault&) {
    // Only reached when the owner never synced; nobody is left to tell.
  }
}

void AppendedLines::append(std::string_view line) {
  std::string whole = needs_line_break_ ? "\n" : "";
  whole += line;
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
  needs_line_break_ = false;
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
