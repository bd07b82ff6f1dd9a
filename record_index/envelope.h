#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace record_index {

// The lowest and highest of a run of readings; an empty run has low above
// high.
struct Span {
  float low = std::numeric_limits<float>::infinity();
  float high = -std::numeric_limits<float>::infinity();

  bool empty() const { return low > high; }
  void take(const Span& other) {
    if (other.low < low) low = other.low;
    if (other.high > high) high = other.high;
  }
  void take(float reading) { take(Span{reading, reading}); }
};

// A pyramid of spans: level 0 holds the spans appended (each of a block of
// readings), level k one span per 2^k consecutive ones, each level halving
// the one below, so the span of any run of them is found from O(log n)
// spans.
class Envelope {
 public:
  void append(const Span& span);

  std::size_t size() const { return levels_.empty() ? 0 : levels_[0].size(); }

  // The span of spans first..last-1 of level 0 together.
  Span span(std::size_t first, std::size_t last) const;

  // Level k: span j covers spans j*2^k to (j+1)*2^k - 1 of level 0; only
  // whole bins are kept.
  const std::vector<Span>& level(std::size_t k) const { return levels_[k]; }
  std::size_t level_count() const { return levels_.size(); }

 private:
  std::vector<std::vector<Span>> levels_;
};

}  // namespace record_index
