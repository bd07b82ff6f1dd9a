#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace chartview {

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
};

// One channel's readings with a pyramid of their minima and maxima: level k
// holds one span per 2^k consecutive readings, each level halving the one
// below, so the span of any run of readings is found from O(log n) spans.
class Envelope {
 public:
  void reserve(std::size_t readings);
  void append(float reading);

  std::size_t size() const { return readings_.size(); }
  float operator[](std::size_t i) const { return readings_[i]; }

  // The span of the readings first..last-1.
  Span span(std::size_t first, std::size_t last) const;

  // The spans of level k (k >= 1): span j covers readings j*2^k to
  // (j+1)*2^k - 1; only whole bins are kept.
  const std::vector<Span>& level(std::size_t k) const { return levels_[k - 1]; }
  std::size_t level_count() const { return levels_.size(); }

 private:
  Span node(std::size_t k, std::size_t j) const;

  std::vector<float> readings_;
  std::vector<std::vector<Span>> levels_;  // levels_[k - 1] is level k
};

}  // namespace chartview
