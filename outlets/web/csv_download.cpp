#include "outlets/web/csv_download.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace outlets::web {
namespace {

// Made at a time on the server's thread: short enough that other clients
// are not kept waiting, and all the memory a download holds.
constexpr std::size_t piece_bytes = 64 * 1024;

}  // namespace

CsvDownload::CsvDownload(std::shared_ptr<const record_index::FollowedFile> file,
                         const record_index::Selection& selection)
    : file_(std::move(file)), starts_(file_->starts()), csv_(file_->recordings(), selection, file_->events()) {}

std::size_t CsvDownload::fill(char* buffer, std::size_t max) {
  if (sent_ == text_.size()) {
    text_.clear();
    sent_ = 0;
    if (file_->starts() != starts_) throw std::runtime_error("the data file was read anew");
    if (!csv_.next_piece(file_->recordings(), text_, piece_bytes)) return 0;
  }
  const std::size_t count = std::min(max, text_.size() - sent_);
  std::memcpy(buffer, text_.data() + sent_, count);
  sent_ += count;
  return count;
}

}  // namespace outlets::web
