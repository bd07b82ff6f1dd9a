#include "chartview/envelope.h"

namespace chartview {

Span Envelope::node(std::size_t k, std::size_t j) const {
  if (k == 0) return {readings_[j], readings_[j]};
  return levels_[k - 1][j];
}

void Envelope::reserve(std::size_t readings) {
  readings_.reserve(readings);
  std::size_t k = 1;
  for (std::size_t bins = readings / 2; bins > 0; bins /= 2, ++k) {
    if (levels_.size() < k) levels_.emplace_back();
    levels_[k - 1].reserve(bins);
  }
}

// A reading that completes a pair of bins at one level completes a bin at
// the level above, and so on up while the count there is even.
void Envelope::append(float reading) {
  readings_.push_back(reading);
  std::size_t count = readings_.size();
  for (std::size_t k = 0; count % 2 == 0; ++k) {
    Span merged = node(k, count - 2);
    merged.take(node(k, count - 1));
    if (levels_.size() == k) levels_.emplace_back();
    levels_[k].push_back(merged);
    count = levels_[k].size();
  }
}

Span Envelope::span(std::size_t first, std::size_t last) const {
  Span result;
  for (std::size_t k = 0; first < last; ++k, first /= 2, last /= 2) {
    if (first % 2 == 1) result.take(node(k, first++));
    if (last % 2 == 1) result.take(node(k, --last));
  }
  return result;
}

}  // namespace chartview
