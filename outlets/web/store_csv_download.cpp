#include "outlets/web/store_csv_download.h"

#include <algorithm>
#include <cstring>

namespace outlets::web {

std::size_t StoreCsvDownload::fill(char* buffer, std::size_t max) {
  // An hour without scans gives no text: the next is asked for.
  while (sent_ == text_.size()) {
    text_.clear();
    sent_ = 0;
    if (!csv_->next_piece(text_)) return 0;
  }
  const std::size_t count = std::min(max, text_.size() - sent_);
  std::memcpy(buffer, text_.data() + sent_, count);
  sent_ += count;
  return count;
}

}  // namespace outlets::web
