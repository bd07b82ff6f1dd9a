#include "outlets/events_file/earlier_records.h"

#include <algorithm>
#include <array>
#include <chrono>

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
    if (got == 0) break;
    records += std::count(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got), '\n');
    offset += got;
  }
  return records;
}

}  // namespace

EarlierRecords::EarlierRecords(std::unique_ptr<console::HostFile> file, std::uint64_t bytes)
    : file_(std::move(file)) {
  if (bytes <= counted_at_once) {
    count_ = line_feeds_in(*file_, bytes, stopping_);
    return;
  }
  counting_ = std::async(std::launch::async, [this, bytes] { return line_feeds_in(*file_, bytes, stopping_); });
}

EarlierRecords::~EarlierRecords() {
  stopping_.store(true);
  if (counting_.valid()) counting_.wait();
}

std::optional<std::int64_t> EarlierRecords::counted() {
  if (!count_ && counting_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) count_ = counting_.get();
  return count_;
}

std::int64_t EarlierRecords::wait() {
  if (!count_) count_ = counting_.get();
  return *count_;
}

}  // namespace outlets
