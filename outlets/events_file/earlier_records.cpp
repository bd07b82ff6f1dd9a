/*
 * Counts the line feeds among a data file's first bytes, either inline in the constructor or on a
 * thread that stores result_ or failure_ and then sets the atomic done_. counted() polls without
 * blocking and keeps the value in count_; wait() loops on counted(), joining the thread or
 * sleeping on the EndWatch. The destructor raises stopping_, which the reading loop checks between
 * blocks, before joining.
 */
#include "outlets/events_file/earlier_records.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <variant>

#include "event_lines/line_reading.h"

namespace outlets {
namespace {

// The line feeds among the file's first bytes, read block by block until
// done or asked to stop.
std::int64_t line_feeds_in(console::HostFile& file, std::uint64_t bytes, const std::atomic<bool>& stopping) {
  std::array<std::uint8_t, 65536> block{};
  std::int64_t records = 0;
  for (std::uint64_t offset = 0; offset < bytes && !stopping.load();) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), bytes - offset));
    const std::size_t got = file.read_at(offset, block.data(), wanted);
    // A read that gives nothing, at the file's end or short of the bytes asked, ends the count
    // with what was seen so far.
    if (got == 0) break;
    records += std::count(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got), '\n');
    offset += got;
  }
  return records;
}

}  // namespace

EarlierRecords::EarlierRecords(std::unique_ptr<console::HostFile> file, std::uint64_t bytes, EndWatch watch)
    : file_(std::move(file)), watch_(std::move(watch)) {
  if (bytes <= counted_at_once) {
    count_ = line_feeds_in(*file_, bytes, stopping_);
    return;
  }
  counting_ = std::thread([this, bytes] {
    try {
      result_ = line_feeds_in(*file_, bytes, stopping_);
    } catch (...) {
      failure_ = std::current_exception();
    }
    // Told only once the result stands, so that a woken wait finds it.
    done_.store(true);
    if (watch_.wake) watch_.wake();
  });
}

EarlierRecords::~EarlierRecords() {
  stopping_.store(true);
  if (counting_.joinable()) counting_.join();
}

std::optional<std::int64_t> EarlierRecords::counted() {
  // result_ and failure_ are read only after done_ is seen true, which is the thread's last store,
  // so its writes to them are visible here.
  if (!count_ && done_.load()) {
    if (failure_) std::rethrow_exception(failure_);
    count_ = result_;
  }
  return count_;
}

std::optional<std::int64_t> EarlierRecords::wait() {
  while (!counted()) {
    // Without an end check the thread is joined; once it has joined, done_ is set, so the next
    // counted() returns the count.
    if (!watch_.end_requested) {
      counting_.join();
      continue;
    }
    if (watch_.end_requested()) return std::nullopt;
    watch_.wait_for_wake();
  }
  return count_;
}

std::optional<std::int64_t> records_told_by_end(std::string_view last_events_line, std::uint64_t data_file_bytes) {
  const auto read = event_lines::read_event_line(last_events_line);
  const auto* line = std::get_if<event_lines::EventLine>(&read);
  const auto* ended = line == nullptr ? nullptr : std::get_if<event_lines::Ended>(line);
  if (ended == nullptr || ended->data_file_bytes != data_file_bytes) return std::nullopt;
  return ended->at.record;
}

}  // namespace outlets
