#include "record_index/envelope.h"

namespace record_index {

// A span that completes a pair of bins at one level completes a bin at the
// level above, and so on up while the count there is even.
void Envelope::append(const Span& span) {
  if (levels_.empty()) levels_.emplace_back();
  levels_[0].push_back(span);
  for (std::size_t k = 0; levels_[k].size() % 2 == 0; ++k) {
    const std::vector<Span>& below = levels_[k];
    Span merged = below[below.size() - 2];
    merged.take(below.back());
    if (levels_.size() == k + 1) levels_.emplace_back();
    levels_[k + 1].push_back(merged);
  }
}

Span Envelope::span(std::size_t first, std::size_t last) const {
  Span result;
  for (std::size_t k = 0; first < last; ++k, first /= 2, last /= 2) {
    if (first % 2 == 1) result.take(levels_[k][first++]);
    if (last % 2 == 1) result.take(levels_[k][--last]);
  }
  return result;
}

}  // namespace record_index
