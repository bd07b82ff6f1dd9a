#include "outlets/web/csv_download.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace outlets::web {
namespace {

// Made at a time on the server's thread: short enough that other clients
// are not kept waiting, and all the memory a download holds.
constexpr std::size_t piece_bytes = 64 * 1024;

std::optional<std::pair<dev_t, ino_t>> identity_at(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return std::pair(status.st_dev, status.st_ino);
}

}  // namespace

CsvDownload::CsvDownload(std::shared_ptr<const record_index::FollowedFile> file,
                         const record_index::Selection& selection)
    : file_(std::move(file)),
      starts_(file_->starts()),
      identity_(identity_at(file_->path())),
      csv_(file_->recordings(), selection, file_->events()) {}

// The file held goes on being read as it was, whole, when it is replaced by
// a rename: only its name tells that its records are no longer the
// recording's.
bool CsvDownload::still_at_its_name() const {
  const auto now = identity_at(file_->path());
  return !identity_ || !now || *now == *identity_;
}

std::size_t CsvDownload::fill(char* buffer, std::size_t max) {
  if (sent_ == text_.size()) {
    text_.clear();
    sent_ = 0;
    if (file_->starts() != starts_) throw std::runtime_error("the data file was read anew");
    if (!still_at_its_name()) throw std::runtime_error("another file stands at the data file's name");
    if (!csv_.next_piece(file_->recordings(), text_, piece_bytes)) return 0;
  }
  const std::size_t count = std::min(max, text_.size() - sent_);
  std::memcpy(buffer, text_.data() + sent_, count);
  sent_ += count;
  return count;
}

}  // namespace outlets::web
